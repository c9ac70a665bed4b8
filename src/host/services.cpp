#include "host/services.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QWidget>

#include "host/canvas.h"

namespace host {

namespace {

// The framework's own services, over Qt.
class QtServices : public Services {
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
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QIODevice::ReadOnly);
        if (!process.waitForStarted(int(timeout.count()))) return {};
        if (!process.waitForFinished(int(timeout.count()))) {
            process.kill();
            process.waitForFinished(1000);
            return {};
        }
        return process.readAllStandardOutput().toStdString();
    }

    std::string Environment(const std::string& name) override {
        return qEnvironmentVariable(name.c_str()).toStdString();
    }
};

std::shared_ptr<Services>& current() {
    static std::shared_ptr<Services> s;
    return s;
}

}  // namespace

Services& services() {
    auto& s = current();
    if (!s) s = std::make_shared<QtServices>();
    return *s;
}

void SetServices(std::shared_ptr<Services> s) { current() = std::move(s); }

double RandomDouble() { return QRandomGenerator::global()->generateDouble(); }

int RandomInt(int low, int high) {
    if (high < low) std::swap(low, high);
    return int(QRandomGenerator::global()->bounded(qint64(low), qint64(high) + 1));
}

}  // namespace host
