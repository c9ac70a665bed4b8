// Faults found by driving the control from outside: areas recorded or failed
// inside a paint are rendered after all, zooming far out over huge content
// stays bounded, unusable modes and zoom limits are refused, and a hidden
// control does not glide.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QVariant>
#include <QWidget>
#include <QtGlobal>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "driftpane/driftpane.h"
#include "geometry/doublerect.h"
#include "host/timer.h"
#include "qt/driftpaneobject.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"

using Vantry::DoubleRect;
using Vantry::DoubleRectPtr;
using Mode = Driftpane::Mode;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The messages of the "driftpane" logging category while a test runs.
std::vector<std::string>* gMessages = nullptr;
void capture(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (gMessages && context.category && std::string(context.category) == "driftpane")
        gMessages->push_back(text.toStdString());
}

class Messages {
public:
    Messages() : previous_(qInstallMessageHandler(capture)) { gMessages = &list; }
    ~Messages() {
        qInstallMessageHandler(previous_);
        gMessages = nullptr;
    }
    // Messages that contain `text`.
    int count(const std::string& text) const {
        int n = 0;
        for (const std::string& m : list) n += m.find(text) != std::string::npos;
        return n;
    }
    std::vector<std::string> list;

private:
    QtMessageHandler previous_;
};

// Where a host paint event draws.
enum class Target { Buffer, Overview, Screen };

// A 400 x 300 control at zoom 1 over a 623 x 467 layer in Raster mode, with
// nothing pending; the host's scrolling and drag paints are counted.
class RefreshFaults : public ::testing::Test {
protected:
    testsupport::ScopedFakeServices services;
    Messages messages;
    testsupport::DriftpaneProbe pane;
    // Every scrolling-layer paint: where it drew and the area it was asked for.
    struct Paint {
        Target target;
        DoubleRect area;
    };
    std::vector<Paint> paints;
    // Runs inside each scrolling-layer paint, after it is counted.
    std::function<void(Target, const DoubleRect&)> inPaint;

    void SetUp() override {
        pane.setSize(400, 300);
        pane.Open();
        pane.setScrollingLayerSize(std::make_shared<host::Size>(623, 467));
        pane.ScrollH->events.Refresh = nullptr;  // the scroll bars fade on timers of their own
        pane.ScrollV->events.Refresh = nullptr;
        pane.events.PaintScrollingLayer = [this](host::Graphics& g, host::Graphics*, const DoubleRectPtr& area,
                                                 double scale, double, double) {
            const Target t = pane.Overviewing(g) ? Target::Overview
                             : pane.RenderImage && &g == &pane.RenderImage->Graphics() && scale == 1
                                 ? Target::Buffer
                                 : Target::Screen;
            paints.push_back({t, *area});
            if (inPaint) inPaint(t, *area);
            return true;
        };
        pane.setRenderMode(Mode::Raster);
        Rest();
        paints.clear();
        pane.platformInvalidations.clear();
    }

    // Lets a second of virtual time pass.
    static void Rest() { host::VirtualClock::Advance(1000); }

    bool Armed() const { return pane.RefreshTimer->mode() != host::Timer::Mode::Off; }

    // Whether the layer's list holds anything in view.
    bool PendingInView() const {
        const DoubleRect view(0, 0, 400, 300);
        for (const DoubleRectPtr& e : pane.InvalidRegionsScrolling)
            if (view.Intersects(*e) || view.Contains(*e)) return true;
        return false;
    }

    // Whether the platform was asked to repaint all of an area (view coordinates).
    bool Repainted(const DoubleRect& area) const {
        for (const host::Rect& r : pane.platformInvalidations)
            if (DoubleRect(r.Left, r.Top, r.Width, r.Height).Contains(area)) return true;
        return false;
    }

    // Paints of a target whose area contains `area`.
    int PaintsOf(Target t, const DoubleRect& area) const {
        int n = 0;
        for (const Paint& p : paints) n += p.target == t && p.area.Contains(area);
        return n;
    }
};

// A host that notices during its drawing that something else changed
// records it from inside the paint event: the area is rendered by the next
// run, wherever the paint came from.
TEST_F(RefreshFaults, AnAreaRecordedFromInsideAPaintIsRendered) {
    const DoubleRect other(300, 200, 20, 20);
    struct Case {
        const char* name;
        Mode mode;
        Target recordIn;  // the paint the host records from
        bool fromPaint;   // the paint is the control's Paint, else a refresh run
    };
    const Case cases[] = {
        {"refresh run, layer buffer", Mode::Raster, Target::Buffer, false},
        {"refresh run, overview", Mode::Raster, Target::Overview, false},
        {"Paint, layer buffer", Mode::Raster, Target::Buffer, true},
        {"Paint, drawn directly", Mode::Vector, Target::Screen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pane.setRenderMode(c.mode);
        Rest();
        bool recorded = false;
        inPaint = [&](Target t, const DoubleRect&) {
            if (t != c.recordIn || recorded) return;
            recorded = true;
            pane.RefreshRectScrollingLayer(int(other.left()), int(other.top()), int(other.width()),
                                           int(other.height()));
        };
        paints.clear();
        pane.platformInvalidations.clear();
        pane.RefreshRectScrollingLayer(10, 10, 50, 50);
        if (c.fromPaint) {
            auto screen = host::Picture::NewAlpha(400, 300);
            pane.Paint(screen->Graphics(), {host::Rect(0, 0, 400, 300)});
        }
        Rest();
        inPaint = nullptr;
        ASSERT_TRUE(recorded);
        if (c.mode == Mode::Raster) {
            EXPECT_GE(PaintsOf(Target::Buffer, other), 1);
        }
        EXPECT_TRUE(Repainted(other));
        EXPECT_FALSE(PendingInView());
        EXPECT_FALSE(Armed());
    }
}

// A paint event that throws is reported; its area is tried once more by the
// next run and otherwise left empty: nothing stays listed, nothing waits,
// and a host that always throws is not asked again and again.
TEST_F(RefreshFaults, AThrowingPaintIsReportedAndTriedOnce) {
    const DoubleRect area(100, 100, 40, 40);
    struct Case {
        const char* name;
        Target target;  // the paint that throws
        bool always;    // throws every time, else once
    };
    const Case cases[] = {
        {"layer buffer, once", Target::Buffer, false},
        {"layer buffer, always", Target::Buffer, true},
        {"overview, once", Target::Overview, false},
        {"overview, always", Target::Overview, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int throws = 0;
        inPaint = [&](Target t, const DoubleRect& a) {
            if (t != c.target || !a.Intersects(area) || (!c.always && throws > 0)) return;
            ++throws;
            throw std::runtime_error("host failure");
        };
        messages.list.clear();
        paints.clear();
        pane.platformInvalidations.clear();
        pane.RefreshRectScrollingLayer(int(area.left()), int(area.top()), int(area.width()), int(area.height()));
        Rest();
        EXPECT_EQ(throws, c.always ? 2 : 1);
        EXPECT_EQ(messages.count("paint scrolling layer: host failure"), throws);
        if (!c.always) {
            EXPECT_GE(PaintsOf(c.target, area), 1);  // the second try drew it
        }
        if (c.target == Target::Buffer) {
            EXPECT_TRUE(Repainted(area));
        }
        EXPECT_TRUE(pane.InvalidRegions.empty());
        EXPECT_FALSE(PendingInView());
        EXPECT_TRUE(pane.OverviewPending.empty());
        EXPECT_FALSE(Armed());
        // Nothing is tried again without a new change.
        const int before = throws;
        Rest();
        EXPECT_EQ(throws, before);
        inPaint = nullptr;
        Rest();
    }
}

TEST_F(RefreshFaults, AThrowingDragPaintIsReportedAndTriedOnce) {
    for (const bool always : {false, true}) {
        SCOPED_TRACE(always ? "always" : "once");
        int throws = 0, paintsOfDrag = 0;
        pane.events.PaintDragLayer = [&](host::Graphics&, host::Graphics*, const DoubleRectPtr&, double, double,
                                         double) -> bool {
            if (always || throws == 0) {
                ++throws;
                throw std::runtime_error("host failure");
            }
            ++paintsOfDrag;
            return true;
        };
        messages.list.clear();
        pane.RefreshRectDragLayer(20, 20, 30, 30);
        Rest();
        EXPECT_EQ(throws, always ? 2 : 1);
        EXPECT_EQ(paintsOfDrag, always ? 0 : 1);
        EXPECT_EQ(messages.count("paint drag layer: host failure"), throws);
        EXPECT_TRUE(pane.InvalidRegionsDrag.empty());
        EXPECT_TRUE(pane.InvalidRegions.empty());
        EXPECT_FALSE(Armed());
        pane.events.PaintDragLayer = nullptr;
        pane.RefreshRectDragLayer(20, 20, 30, 30);
        Rest();
    }
}

// Zoomed far out, a view over huge content is not cut into pieces beyond
// what the buffers could hold: content too large for them is drawn directly
// and builds nothing.
TEST_F(RefreshFaults, ZoomingFarOutOverHugeContentBuildsBoundedPieces) {
    struct Case {
        const char* name;
        int width, height;             // control
        double contentW, contentH;     // content
    } const cases[] = {
        {"full HD over 384,000 px", 1920, 1080, 384000, 216000},
        {"32768 square over 1e9 px", 32768, 32768, 1e9, 7.5e8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Mode mode : {Mode::Raster, Mode::Hybrid}) {
            SCOPED_TRACE(int(mode));
            pane.setSize(c.width, c.height);
            pane.setScrollingLayerSize(std::make_shared<host::Size>(int(c.contentW), int(c.contentH)));
            pane.setRenderMode(mode);
            pane.setZoom(0.005);
            EXPECT_EQ(pane.Zoom(), 0.01);  // the setter's rounding
            EXPECT_TRUE(pane.DeferredRegionsScrolling.empty());
            EXPECT_LE(pane.InvalidRegionsScrolling.size(), 16u);
            pane.RefreshTimerRun(pane.RefreshTimer.get());
            EXPECT_LE(pane.InvalidRegionsScrolling.size(), 16u);
        }
    }
    pane.setSize(400, 300);
}

// Values that are no render mode, and zoom limits that cannot be used, are
// refused with a message and change nothing.
TEST_F(RefreshFaults, AnUnknownRenderModeIsRefused) {
    auto* face = driftpane::DriftpaneObject::of(pane);
    ASSERT_NE(face, nullptr);
    pane.setRenderMode(Mode::Vector);
    face->setProperty("renderMode", 7);
    EXPECT_EQ(pane.renderMode(), Mode::Vector);
    EXPECT_EQ(messages.count("renderMode 7 refused"), 1);
    pane.setRenderMode(Mode(-1));
    EXPECT_EQ(pane.renderMode(), Mode::Vector);
    EXPECT_EQ(messages.count("render mode -1 ignored"), 1);
}

TEST_F(RefreshFaults, UnusableZoomLimitsFallBackToTheDefaults) {
    struct Case {
        const char* name;
        double min, max;
        double lowest, highest;  // zooms reached
    } const cases[] = {
        {"MinZoom infinite", kInf, 10, 0.1, 10},
        {"both infinite", kInf, kInf, 0.1, 10},
        {"MaxZoom NaN", 0.5, kNaN, 0.5, 10},
        {"MinZoom 0", 0, 4, 0.1, 4},
        {"MaxZoom negative", 0.2, -3, 0.2, 10},
        {"crossed", 5, 2, 0.1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.list.clear();
        pane.MinZoom = c.min;
        pane.MaxZoom = c.max;
        for (int i = 0; i < 60; ++i) pane.ZoomGesture(0.5, 200, 150);
        EXPECT_DOUBLE_EQ(pane.Zoom(), c.lowest);
        for (int i = 0; i < 60; ++i) pane.ZoomGesture(2, 200, 150);
        EXPECT_DOUBLE_EQ(pane.Zoom(), c.highest);
        EXPECT_EQ(messages.count("ignored"), 0);
        EXPECT_EQ(messages.count("zoom limits"), 1);  // said once
    }
    pane.MinZoom = 0.1;
    pane.MaxZoom = 10;
    pane.setZoom(1);
}

TEST_F(RefreshFaults, TheFaceRefusesUnusableZoomLimits) {
    auto* face = driftpane::DriftpaneObject::of(pane);
    ASSERT_NE(face, nullptr);
    for (const char* name : {"minZoom", "maxZoom"}) {
        for (double v : {kInf, -kInf, kNaN, 0.0, -1.0}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(v));
            messages.list.clear();
            face->setProperty(name, v);
            EXPECT_EQ(pane.MinZoom, 0.1);
            EXPECT_EQ(pane.MaxZoom, 10);
            EXPECT_EQ(messages.count("refused"), 1);
        }
    }
    face->setProperty("minZoom", 20.0);  // above the maximum
    face->setProperty("maxZoom", 0.05);  // below the minimum
    EXPECT_EQ(pane.MinZoom, 0.1);
    EXPECT_EQ(pane.MaxZoom, 10);
    face->setProperty("maxZoom", 40.0);
    face->setProperty("minZoom", 20.0);
    EXPECT_EQ(face->property("minZoom").toDouble(), 20);
    EXPECT_EQ(face->property("maxZoom").toDouble(), 40);
}

// A hidden control moves its content to where a glide ends at once and
// paints nothing; shown again, it renders what it missed.
TEST_F(RefreshFaults, AHiddenControlEndsItsGlideAtOnceAndPaintsNothing) {
    QWidget* w = pane.widget();
    w->show();
    w->hide();
    ASSERT_FALSE(pane.Visible());
    paints.clear();
    pane.glideTo(200, 150);
    host::VirtualClock::Advance(10);
    EXPECT_NEAR(pane.ScrollX(), 200, 0.01);
    EXPECT_NEAR(pane.ScrollY(), 150, 0.01);
    EXPECT_EQ(pane.MoverTimerX->mode(), host::Timer::Mode::Off);
    host::VirtualClock::Advance(1500);
    EXPECT_TRUE(paints.empty());

    w->show();
    ASSERT_TRUE(pane.Visible());
    Rest();
    EXPECT_GE(PaintsOf(Target::Buffer, DoubleRect(400, 300, 10, 10)), 1);  // came into view while hidden
    EXPECT_FALSE(Armed());
    w->hide();
}

}  // namespace
