#include "host/services.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QWidget>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#ifdef Q_OS_UNIX
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <fstream>

#include "host/canvas.h"
#include "host/errors.h"

namespace host {

namespace {

// Threads for background work.
constexpr int kBackgroundThreads = 2;

// The background job the calling thread runs; none on other threads.
thread_local const BackgroundJob* tCurrentJob = nullptr;

// Whether the command the calling thread runs has lost its purpose: the
// background job running it was cancelled.
bool commandCancelled() { return tCurrentJob && tCurrentJob->Cancelled(); }

// How often a waiting command looks whether it was cancelled.
constexpr std::chrono::milliseconds kCancelCheck{20};

#ifdef Q_OS_UNIX
// Runs a program with posix_spawn: unlike fork, the calling process's
// memory is not made copy-on-write meanwhile, so a large process (one with
// big picture buffers, say) does not stall on page faults while the
// program starts. The program gets a process group of its own, so that a
// program that hangs, or whose answer is no longer wanted, is ended with
// whatever it started. It runs at the application's own priority: at a
// lower one, a busy machine ran it out of time before it could answer.
std::optional<std::string> runSpawned(const std::string& program, const std::vector<std::string>& args,
                                      std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    if (commandCancelled()) return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return std::string();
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
        return std::string();  // missing: an answer of nothing
    }
    // The time left, at most one cancellation check's worth.
    auto sliceMs = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return std::min<long long>(left, kCancelCheck.count());
    };
    std::string text;
    bool closed = false;
    bool cancelled = false;
    while (text.size() < Services::kMaxCommandOutput) {
        if ((cancelled = commandCancelled())) break;
        const auto slice = sliceMs();
        if (slice <= 0) break;
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(slice));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) continue;  // look at the time and the cancellation again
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
        if (sliceMs() <= 0 || (cancelled = commandCancelled())) break;
        ::usleep(1000);
    }
    if (!ended) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (cancelled) return std::nullopt;
    if (enough) return text;
    // It ended by itself (whatever its exit code), not by a signal.
    if (ended && WIFEXITED(status)) return text;
    return std::nullopt;
}
#else
std::optional<std::string> runProcess(const std::string& program, const std::vector<std::string>& args,
                                      std::chrono::milliseconds timeout) {
    if (commandCancelled()) return std::nullopt;
    QProcess process;
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    process.setProgram(QString::fromStdString(program));
    process.setArguments(list);
    process.setStandardErrorFile(QProcess::nullDevice());
    QDeadlineTimer deadline(timeout);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(deadline.remainingTime()))) return std::string();
    const qint64 limit = qint64(Services::kMaxCommandOutput);
    const qint64 slice = kCancelCheck.count();
    QByteArray out;
    bool complete = false;
    bool cancelled = false;
    while (!deadline.hasExpired() && !(cancelled = commandCancelled())) {
        if (process.state() == QProcess::NotRunning) {
            out += process.read(limit - out.size());
            complete = process.exitStatus() == QProcess::NormalExit;
            break;
        }
        const int wait = int(std::clamp<qint64>(deadline.remainingTime(), 1, slice));
        if (!process.waitForReadyRead(wait) && process.state() != QProcess::NotRunning) {
            // Its output is closed (or the slice is over): wait for the end.
            process.waitForFinished(wait);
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
    if (!complete || cancelled) return std::nullopt;
    return out.toStdString();
}
#endif

// Threads for work that may block (waiting for a program, say). Not Qt's
// global pool: Qt's raster engine splits large fills and blends over that
// pool's threads, and a paint would wait for them while they are blocked.
// Nor a pool the application waits for when it ends: at the application's
// exit the jobs are cancelled and the threads given a moment, then left to
// end with the process. The state is never destroyed, so that such a
// thread touches nothing that the process's exit has torn down.
class Workers {
public:
    static Workers& instance() {
        static Workers* const workers = new Workers;
        return *workers;
    }

    void Start(std::shared_ptr<BackgroundJob> job) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        const std::size_t idle = crew_->threads.size() - std::size_t(crew_->busy);
        if (queue_.size() > idle && crew_->threads.size() < std::size_t(kBackgroundThreads))
            crew_->threads.emplace_back([this, crew = crew_] { Loop(*crew); });
        changed_.notify_all();
    }

    void WaitIdle() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queue_.empty() && crew_->busy == 0; });
    }

    void End(std::chrono::milliseconds grace) {
        std::unique_lock lock(mutex_);
        // The threads leave their loops and post no more answers; later work
        // gets a new crew.
        const std::shared_ptr<Crew> crew = std::exchange(crew_, std::make_shared<Crew>());
        crew->ended = true;
        for (auto& job : queue_) job->Cancel();
        queue_.clear();
        for (auto& job : crew->running) job->Cancel();
        changed_.notify_all();
        const bool finished = changed_.wait_for(lock, grace, [&] { return crew->busy == 0; });
        std::vector<std::thread> threads = std::move(crew->threads);
        lock.unlock();
        for (std::thread& t : threads) {
            if (finished)
                t.join();  // each has left its loop or is about to
            else
                t.detach();
        }
    }

private:
    // The threads of one application's life.
    struct Crew {
        std::vector<std::thread> threads;                      // none by default
        std::vector<std::shared_ptr<BackgroundJob>> running;   // jobs whose work runs; none by default
        int busy = 0;                                          // threads running a job; 0 by default
        bool ended = false;                                    // EndBackgroundWork let it go; default false
    };

    void Loop(Crew& crew) {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return crew.ended || !queue_.empty(); });
            if (crew.ended) return;
            std::shared_ptr<BackgroundJob> job = std::move(queue_.front());
            queue_.pop_front();
            crew.running.push_back(job);
            ++crew.busy;
            lock.unlock();
            job->Work();
            lock.lock();
            QCoreApplication* app = QCoreApplication::instance();
            if (app && !crew.ended) {
                QMetaObject::invokeMethod(
                    app, [job] { Guard("background answer", [&] { job->Done(); }); }, Qt::QueuedConnection);
            }
            crew.running.erase(std::find(crew.running.begin(), crew.running.end(), job));
            --crew.busy;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;                   // the queue or the work under way changed
    std::deque<std::shared_ptr<BackgroundJob>> queue_;  // jobs not started; empty by default
    std::shared_ptr<Crew> crew_ = std::make_shared<Crew>();  // the threads taking jobs now
};

// Ends the background work when the application quits or is destroyed.
void endAtExit() { EndBackgroundWork(); }

void hookApplicationExit() {
    static QPointer<QCoreApplication> hooked;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || hooked == app) return;
    hooked = app;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, &endAtExit);
    qAddPostRoutine(&endAtExit);  // also for an application that is destroyed without quitting
}

}  // namespace

BackgroundJob::BackgroundJob(std::function<void()> work, std::function<void()> done)
    : work_(std::move(work)), done_(std::move(done)) {}

void BackgroundJob::Work() {
    if (started_.exchange(true)) return;
    if (!cancelled_ && work_) {
        const BackgroundJob* outer = tCurrentJob;
        tCurrentJob = this;
        Guard("background work", [&] { work_(); });
        tCurrentJob = outer;
    }
    work_ = nullptr;  // what it holds is let go on its own thread, cancelled or not
}

void BackgroundJob::Done() {
    if (cancelled_ || answered_) return;
    answered_ = true;
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done();
}

namespace {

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
        return TryCommand(program, args, timeout).value_or(std::string());
    }

    std::optional<std::string> TryCommand(const std::string& program, const std::vector<std::string>& args,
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
        StartBackgroundJob(std::make_shared<BackgroundJob>(std::move(work), [alive, done = std::move(done)] {
            if (alive) done();
        }));
    }

    void StartBackgroundJob(std::shared_ptr<BackgroundJob> job) override {
        Deref(job, "background job");
        if (!QCoreApplication::instance()) return Services::StartBackgroundJob(std::move(job));
        hookApplicationExit();
        Workers::instance().Start(std::move(job));
    }

    std::string Environment(const std::string& name) override {
        return qEnvironmentVariable(name.c_str()).toStdString();
    }
};

// Never destroyed: background work may still ask for the services while
// the process ends.
std::shared_ptr<Services>& current() {
    static auto* const s = new std::shared_ptr<Services>;
    return *s;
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

bool Services::ReducedMotion() { return ReadReducedMotion().value_or(false); }

std::optional<bool> Services::ReadReducedMotion() {
    const auto gnome = TryCommand("gsettings", {"get", "org.gnome.desktop.interface", "enable-animations"},
                                  kDesktopCommandTimeout);
    if (!gnome) return std::nullopt;
    if (trim(*gnome) == "false") return true;
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty() && !Environment("HOME").empty()) config = Environment("HOME") + "/.config";
    if (!config.empty()) {
        for (const char* gtk : {"/gtk-3.0/settings.ini", "/gtk-4.0/settings.ini"})
            if (gtkAnimationsOff(config + gtk)) return true;
    }
    for (const char* tool : {"kreadconfig6", "kreadconfig5"}) {
        const auto factor = TryCommand(tool, {"--file", "kdeglobals", "--group", "KDE", "--key", "AnimationDurationFactor"},
                                       kDesktopCommandTimeout);
        if (!factor) return std::nullopt;
        const std::string f = trim(*factor);
        if (!f.empty()) return f == "0" || f == "0.0";
    }
    return false;
}

// ---- The desktop's preferences, shared by the process ---------------------

class DesktopPreferences::Follower {
public:
    explicit Follower(Listener l) : listener(std::move(l)) {}
    ~Follower();
    Listener listener;
    std::uint64_t heard = 0;  // serial of the last answer it heard; 0: none
};

namespace {

// Never destroyed: a follower may be let go while the process ends.
struct PreferenceState {
    DesktopAnswers answers;                       // the last good answers; defaults until a read answered
    std::uint64_t answerSerial = 0;               // count of answers (and of forgettings); 0: none yet
    bool answeredOnce = false;                    // `answers` come from a read; default false
    bool current = false;                         // a read has answered since the last change; default false
    std::shared_ptr<BackgroundJob> read;          // the read under way; none by default
    std::uint64_t readSerial = 0;                 // count of reads started; 0 by default
    bool readAgain = false;                       // the desktop changed after the read under way began; false
    DesktopPreferences::Reader reader;            // the followers' reader; none until the first follows
    std::vector<std::weak_ptr<DesktopPreferences::Follower>> followers;  // none by default
};

PreferenceState& preferences() {
    static auto* const state = new PreferenceState;
    return *state;
}

bool anyFollower() {
    auto& st = preferences();
    std::erase_if(st.followers, [](const auto& f) { return f.expired(); });
    return !st.followers.empty();
}

// Gives the answers to every follower that has not heard them. A listener
// may end other followers, follow, or report a change: each follower is
// looked up again before it hears, and the answers are read at each call.
void deliver() {
    auto& st = preferences();
    const auto followers = st.followers;
    for (const auto& weak : followers) {
        const auto follower = weak.lock();
        if (!follower || follower->heard == st.answerSerial) continue;
        follower->heard = st.answerSerial;
        const DesktopAnswers answers = st.answers;
        Guard("desktop preferences", [&] { follower->listener(answers); });
    }
}

void startRead();

void answered(std::uint64_t serial, const DesktopReading& reading) {
    auto& st = preferences();
    if (serial != st.readSerial || !st.read) return;
    st.read.reset();
    // A preference whose command gave no answer keeps its last one.
    if (reading.scrollbarsAlwaysShown) st.answers.scrollbarsAlwaysShown = *reading.scrollbarsAlwaysShown;
    if (reading.reducedMotion) st.answers.reducedMotion = *reading.reducedMotion;
    ++st.answerSerial;
    st.answeredOnce = true;
    st.current = !st.readAgain;
    if (st.readAgain) {
        st.readAgain = false;
        if (anyFollower()) startRead();
    }
    deliver();
}

void startRead() {
    auto& st = preferences();
    if (!st.reader) return;
    const std::uint64_t serial = ++st.readSerial;
    auto reading = std::make_shared<DesktopReading>();
    services();  // the framework's own unless replaced
    const std::shared_ptr<Services> by = current();
    st.read = std::make_shared<BackgroundJob>([reading, reader = st.reader, by] { *reading = reader(*by); },
                                              [reading, serial] { answered(serial, *reading); });
    st.readAgain = false;
    by->StartBackgroundJob(st.read);  // the default answers at once
}

void forgetPreferences() {
    auto& st = preferences();
    if (st.read) st.read->Cancel();
    st.read.reset();
    st.readAgain = false;
    st.current = false;
    st.answers = DesktopAnswers();
    st.answeredOnce = false;
    ++st.answerSerial;  // followers hear the next answer, whatever it is
}

}  // namespace

DesktopPreferences::Follower::~Follower() {
    auto& st = preferences();
    if (anyFollower() || !st.read) return;
    // Nobody waits for the read under way: it ends, with its command.
    st.read->Cancel();
    st.read.reset();
    st.readAgain = false;
}

std::shared_ptr<DesktopPreferences::Follower> DesktopPreferences::Follow(Reader reader, Listener listener) {
    auto& st = preferences();
    if (!listener) throw NilObjectException("nil object: preference listener");
    if (!st.reader && !reader) throw NilObjectException("nil object: preference reader");
    if (!st.reader) st.reader = std::move(reader);
    auto follower = std::make_shared<Follower>(std::move(listener));
    anyFollower();  // drops the ended ones
    st.followers.push_back(follower);
    const bool known = st.answeredOnce;
    if (!st.current && !st.read) startRead();  // may answer at once
    // The last answer meanwhile, rather than the defaults.
    if (known && follower->heard != st.answerSerial) {
        follower->heard = st.answerSerial;
        const DesktopAnswers answers = st.answers;
        Guard("desktop preferences", [&] { follower->listener(answers); });
    }
    return follower;
}

void DesktopPreferences::Changed() {
    auto& st = preferences();
    st.current = false;
    if (st.read) {
        // A read that has not begun reads the new settings; one under way
        // may have read the old ones.
        if (st.read->Started()) st.readAgain = true;
        return;
    }
    if (anyFollower()) startRead();
}

void SetServices(std::shared_ptr<Services> s) {
    current() = std::move(s);
    forgetPreferences();
}

std::shared_ptr<Services> QtServices() {
    static auto* const own = new std::shared_ptr<Services>(std::make_shared<QtFrameworkServices>());
    return *own;
}

void WaitForBackgroundWork() { Workers::instance().WaitIdle(); }

void EndBackgroundWork(std::chrono::milliseconds grace) { Workers::instance().End(grace); }

double RandomDouble() { return QRandomGenerator::global()->generateDouble(); }

int RandomInt(int low, int high) {
    if (high < low) std::swap(low, high);
    return int(QRandomGenerator::global()->bounded(qint64(low), qint64(high) + 1));
}

}  // namespace host
