#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/types.h"

namespace host {

class Canvas;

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
    // An environment variable, empty when unset.
    virtual std::string Environment(const std::string& name) = 0;
    // Whether the desktop asks for reduced motion (its animations are
    // switched off). Read from the desktop's settings through RunCommand
    // and Environment: GNOME's enable-animations, GTK's gtk-enable-animations
    // in settings.ini, KDE's AnimationDurationFactor of 0.
    virtual bool ReducedMotion();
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

// Random numbers of the framework.
double RandomDouble();                    // 0 <= x < 1
int RandomInt(int low, int high);         // low..high inclusive

}  // namespace host
