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
#include <fstream>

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

namespace {

std::string trim(std::string s) {
    const char* space = " \t\r\n'\"";
    s.erase(0, s.find_first_not_of(space));
    const auto end = s.find_last_not_of(space);
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

// gtk-enable-animations = false (or 0) in a GTK settings.ini.
bool gtkAnimationsOff(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos || trim(line.substr(0, eq)) != "gtk-enable-animations") continue;
        const std::string v = trim(line.substr(eq + 1));
        return v == "false" || v == "0" || v == "FALSE";
    }
    return false;
}

}  // namespace

bool Services::ReducedMotion() {
    using namespace std::chrono_literals;
    if (trim(RunCommand("gsettings", {"get", "org.gnome.desktop.interface", "enable-animations"}, 2000ms)) == "false")
        return true;
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty() && !Environment("HOME").empty()) config = Environment("HOME") + "/.config";
    if (!config.empty()) {
        for (const char* gtk : {"/gtk-3.0/settings.ini", "/gtk-4.0/settings.ini"})
            if (gtkAnimationsOff(config + gtk)) return true;
    }
    for (const char* tool : {"kreadconfig6", "kreadconfig5"}) {
        const std::string factor =
            trim(RunCommand(tool, {"--file", "kdeglobals", "--group", "KDE", "--key", "AnimationDurationFactor"}, 2000ms));
        if (!factor.empty()) return factor == "0" || factor == "0.0";
    }
    return false;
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
