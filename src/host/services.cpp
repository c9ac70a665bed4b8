#include "host/services.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QWidget>
#include <fstream>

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

double RandomDouble() { return QRandomGenerator::global()->generateDouble(); }

int RandomInt(int low, int high) {
    if (high < low) std::swap(low, high);
    return int(QRandomGenerator::global()->bounded(qint64(low), qint64(high) + 1));
}

}  // namespace host
