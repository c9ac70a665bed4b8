// Pointer positions handed to the host's scrolling layer are content
// coordinates at every zoom: each path that reports one (press, drag,
// release, move, the wheel in its forms, a drag over the control, and the
// drag and release beyond the edge) divides the view position by the zoom.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "host/dragitem.h"
#include "host/timer.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"

namespace {

using Vantry::DoubleRect;

// A 400 x 300 control over a 1400 x 1300 content, scrolled to (100, 60) view
// pixels, with every scrolling-layer event recorded by name.
struct PointerAtZoom {
    using Int32 = std::int32_t;
    testsupport::ScopedFakeServices services;
    testsupport::DriftpaneProbe pane;
    std::map<std::string, std::pair<double, double>> got;

    void Build(double zoom) {
        pane.setSize(400, 300);
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1400, 1300));
        pane.setZoom(zoom);
        const auto& b = pane.scrollBounds();
        pane.setScrollBounds(DoubleRect::New(-100, -60, b->width(), b->height()));
        services->pointer = host::Point(200, 150);  // inside: no edge scrolling
        auto& e = pane.events;
        auto note = [this](const char* name) {
            return [this, name](double x, double y) { got[name] = {x, y}; };
        };
        e.MouseDownScrollingLayer = [this](double x, double y) { got["down"] = {x, y}; return true; };
        e.MouseDragScrollingLayer = note("drag");
        e.MouseUpScrollingLayer = note("up");
        e.MouseMoveScrollingLayer = [this](double x, double y) { got["move"] = {x, y}; return true; };
        e.MouseWheelScrollingLayer = [this](double x, double y, Int32, Int32) {
            got["wheel"] = {x, y};
            return true;  // taken: the wheel does not scroll
        };
        e.DragOverScrollingLayer = [this](double x, double y, host::DragItem&, Int32) {
            got["drag over"] = {x, y};
            return true;
        };
    }
};

struct Path {
    const char* name;
    const char* event;                               // the scrolling-layer event it raises
    int x, y;                                        // the pointer, view pixels
    std::function<void(PointerAtZoom&, int, int)> run;
    bool boundsAfter = false;                        // the position is in the bounds the move leaves
};

host::WheelInput WheelAt(int x, int y, std::uint32_t modifiers, host::ScrollPhase phase) {
    host::WheelInput w;
    w.x = x, w.y = y;
    w.stepsY = 1;
    w.notchesY = 1;
    w.modifiers = modifiers;
    w.phase = phase;
    return w;
}

}  // namespace

// Each path at zoom 0.5 and 2: the position is (view - scroll bounds' corner)
// / zoom. A path that hands the view position on undivided, or divides only
// one of its terms, gets another number at both zooms.
TEST(PointerAtZoom, EveryPathHandsTheHostContentCoordinates) {
    const Path paths[] = {
        {"press", "down", 50, 70, [](PointerAtZoom& t, int x, int y) { t.pane.MouseDown(x, y); }},
        {"drag", "drag", 50, 70,
         [](PointerAtZoom& t, int x, int y) {
             t.pane.MouseDown(10, 10);
             t.services->buttonDown = true;
             t.pane.MouseDrag(x, y);
         }},
        {"release", "up", 50, 70, [](PointerAtZoom& t, int x, int y) { t.pane.MouseUp(x, y); }},
        {"move", "move", 50, 70, [](PointerAtZoom& t, int x, int y) { t.pane.MouseMove(x, y); }},
        {"wheel step", "wheel", 50, 70, [](PointerAtZoom& t, int x, int y) { t.pane.MouseWheel(x, y, 0, 1); }},
        {"wheel event", "wheel", 50, 70,
         [](PointerAtZoom& t, int x, int y) { t.pane.Wheel(WheelAt(x, y, 0, host::ScrollPhase::None)); }},
        {"Ctrl+wheel", "wheel", 50, 70,
         [](PointerAtZoom& t, int x, int y) {
             t.pane.Wheel(WheelAt(x, y, host::ControlKey, host::ScrollPhase::None));
         }},
        {"trackpad", "wheel", 50, 70,
         [](PointerAtZoom& t, int x, int y) { t.pane.Wheel(WheelAt(x, y, 0, host::ScrollPhase::Update)); }},
        {"drag over", "drag over", 50, 70,
         [](PointerAtZoom& t, int x, int y) {
             host::DragItem item;
             t.pane.DragOver(x, y, item, 0);
         }},
        // Beyond the left edge with the button down: the content follows the
        // pointer, and the host hears where the pointer lies once it has.
        {"drag beyond the edge", "drag", -30, 70,
         [](PointerAtZoom& t, int x, int y) {
             t.pane.MouseDown(10, 10);
             t.services->buttonDown = true;
             t.services->pointer = host::Point(x, y);
             t.pane.DragScrollTimerRun(t.pane.DragScrollTimer.get());
         },
         true},
        {"release beyond the edge", "up", -30, 70,
         [](PointerAtZoom& t, int x, int y) {
             t.pane.MouseDown(10, 10);
             t.services->pointer = host::Point(x, y);
             t.pane.DragScrollTimerRun(t.pane.DragScrollTimer.get());
         }},
    };
    for (double zoom : {0.5, 2.0})
        for (const Path& p : paths) {
            SCOPED_TRACE(::testing::Message() << p.name << " at zoom " << zoom);
            PointerAtZoom t;  // a fresh control for each path
            t.Build(zoom);
            ASSERT_EQ(t.pane.Zoom(), zoom);
            const DoubleRect before = *t.pane.scrollBounds();
            p.run(t, p.x, p.y);
            const DoubleRect& b = p.boundsAfter ? *t.pane.scrollBounds() : before;
            if (p.boundsAfter) {
                EXPECT_NE(b.left(), before.left()) << "the content did not follow the pointer";
            }
            ASSERT_EQ(t.got.count(p.event), 1u) << "no " << p.event << " event";
            EXPECT_DOUBLE_EQ(t.got[p.event].first, (p.x - b.left()) / zoom);
            EXPECT_DOUBLE_EQ(t.got[p.event].second, (p.y - b.top()) / zoom);
        }
}
