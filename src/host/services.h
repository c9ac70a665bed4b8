#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/errors.h"
#include "host/types.h"

namespace host {

class Canvas;

// Work run away from the user-interface thread, then its answer on that
// thread. Cancelling it (on the user-interface thread) drops the work if it
// has not started, ends a command that the framework's services run for it
// (within a few milliseconds; TryCommand gives no answer) and drops the
// answer.
class BackgroundJob {
public:
    BackgroundJob(std::function<void()> work, std::function<void()> done);
    // Runs the work once, unless cancelled first; away from the
    // user-interface thread (the services' background threads call it).
    void Work();
    // Runs the answer once, unless cancelled; on the user-interface thread.
    void Done();
    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }
    // Whether the work has begun (it may still be running).
    bool Started() const { return started_; }

private:
    std::function<void()> work_;
    std::function<void()> done_;
    std::atomic<bool> cancelled_{false};  // default false
    std::atomic<bool> started_{false};    // default false
    bool answered_ = false;               // Done has run; default false
};

// Services of the framework that tests may substitute.
class Services {
public:
    virtual ~Services() = default;
    // Whether a mouse button is down.
    virtual bool MouseButtonDown() = 0;
    // The pointer position in the coordinates of the window that holds the
    // canvas (the canvas's own Left, Top are in the same coordinates).
    virtual Point PointerPosition(const Canvas& canvas) = 0;
    // Runs a program with arguments, never through a shell, and returns its
    // standard output; empty when the program is missing, fails to start or
    // does not finish within the time limit. A program that outlives the
    // limit is ended with every process it started (its process group).
    // At most kMaxCommandOutput bytes are read: a program that writes more
    // is ended, and the first kMaxCommandOutput bytes are its answer.
    virtual std::string RunCommand(const std::string& program, const std::vector<std::string>& args,
                                   std::chrono::milliseconds timeout) = 0;
    static constexpr std::size_t kMaxCommandOutput = 4096;  // bytes
    // As RunCommand, but tells a program that gave no answer (it did not end
    // within the limit, was ended by a signal, or the background job running
    // it was cancelled: nullopt) from one that answered nothing or is
    // missing (empty). The default asks RunCommand, which always answers.
    virtual std::optional<std::string> TryCommand(const std::string& program, const std::vector<std::string>& args,
                                                  std::chrono::milliseconds timeout) {
        return RunCommand(program, args, timeout);
    }
    // Runs `work` away from the user-interface thread, then `done` on it,
    // unless `canvas`'s widget has been deleted by then. The default runs
    // both at once, in order (what tests substitute). The framework's
    // services run `work` on threads of their own, never on Qt's global
    // thread pool, whose threads Qt's painting shares out work to.
    virtual void RunInBackground(const Canvas& canvas, std::function<void()> work, std::function<void()> done) {
        (void)canvas;
        work();
        done();
    }
    // Runs a job's work away from the user-interface thread, then its answer
    // on it (see BackgroundJob). The default runs both at once, in order
    // (what tests substitute). The framework's services queue it on their
    // background threads; at the application's exit, queued and running
    // jobs are cancelled and the exit does not wait for them.
    // A nil job throws NilObjectException.
    virtual void StartBackgroundJob(std::shared_ptr<BackgroundJob> job) {
        Deref(job, "background job").Work();
        job->Done();
    }
    // An environment variable, empty when unset.
    virtual std::string Environment(const std::string& name) = 0;
    // Whether the desktop asks for reduced motion (its animations are
    // switched off). Read from the desktop's settings through TryCommand
    // and Environment: GNOME's enable-animations, GTK's gtk-enable-animations
    // in settings.ini, KDE's AnimationDurationFactor of 0. ReadReducedMotion
    // answers nullopt when a command it needed gave no answer in time;
    // ReducedMotion then answers false.
    virtual bool ReducedMotion();
    std::optional<bool> ReadReducedMotion();
    // Time limit of each command that reads a desktop setting: generous, as
    // the reads are shared by the whole process and run in the background.
    static constexpr std::chrono::milliseconds kDesktopCommandTimeout{10000};
};

// What the desktop asks of the controls.
struct DesktopAnswers {
    bool scrollbarsAlwaysShown = false;  // scroll bars never fade; default false (they fade)
    bool reducedMotion = false;          // animations are off; default false
};

// One reading of the desktop: nullopt where a command gave no answer in
// time (the last good answer is kept for that preference).
struct DesktopReading {
    std::optional<bool> scrollbarsAlwaysShown;  // default none
    std::optional<bool> reducedMotion;          // default none
};

// The desktop's preferences, read once for every control of the process
// and read again when the desktop says its theme or settings changed. The
// read runs as a background job of the services in use; it is cancelled
// when no follower is left, and replacing the services (SetServices)
// forgets the answers. User-interface thread only.
class DesktopPreferences {
public:
    // Reads the desktop through the given services (those in use when the
    // read started); runs away from the user-interface thread.
    using Reader = std::function<DesktopReading(Services&)>;
    using Listener = std::function<void(const DesktopAnswers&)>;
    // What a follower holds: while it lives, its listener hears each answer.
    class Follower;
    // Follows the preferences: `listener` gets the last answer at once when
    // there is one, and every answer of a later read, until the returned
    // follower is destroyed. Starts a read when none is under way and the
    // answer is not current. Every follower passes the same reader (it runs
    // in the background; the first follower's is used). A nil reader or
    // listener throws NilObjectException.
    static std::shared_ptr<Follower> Follow(Reader reader, Listener listener);
    // The desktop's theme or settings changed: the answer is read again,
    // once for any number of calls made before that read starts.
    static void Changed();
};

// The services in use; the framework's own unless replaced.
Services& services();
// Replaces the services (nullptr restores the framework's own).
void SetServices(std::shared_ptr<Services> s);
// The framework's own services, whatever is in use.
std::shared_ptr<Services> QtServices();
// Waits until the work the framework's services run in the background has
// ended (their answers may still be waiting in the event loop).
void WaitForBackgroundWork();
// Ends the framework's background work: queued jobs are dropped, running
// ones cancelled (their commands ended), and the threads are given at most
// `grace` to finish before they are left to end with the process. Runs by
// itself when the application quits or is destroyed; later work starts new
// threads.
void EndBackgroundWork(std::chrono::milliseconds grace = std::chrono::milliseconds(300));

// Random numbers of the framework.
double RandomDouble();                    // 0 <= x < 1
int RandomInt(int low, int high);         // low..high inclusive

}  // namespace host
