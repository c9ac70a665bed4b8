#include "host/services.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QWidget>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#include "host/canvas.h"
#include "host/errors.h"

namespace host {

namespace {

void endGroup(QProcess& process);

// The framework's own services, over Qt.
class QtFrameworkServices : public Services {
public:
    bool MouseButtonDown() override { return QGuiApplication::mouseButtons() != Qt::NoButton; }

    Point PointerPosition(const Canvas& canvas) override {
        QWidget* w = canvas.widget();
        QPoint global = QCursor::pos();
        if (!w) return Point(global.x(), global.y());
        QWidget* top = w->window();
        // Position in the coordinates that the canvas's Left and Top use.
        QPoint p = w->parentWidget() ? w->parentWidget()->mapFromGlobal(global) : top->mapFromGlobal(global);
        return Point(p.x(), p.y());
    }

    std::string RunCommand(const std::string& program, const std::vector<std::string>& args,
                           std::chrono::milliseconds timeout) override {
        QProcess process;
        QStringList list;
        for (const auto& a : args) list << QString::fromStdString(a);
        process.setProgram(QString::fromStdString(program));
        process.setArguments(list);
        process.setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
        // A group of its own, so that a program that hangs is ended with
        // whatever it started.
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
        QDeadlineTimer deadline(timeout);
        process.start(QIODevice::ReadOnly);
        if (!process.waitForStarted(int(deadline.remainingTime()))) return {};
        QByteArray out;
        bool complete = false;
        while (!deadline.hasExpired()) {
            if (process.state() == QProcess::NotRunning) {
                out += process.read(qint64(kMaxCommandOutput) - out.size());
                complete = process.exitStatus() == QProcess::NormalExit;
                break;
            }
            if (!process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))) &&
                process.state() != QProcess::NotRunning) {
                // Its output is closed (or the time is up): wait for the end.
                process.waitForFinished(int(std::max<qint64>(1, deadline.remainingTime())));
            }
            out += process.read(qint64(kMaxCommandOutput) - out.size());
            if (out.size() >= qint64(kMaxCommandOutput)) {
                complete = true;  // enough: the first bytes are the answer
                break;
            }
        }
        if (process.state() != QProcess::NotRunning) endGroup(process);
        return complete ? out.toStdString() : std::string();
    }

    void RunInBackground(const Canvas& canvas, std::function<void()> work, std::function<void()> done) override {
        QWidget* w = canvas.widget();
        if (!w || !QCoreApplication::instance()) return Services::RunInBackground(canvas, std::move(work), std::move(done));
        QPointer<QWidget> alive(w);
        QThreadPool::globalInstance()->start([alive, work = std::move(work), done = std::move(done)]() mutable {
            Guard("background work", [&] { work(); });
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [alive, done = std::move(done)] {
                    if (alive) Guard("background answer", [&] { done(); });
                },
                Qt::QueuedConnection);
        });
    }

    std::string Environment(const std::string& name) override {
        return qEnvironmentVariable(name.c_str()).toStdString();
    }
};

// Ends the process and its group (a hung program's own children too).
void endGroup(QProcess& process) {
#ifdef Q_OS_UNIX
    if (const qint64 pid = process.processId(); pid > 0) ::kill(-pid_t(pid), SIGKILL);
#endif
    process.kill();
    process.waitForFinished(1000);
}

std::shared_ptr<Services>& current() {
    static std::shared_ptr<Services> s;
    return s;
}

}  // namespace

Services& services() {
    auto& s = current();
    if (!s) s = QtServices();
    return *s;
}

void SetServices(std::shared_ptr<Services> s) { current() = std::move(s); }

std::shared_ptr<Services> QtServices() {
    static std::shared_ptr<Services> own = std::make_shared<QtFrameworkServices>();
    return own;
}

double RandomDouble() { return QRandomGenerator::global()->generateDouble(); }

int RandomInt(int low, int high) {
    if (high < low) std::swap(low, high);
    return int(QRandomGenerator::global()->bounded(qint64(low), qint64(high) + 1));
}

}  // namespace host
