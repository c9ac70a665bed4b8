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
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <fstream>

#include "host/canvas.h"
#include "host/errors.h"

namespace host {

namespace {

// Threads of the pool for background work.
constexpr int kBackgroundThreads = 2;

#ifdef Q_OS_UNIX
// Scheduling priority of a program run for an answer (19: the lowest).
constexpr int kBackgroundNice = 19;

// Runs a program with posix_spawn: unlike fork, the calling process's
// memory is not made copy-on-write meanwhile, so a large process (one with
// big picture buffers, say) does not stall on page faults while the
// program starts. The program gets a process group of its own, so that a
// program that hangs is ended with whatever it started.
std::string runSpawned(const std::string& program, const std::vector<std::string>& args,
                       std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) sigaddset(&defaults, sig);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    if (started != 0) {
        ::close(out[0]);
        return {};
    }
    // It answers a question in the background: the application's own work
    // comes first.
    ::setpriority(PRIO_PROCESS, id_t(pid), kBackgroundNice);
    auto remainingMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    };
    std::string text;
    bool closed = false;
    while (text.size() < Services::kMaxCommandOutput) {
        const auto left = remainingMs();
        if (left <= 0) break;
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<long long>(left, 1 << 30)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;  // an error, or the time is up
        char chunk[1024];
        const ssize_t n = ::read(out[0], chunk, std::min(sizeof chunk, Services::kMaxCommandOutput - text.size()));
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            closed = n == 0;
            break;
        }
        text.append(chunk, std::size_t(n));
    }
    ::close(out[0]);
    const bool enough = text.size() >= Services::kMaxCommandOutput;  // the first bytes are the answer
    // Its output is closed: wait for its end within the time left.
    int status = 0;
    bool ended = false;
    while (closed && !enough) {
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid || (w < 0 && errno != EINTR)) {
            ended = w == pid;
            break;
        }
        if (remainingMs() <= 0) break;
        ::usleep(1000);
    }
    if (!ended) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (enough) return text;
    // It ended by itself (whatever its exit code), not by a signal.
    return ended && WIFEXITED(status) ? text : std::string();
}
#else
std::string runProcess(const std::string& program, const std::vector<std::string>& args,
                       std::chrono::milliseconds timeout) {
    QProcess process;
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    process.setProgram(QString::fromStdString(program));
    process.setArguments(list);
    process.setStandardErrorFile(QProcess::nullDevice());
    QDeadlineTimer deadline(timeout);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(deadline.remainingTime()))) return {};
    const qint64 limit = qint64(Services::kMaxCommandOutput);
    QByteArray out;
    bool complete = false;
    while (!deadline.hasExpired()) {
        if (process.state() == QProcess::NotRunning) {
            out += process.read(limit - out.size());
            complete = process.exitStatus() == QProcess::NormalExit;
            break;
        }
        if (!process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))) &&
            process.state() != QProcess::NotRunning) {
            // Its output is closed (or the time is up): wait for the end.
            process.waitForFinished(int(std::max<qint64>(1, deadline.remainingTime())));
        }
        out += process.read(limit - out.size());
        if (out.size() >= limit) {
            complete = true;  // enough: the first bytes are the answer
            break;
        }
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
    }
    return complete ? out.toStdString() : std::string();
}
#endif

// Threads for work that may block (waiting for a program, say). Not Qt's
// global pool: Qt's raster engine splits large fills and blends over that
// pool's threads, and a paint would wait for them while they are blocked.
// The pool belongs to the application, which waits for its work when it
// ends, as it does for the global pool.
QThreadPool& backgroundPool() {
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(kBackgroundThreads);
    }
    return *pool;
}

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
#ifdef Q_OS_UNIX
        return runSpawned(program, args, timeout);
#else
        return runProcess(program, args, timeout);
#endif
    }

    void RunInBackground(const Canvas& canvas, std::function<void()> work, std::function<void()> done) override {
        QWidget* w = canvas.widget();
        if (!w || !QCoreApplication::instance()) return Services::RunInBackground(canvas, std::move(work), std::move(done));
        QPointer<QWidget> alive(w);
        backgroundPool().start([alive, work = std::move(work), done = std::move(done)]() mutable {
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

void WaitForBackgroundWork() { backgroundPool().waitForDone(); }

double RandomDouble() { return QRandomGenerator::global()->generateDouble(); }

int RandomInt(int low, int high) {
    if (high < low) std::swap(low, high);
    return int(QRandomGenerator::global()->bounded(qint64(low), qint64(high) + 1));
}

}  // namespace host
