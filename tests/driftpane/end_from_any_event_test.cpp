// Ending the control from any of its events or of its face's signals: the
// host closes the control, deletes it, or deletes its widget (which the
// window owns, and which takes the control along) from inside the handler.
// Every event is raised by the path that raises it in use (wheel, keys,
// pointer, drags and drops, timers on the virtual clock, setters, zoom,
// paint); after the end nothing more reaches the host and, under the
// sanitizers, nothing of the ended control is touched.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/timer.h"
#include "qt/driftpaneobject.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"

namespace {

using driftpane::DriftpaneObject;
using testsupport::DriftpaneProbe;
using Vantry::DoubleRect;
using Vantry::DoubleRectPtr;

enum class Ending { Close, DeleteControl, DeleteWidget };

// Only the trace message uses this. The trailing return covers a value outside the three
// enumerators, which the switch has no default for.
const char* endingName(Ending e) {
    switch (e) {
        case Ending::Close: return "close the control";
        case Ending::DeleteControl: return "delete the control";
        case Ending::DeleteWidget: return "delete its widget";
    }
    return "";
}

// A window holding a control with a face; every event of the control and
// every signal of the face is heard. The one named `target` ends the control
// the first time it comes once armed; anything heard after that is counted.
struct Host {
    // Declared first, so the fake services exist before the constructor sets the pointer and
    // outlive the window torn down in the destructor.
    testsupport::ScopedFakeServices services;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // After DeleteControl or DeleteWidget this points at freed memory. Every later use goes
    // through act(), which checks `ended`, or through the Close-only checks in the test.
    DriftpaneProbe* pane = nullptr;  // owned by the window
    // Held here so it can still be read after the control is gone. The test expects it true only
    // when the ending was Close.
    std::shared_ptr<bool> alive;
    // A QPointer goes null when its object is destroyed, so the face's own lifetime does not
    // depend on this member.
    QPointer<DriftpaneObject> face;
    std::string target;
    bool answer = false;  // the target's answer, when it is asked something
    Ending ending = Ending::Close;
    // While false, the arranging steps can raise the target's event freely and it is passed
    // through untouched.
    bool armed = false;
    // Set by the first armed hit of the target. From then on, every event or signal that reaches
    // the host is a failure.
    bool ended = false;
    int afterEnd = 0;
    // One drag item shared by every drag-over and drop path, so a drop carries the same item the
    // drag-over did.
    host::DragItem item{host::Picture::NewAlpha(4, 4)};

    // The order matters: the handlers are installed before the face is made so that the face
    // chains them, and the signals can only be connected once the face exists. The pointer at
    // (200, 150) is the centre of the 400 x 300 control that content() sets up.
    Host(std::string t, bool a, Ending e) : target(std::move(t)), answer(a), ending(e) {
        pane = new DriftpaneProbe;
        pane->setParent(window.get());
        alive = pane->AliveToken();
        hearEverything();
        face = DriftpaneObject::of(*pane);  // chains the handlers above
        hearEverySignal();
        services->pointer = host::Point(200, 150);
    }

    // Deleting the window deletes a control that is still its child. Flushing deferred deletes
    // then destroys anything the control scheduled with deleteLater, so no part of one case
    // outlives its Host.
    ~Host() {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The one entry point for everything heard. `otherwise` is the answer given while nothing is
    // ended and this is not the armed target. Paint handlers pass true, so they report a finished
    // draw; all others report false, so the control does its default.
    bool hit(const char* name, bool otherwise = false) {
        if (ended) {
            ++afterEnd;
            ADD_FAILURE() << name << " reached the host after the end";
            return otherwise;
        }
        // Unarmed, or another event: passed through without ending anything.
        if (!armed || target != name) return otherwise;
        // Set before the ending runs, so anything the close or the deletion itself raises to the
        // host counts as after the end.
        ended = true;
        switch (ending) {
            case Ending::Close: pane->CloseControl(); break;
            case Ending::DeleteControl: delete pane; break;
            // Deleting the widget takes the control along, so `pane` dangles from here on, as it
            // does after DeleteControl.
            case Ending::DeleteWidget: delete pane->widget(); break;
        }
        // The target's answer goes back to the control, so paths that ask are tried both ways.
        return answer;
    }

    // Each handler names its own event and forwards hit's result wherever the event expects an
    // answer.
    void hearEverything() {
        auto& e = pane->events;
        using G = host::Graphics;
        using D = host::DragItem;
        e.ScrollPastY = [this](bool) { hit("ScrollPastY"); };
        e.ScrollPastX = [this](bool) { hit("ScrollPastX"); };
        e.Open = [this] { hit("Open"); };
        // Both paint handlers default to true, so draws before the end count as done and leave
        // nothing pending that would paint again later.
        e.PaintScrollingLayer = [this](G&, G*, const DoubleRectPtr&, double, double, double) {
            return hit("PaintScrollingLayer", true);
        };
        e.PaintOverlayLayer = [this](G&, G*, const host::Rect&) { return hit("PaintOverlayLayer", true); };
        e.PaintDragLayer = [this](G&, G*, const DoubleRectPtr&, double, double, double) {
            return hit("PaintDragLayer", true);
        };
        e.Resized = [this] { hit("Resized"); };
        e.Scrolled = [this] { hit("Scrolled"); };
        e.ZoomChanged = [this] { hit("ZoomChanged"); };
        e.MouseDownOverlayLayer = [this](int, int) { return hit("MouseDownOverlayLayer"); };
        e.MouseDownScrollingLayer = [this](double, double) { return hit("MouseDownScrollingLayer"); };
        e.MouseDragOverlayLayer = [this](int, int) { hit("MouseDragOverlayLayer"); };
        e.MouseDragScrollingLayer = [this](double, double) { hit("MouseDragScrollingLayer"); };
        e.MouseMoveOverlayLayer = [this](int, int) { return hit("MouseMoveOverlayLayer"); };
        e.MouseMoveScrollingLayer = [this](double, double) { return hit("MouseMoveScrollingLayer"); };
        e.MouseUpOverlayLayer = [this](int, int) { hit("MouseUpOverlayLayer"); };
        e.MouseUpScrollingLayer = [this](double, double) { hit("MouseUpScrollingLayer"); };
        e.MouseWheelOverlayLayer = [this](int, int, int, int) { return hit("MouseWheelOverlayLayer"); };
        e.MouseWheelScrollingLayer = [this](double, double, int, int) { return hit("MouseWheelScrollingLayer"); };
        e.LostFocus = [this] { hit("LostFocus"); };
        e.DragOver = [this](int, int, D&, int) { return hit("DragOver"); };
        e.DragOverScrollingLayer = [this](double, double, D&, int) { return hit("DragOverScrollingLayer"); };
        e.DragOverOverlayLayer = [this](int, int, D&, int) { return hit("DragOverOverlayLayer"); };
        e.DropObject = [this](D&, int) { hit("DropObject"); };
        e.DropObjectOverlayLayer = [this](D&, int) { hit("DropObjectOverlayLayer"); };
        e.DropObjectScrollingLayer = [this](D&, int) { hit("DropObjectScrollingLayer"); };
        e.KeyDown = [this](const host::KeyInput&) { return hit("KeyDown"); };
    }

    // Each lambda takes no arguments and drops whatever the signal carries. With the face as
    // context, the connection goes when the face is destroyed.
    void hearEverySignal() {
        DriftpaneObject* f = face.data();
        auto on = [&](auto signal, const char* name) {
            // `f` and the lambda are captured by the connected slot only through `this` and
            // `name`. The reference capture in `on` is used only while this function runs.
            QObject::connect(f, signal, f, [this, name] { hit(name); });
        };
        on(&DriftpaneObject::opened, "opened");
        on(&DriftpaneObject::scrolled, "scrolled");
        on(&DriftpaneObject::zoomChanged, "zoomChanged");
        on(&DriftpaneObject::resized, "resized");
        on(&DriftpaneObject::scrolledPastEdge, "scrolledPastEdge");
        on(&DriftpaneObject::focusLost, "focusLost");
        on(&DriftpaneObject::renderModeChanged, "renderModeChanged");
        on(&DriftpaneObject::frictionChanged, "frictionChanged");
        on(&DriftpaneObject::scrollPastChanged, "scrollPastChanged");
        on(&DriftpaneObject::scrollBarSizeChanged, "scrollBarSizeChanged");
        on(&DriftpaneObject::scrollBarColorChanged, "scrollBarColorChanged");
        on(&DriftpaneObject::scrollBarBorderColorChanged, "scrollBarBorderColorChanged");
        on(&DriftpaneObject::contentSizeChanged, "contentSizeChanged");
    }

    // Runs a step on the control unless the host has ended it.
    void act(const std::function<void(DriftpaneProbe&)>& step) {
        // Once ended, steps are skipped. A path with several steps, or arrange followed by raise,
        // never touches a control the host has already ended.
        if (!ended) step(*pane);
    }
    // Same guard for the face. After a deletion the face may be gone, and `face` would dereference
    // null.
    void actOnFace(const std::function<void(DriftpaneObject&)>& step) {
        if (!ended) step(*face);
    }
    // Lets the control's timers run on the virtual clock.
    static void run(int ms) {
        // Time is moved in 5 ms steps so each timer fires about as it would in use. For example,
        // run(300) is 60 advances, and the 20 ms edge-scroll timer gets 15 ticks.
        for (int t = 0; t < ms; t += 5) host::VirtualClock::Advance(5);
    }
};

// Content 1200 x 900 in a 400 x 300 control, opened, scrolled to (100, 100).
void content(DriftpaneProbe& p) {
    // A 400 x 300 view over 1200 x 900 content leaves a range of 800 x 600. (100, 100) leaves room
    // to scroll in every direction.
    p.setSize(400, 300);
    p.OpenControl();
    p.setScrollingLayerSize(std::make_shared<host::Size>(1200, 900));
    p.scrollTo(100, 100);
    // Lets the timers started by opening and scrolling finish before the target is armed.
    Host::run(50);
}

// A wheel event at the control's centre. The vertical notch count mirrors the step count. It is
// stamped with the virtual clock, so any timing the control derives from it agrees with the
// timers.
host::WheelInput wheel(int stepsX, int stepsY, std::uint32_t modifiers = 0,
                       host::ScrollPhase phase = host::ScrollPhase::None, double pixelsY = 0) {
    host::WheelInput w;
    w.x = 200;
    w.y = 150;
    w.stepsX = stepsX;
    w.stepsY = stepsY;
    w.notchesY = stepsY;
    w.pixelsY = pixelsY;
    w.modifiers = modifiers;
    w.phase = phase;
    w.timeMs = host::VirtualClock::Now();
    return w;
}

host::KeyInput key(host::Key k, std::uint32_t modifiers = 0) {
    host::KeyInput in;
    in.key = k;
    in.modifiers = modifiers;
    return in;
}

// Renders a picture the size content() gives the control, 400 x 300, which raises the layer paint
// events for the Vector mode paths.
void paint(DriftpaneProbe& p) {
    auto screen = host::Picture::NewAlpha(400, 300);
    p.RenderInto(*screen);
}

// One path to an event: `arrange` prepares the control (nothing ends it
// yet), `raise` takes the path once the target is armed.
struct Path {
    // The event name that must end the control. It has to match a name passed to hit() exactly, or
    // the case fails with "did not raise the event".
    const char* target;
    const char* how;
    std::function<void(Host&)> arrange;
    std::function<void(Host&)> raise;
    // When true, the case runs once with the host answering false and once answering true, since
    // either answer sends the control down a different path after the end.
    bool asks = false;  // the event asks the host: run with both answers
    // Raised from inside the widget's own Qt event, which Qt keeps using
    // afterwards: the widget may go only by deleteLater, which the control
    // does for its paint event. By default every ending is tried.
    std::vector<Ending> endings = {Ending::Close, Ending::DeleteControl, Ending::DeleteWidget};
};

// Each entry pairs one event or signal with one way of raising it. Several targets appear more
// than once, because the control can reach the same report through different code.
std::vector<Path> paths() {
    auto opened = [](Host& h) { h.act(content); };
    auto none = [](Host&) {};
    // Three notches down, then time for the timer that carries the scroll out, which is what
    // raises the scroll report.
    auto wheelDown = [](Host& h) {
        h.act([](DriftpaneProbe& p) { p.Wheel(wheel(0, 3)); });
        Host::run(300);
    };
    // Raster mode, then a short run so the rebuild the switch starts finishes before arming.
    auto raster = [](Host& h) {
        h.act(content);
        h.act([](DriftpaneProbe& p) { p.setRenderMode(Driftpane::Mode::Raster); });
        Host::run(50);
    };
    auto vector = [](Host& h) {
        h.act(content);
        // Vector mode starts no run: its draws happen inside each paint, which the paint paths
        // raise themselves.
        h.act([](DriftpaneProbe& p) { p.setRenderMode(Driftpane::Mode::Vector); });
    };
    // The drag-over must come first. The drop goes to whichever layer took it.
    auto dragOverThenDrop = [](Host& h) {
        h.act([&h](DriftpaneProbe& p) { p.DragOver(200, 150, h.item, 1); });
        h.act([&h](DriftpaneProbe& p) { p.DropObject(h.item, 1); });
    };
    // The drop goes to the layer that took the drag.
    auto takesDrag = [](const char* layer) {
        return [layer](Host& h) {
            h.act(content);
            const std::string name = layer;
            if (name == "DragOver") h.pane->events.DragOver = [](int, int, host::DragItem&, int) { return true; };
            if (name == "DragOverOverlayLayer")
                h.pane->events.DragOverOverlayLayer = [](int, int, host::DragItem&, int) { return true; };
            if (name == "DragOverScrollingLayer")
                h.pane->events.DragOverScrollingLayer = [](double, double, host::DragItem&, int) { return true; };
        };
    };
    // The overlay claims the press through a handler that is not heard, so the drag and release
    // that follow go to the overlay layer.
    auto overlayPress = [](Host& h) {
        h.act(content);
        h.pane->events.MouseDownOverlayLayer = [](int, int) { return true; };
        h.act([](DriftpaneProbe& p) { p.MouseDown(200, 150); });
    };
    auto scrollingPress = [](Host& h) {
        h.act(content);
        h.act([](DriftpaneProbe& p) { p.MouseDown(200, 150); });
    };
    // The move before the press tells the control the pointer is over the scroll bar, so the press
    // grabs the thumb rather than the content.
    auto thumbGrabbed = [](Host& h) {
        h.act(content);
        // The pointer on the vertical scroll bar's thumb, then pressed.
        h.act([](DriftpaneProbe& p) {
            // The horizontal middle of the vertical bar, 5 pixels below its top, a point on the
            // thumb at this scroll position.
            const int x = p.ScrollV->Left() + p.ScrollV->Width() / 2, y = p.ScrollV->Top() + 5;
            p.MouseMove(x, y);
            p.MouseDown(x, y);
        });
    };
    // Drags the grabbed thumb 55 pixels further down the bar, which moves the content.
    auto thumbDragged = [](Host& h) {
        h.act([](DriftpaneProbe& p) {
            p.MouseDrag(p.ScrollV->Left() + p.ScrollV->Width() / 2, p.ScrollV->Top() + 60);
        });
    };
    // x 450 lies right of the 400-wide control with the button held, so edge scrolling starts. The
    // run lets its timer tick and scroll.
    auto outsideWithButton = [](Host& h) {
        h.act([&h](DriftpaneProbe& p) {
            h.services->buttonDown = true;
            h.services->pointer = host::Point(450, 150);
            p.MouseDrag(450, 150);
        });
        Host::run(100);
    };
    // A press dragged out to the left. After 30 ms the button is up, and only the edge-scroll
    // timer can notice and deliver the release.
    auto releasedOutside = [](Host& h) {
        h.act([&h](DriftpaneProbe& p) {
            h.services->buttonDown = true;
            h.services->pointer = host::Point(-30, 150);
            p.MouseDrag(-30, 150);
        });
        Host::run(30);
        h.services->buttonDown = false;
        Host::run(100);
    };
    // At the top edge, so a wheel up goes past it and raises the scroll-past report instead of a
    // plain scroll.
    auto atTheTop = [](Host& h) {
        h.act(content);
        h.act([](DriftpaneProbe& p) { p.scrollTo(100, 0); });
    };
    // The same at the left edge, for the horizontal report.
    auto atTheLeft = [](Host& h) {
        h.act(content);
        h.act([](DriftpaneProbe& p) { p.scrollTo(0, 100); });
    };

    return {
        // ---- Reports ----
        {"Open", "OpenControl", none, [](Host& h) { h.act([](DriftpaneProbe& p) { p.OpenControl(); }); }},
        {"Open", "first show of the window", none, [](Host& h) { h.window->show(); }, false, {Ending::Close}},
        {"LostFocus", "focus lost", opened, [](Host& h) { h.act([](DriftpaneProbe& p) { p.LostFocus(); }); }},
        {"Resized", "the control resized", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.setSize(500, 350); }); }},
        {"Resized", "setScrollingLayerSize", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.setScrollingLayerSize(std::make_shared<host::Size>(2000, 1500)); }); }},
        {"Scrolled", "setScrollingLayerSize", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.setScrollingLayerSize(std::make_shared<host::Size>(2000, 1500)); }); }},
        {"Scrolled", "setScrollingImage", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.setScrollingImage(host::Picture::NewAlpha(800, 700)); }); }},
        {"Scrolled", "the layout check of a resize", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.setSize(1000, 850); }); }},
        {"Scrolled", "scrollTo", opened, [](Host& h) { h.act([](DriftpaneProbe& p) { p.scrollTo(300, 200); }); }},
        {"Scrolled", "ensureVisible", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.ensureVisible(DoubleRect(900, 700, 20, 20)); }); }},
        {"Scrolled", "glideTo and the motion timer", opened,
         [](Host& h) {
             // The glide is carried by the motion timer, so the run is what raises the reports.
             h.act([](DriftpaneProbe& p) { p.glideTo(500, 400); });
             Host::run(300);
         }},
        {"Scrolled", "ScrollTo", opened, [](Host& h) { h.act([](DriftpaneProbe& p) { p.ScrollTo(300, 200); }); }},
        {"Scrolled", "setScrollBounds", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.setScrollBounds(DoubleRect::New(-300, -200, 1200, 900)); }); }},
        {"Scrolled", "a wheel notch", opened, wheelDown},
        {"Scrolled", "a trackpad swipe", opened,
         [](Host& h) {
             // The Begin phase moves nothing. The Update with 30 pixels is the first movement of
             // the swipe.
             h.act([](DriftpaneProbe& p) { p.Wheel(wheel(0, 0, 0, host::ScrollPhase::Begin)); });
             h.act([](DriftpaneProbe& p) { p.Wheel(wheel(0, 0, 0, host::ScrollPhase::Update, 30)); });
         }},
        {"Scrolled", "a line key", opened,
         [](Host& h) {
             h.act([](DriftpaneProbe& p) { p.KeyDown(key(host::Key::Down)); });
             Host::run(300);
         }},
        {"Scrolled", "End", opened,
         [](Host& h) {
             h.act([](DriftpaneProbe& p) { p.KeyDown(key(host::Key::End)); });
             Host::run(300);
         }},
        {"Scrolled", "a press beside the scroll bar's thumb", opened,
         [](Host& h) {
             // y 280 is near the bottom of the 300-high bar, below the thumb while the content
             // sits at y 100, so the press pages rather than grabs.
             h.act([](DriftpaneProbe& p) {
                 const int x = p.ScrollV->Left() + p.ScrollV->Width() / 2;
                 p.MouseMove(x, 280);
                 p.MouseDown(x, 280);
             });
         }},
        {"Scrolled", "the scroll bar's thumb dragged", thumbGrabbed, thumbDragged},
        {"Scrolled", "edge scrolling", scrollingPress, outsideWithButton},
        {"Scrolled", "setZoom", opened, [](Host& h) { h.act([](DriftpaneProbe& p) { p.setZoom(2); }); }},
        {"Scrolled", "ZoomAt", opened, [](Host& h) { h.act([](DriftpaneProbe& p) { p.ZoomAt(1.5, 100, 100); }); }},
        {"ZoomChanged", "setZoom", opened, [](Host& h) { h.act([](DriftpaneProbe& p) { p.setZoom(2); }); }},
        {"ZoomChanged", "setZoom below 1", raster, [](Host& h) { h.act([](DriftpaneProbe& p) { p.setZoom(0.5); }); }},
        {"ZoomChanged", "Ctrl+wheel", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.Wheel(wheel(0, -1, host::ControlKey)); }); }},
        {"ZoomChanged", "Ctrl+Plus", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.KeyDown(key(host::Key::Plus, host::ControlKey)); }); }},
        {"ZoomChanged", "a pinch", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.ZoomGesture(1.3, 50, 60); }); }},
        {"ScrollPastY", "a wheel notch up at the top", atTheTop,
         [](Host& h) {
             // Twenty notches up from the top. The run gives the past-the-edge motion time to play
             // out.
             h.act([](DriftpaneProbe& p) { p.Wheel(wheel(0, -20)); });
             Host::run(500);
         }},
        {"ScrollPastX", "a wheel notch left at the left", atTheLeft,
         [](Host& h) {
             // A hundred notches left from the left edge, for the horizontal counterpart.
             h.act([](DriftpaneProbe& p) { p.Wheel(wheel(-100, 0)); });
             Host::run(500);
         }},
        // ---- Paint ----
        {"PaintScrollingLayer", "the refresh run", raster,
         [](Host& h) {
             // Marks the whole layer out of date; the refresh run that follows asks the host to
             // draw it.
             h.act([](DriftpaneProbe& p) { p.RefreshRectScrollingLayer(0, 0, 1200, 900); });
             Host::run(50);
         }},
        {"PaintScrollingLayer", "a paint", vector, [](Host& h) { h.act(paint); }},
        {"PaintScrollingLayer", "a zoom below 1 built piece by piece", raster,
         [](Host& h) {
             // The out-of-date layer and the zoom to 0.4 together make the control build the
             // smaller view over several timer ticks, which the run lets happen.
             h.act([](DriftpaneProbe& p) { p.RefreshRectScrollingLayer(0, 0, 1200, 900); });
             h.act([](DriftpaneProbe& p) { p.setZoom(0.4); });
             Host::run(300);
         }},
        {"PaintDragLayer", "the refresh run", raster,
         [](Host& h) {
             h.act([](DriftpaneProbe& p) { p.RefreshRectDragLayer(0, 0, 1200, 900); });
             Host::run(50);
         }},
        {"PaintDragLayer", "a paint", vector, [](Host& h) { h.act(paint); }},
        {"PaintOverlayLayer", "a paint", vector, [](Host& h) { h.act(paint); }},
        {"PaintOverlayLayer", "the widget's paint event", vector,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.widget()->grab(); }); }, false,
         {Ending::Close, Ending::DeleteControl}},
        // ---- Pointer ----
        {"MouseMoveOverlayLayer", "a move", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.MouseMove(200, 150); }); }, true},
        {"MouseMoveScrollingLayer", "a move", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.MouseMove(200, 150); }); }, true},
        {"MouseDownOverlayLayer", "a press", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.MouseDown(200, 150); }); }, true},
        {"MouseDownScrollingLayer", "a press", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.MouseDown(200, 150); }); }, true},
        {"MouseDragOverlayLayer", "a drag", overlayPress,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.MouseDrag(220, 170); }); }},
        {"MouseDragScrollingLayer", "a drag", scrollingPress,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.MouseDrag(220, 170); }); }},
        {"MouseDragScrollingLayer", "edge scrolling", scrollingPress, outsideWithButton},
        {"MouseUpOverlayLayer", "a release", overlayPress,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.MouseUp(220, 170); }); }},
        {"MouseUpScrollingLayer", "a release", scrollingPress,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.MouseUp(220, 170); }); }},
        {"MouseUpScrollingLayer", "a release outside, from edge scrolling", scrollingPress, releasedOutside},
        {"MouseWheelOverlayLayer", "a wheel notch", opened, wheelDown, true},
        {"MouseWheelScrollingLayer", "a wheel notch", opened, wheelDown, true},
        {"MouseWheelOverlayLayer", "Ctrl+wheel", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.Wheel(wheel(0, -1, host::ControlKey)); }); }, true},
        {"MouseWheelScrollingLayer", "a trackpad swipe", opened,
         [](Host& h) {
             // Unlike the Scrolled swipe, this Update carries a vertical step too, for the wheel
             // event of the scrolling layer.
             h.act([](DriftpaneProbe& p) { p.Wheel(wheel(0, 0, 0, host::ScrollPhase::Begin)); });
             h.act([](DriftpaneProbe& p) { p.Wheel(wheel(0, 1, 0, host::ScrollPhase::Update, 30)); });
         },
         true},
        // ---- Keys, drags and drops ----
        {"KeyDown", "a key", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.KeyDown(key(host::Key::PageDown)); }); }, true},
        {"DragOver", "a drag over", opened,
         [](Host& h) { h.act([&h](DriftpaneProbe& p) { p.DragOver(200, 150, h.item, 1); }); }, true},
        {"DragOverOverlayLayer", "a drag over", opened,
         [](Host& h) { h.act([&h](DriftpaneProbe& p) { p.DragOver(200, 150, h.item, 1); }); }, true},
        {"DragOverScrollingLayer", "a drag over", opened,
         [](Host& h) { h.act([&h](DriftpaneProbe& p) { p.DragOver(200, 150, h.item, 1); }); }, true},
        {"DropObject", "a drop", takesDrag("DragOver"), dragOverThenDrop},
        {"DropObjectOverlayLayer", "a drop", takesDrag("DragOverOverlayLayer"), dragOverThenDrop},
        {"DropObjectScrollingLayer", "a drop", takesDrag("DragOverScrollingLayer"), dragOverThenDrop},
        // ---- The face's signals ----
        {"opened", "OpenControl", none, [](Host& h) { h.act([](DriftpaneProbe& p) { p.OpenControl(); }); }},
        {"scrolled", "a wheel notch", opened, wheelDown},
        {"scrolled", "the face's setContentSize", opened,
         [](Host& h) { h.actOnFace([](DriftpaneObject& f) { f.setContentSize(QSize(2000, 1500)); }); }},
        {"scrolled", "the face's scrollPosition", opened,
         [](Host& h) { h.actOnFace([](DriftpaneObject& f) { f.setProperty("scrollPosition", QPointF(300, 200)); }); }},
        {"resized", "the control resized", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.setSize(500, 350); }); }},
        {"resized", "the face's setContentSize", opened,
         [](Host& h) { h.actOnFace([](DriftpaneObject& f) { f.setContentSize(QSize(2000, 1500)); }); }},
        {"zoomChanged", "the face's zoom", opened,
         [](Host& h) { h.actOnFace([](DriftpaneObject& f) { f.setProperty("zoom", 2.0); }); }},
        {"zoomChanged", "Ctrl+wheel", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.Wheel(wheel(0, -1, host::ControlKey)); }); }},
        {"scrolledPastEdge", "a wheel notch up at the top", atTheTop,
         [](Host& h) {
             h.act([](DriftpaneProbe& p) { p.Wheel(wheel(0, -20)); });
             Host::run(500);
         }},
        {"focusLost", "focus lost", opened, [](Host& h) { h.act([](DriftpaneProbe& p) { p.LostFocus(); }); }},
        {"contentSizeChanged", "the face's setContentSize", opened,
         [](Host& h) { h.actOnFace([](DriftpaneObject& f) { f.setContentSize(QSize(2000, 1500)); }); }},
        {"contentSizeChanged", "setScrollingLayerSize", opened,
         [](Host& h) { h.act([](DriftpaneProbe& p) { p.setScrollingLayerSize(std::make_shared<host::Size>(2000, 1500)); }); }},
        {"renderModeChanged", "the face's renderMode", opened,
         [](Host& h) { h.actOnFace([](DriftpaneObject& f) { f.setRenderMode(DriftpaneObject::RenderMode::Raster); }); }},
        {"frictionChanged", "the face's friction", opened,
         [](Host& h) { h.actOnFace([](DriftpaneObject& f) { f.setFriction(35); }); }},
        {"scrollPastChanged", "the face's scrollPast", opened,
         [](Host& h) { h.actOnFace([](DriftpaneObject& f) { f.setScrollPast(false); }); }},
        {"scrollBarSizeChanged", "the face's scrollBarSize", opened,
         [](Host& h) { h.actOnFace([](DriftpaneObject& f) { f.setScrollBarSize(14); }); }},
        {"scrollBarColorChanged", "the face's scrollBarColor", opened,
         [](Host& h) { h.actOnFace([](DriftpaneObject& f) { f.setScrollBarColor(Qt::red); }); }},
        {"scrollBarBorderColorChanged", "the face's scrollBarBorderColor", opened,
         [](Host& h) { h.actOnFace([](DriftpaneObject& f) { f.setScrollBarBorderColor(Qt::red); }); }},
    };
}

// For every path, every allowed ending, and both answers where the event asks one, a fresh Host is
// built, arranged, armed and raised. Then the timers run on and deferred deletes are flushed
// before anything is checked.
TEST(EndFromAnyEvent, NothingOfTheControlIsTouchedAfterTheHostEndsIt) {
    // Timers left running by one case would show up in this count, so each case must end with the
    // clock as it found it.
    const int runningBefore = host::VirtualClock::Running();
    for (const Path& path : paths()) {
        for (Ending ending : path.endings) {
            // Paths that ask nothing run once, answered false, which is also the answer hit()
            // gives when unarmed.
            for (bool answer : path.asks ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
                SCOPED_TRACE(std::string(path.target) + " from " + path.how + ", " + endingName(ending) +
                             (path.asks ? answer ? ", answered true" : ", answered false" : ""));
                {
                    Host h(path.target, answer, ending);
                    path.arrange(h);
                    // An arrangement that already ends the control would test nothing; the ASSERT
                    // stops the case there.
                    ASSERT_FALSE(h.ended) << "ended while arranging";
                    h.armed = true;
                    path.raise(h);
                    ASSERT_TRUE(h.ended) << "the path did not raise the event";
                    // Any timer the ended control failed to stop fires during this run and would
                    // reach hit(), which counts it as after the end.
                    Host::run(300);  // timers that would still fire
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    EXPECT_EQ(h.afterEnd, 0);
                    // A close must keep the object; either deletion must have destroyed it.
                    EXPECT_EQ(*h.alive, ending == Ending::Close);
                    // A closed control still exists, so its state can be read: it reports closed
                    // and has released its motion timer and scroll bar.
                    if (ending == Ending::Close) {
                        EXPECT_TRUE(h.pane->IsClosed());
                        EXPECT_EQ(h.pane->MoverTimerX, nullptr);
                        EXPECT_EQ(h.pane->ScrollH, nullptr);
                    }
                    // Also covers deletions: a deleted control must have stopped every timer it
                    // started.
                    EXPECT_EQ(host::VirtualClock::Running(), runningBefore);
                }
            }
        }
    }
}

}  // namespace
