// The control as a whole: defaults, opening (the scroll-bar preference),
// closing, forwarding of scroller settings, pictures and coordinates.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/driftpane_probe.h"
#include "support/fake_services.h"

using testsupport::DriftpaneProbe;
using testsupport::ScopedFakeServices;

// Built without fake services. Every pointer-valued setting starts null, and all three timers
// exist but start off.
TEST(DriftpaneLifecycle, NewControlHasItsDefaults) {
    DriftpaneProbe pane;
    EXPECT_EQ(pane.Zoom(), 1.0);
    EXPECT_EQ(pane.Friction, 20.0);
    EXPECT_TRUE(pane.ScrollPast);
    EXPECT_TRUE(pane.CumulativeScrolling);
    EXPECT_TRUE(pane.UseAlpha);
    EXPECT_TRUE(pane.NativeScaling);
    EXPECT_TRUE(pane.Interpolation);
    EXPECT_FALSE(pane.SimulateAlpha());
    EXPECT_EQ(pane.ScrollBarSize(), 10);
    EXPECT_EQ(pane.ScrollbarBorderSize(), 1);
    EXPECT_FALSE(pane.ScrollBarsHaveBorder());
    EXPECT_EQ(pane.ScrollbarColor(), host::Color(255, 255, 255));
    EXPECT_EQ(pane.ScrollbarBorderColor(), host::Color(0, 0, 0));
    EXPECT_EQ(pane.renderMode(), Driftpane::Mode::Hybrid);
    EXPECT_EQ(pane.scrollBounds(), nullptr);
    EXPECT_EQ(pane.ScrollingLayerSize(), nullptr);
    EXPECT_EQ(pane.ZoomPoint(), nullptr);
    EXPECT_EQ(pane.ZoomRectComplete, nullptr);

    // ASSERT rather than EXPECT, so a missing timer ends the test instead of being dereferenced
    // below.
    ASSERT_TRUE(pane.MoverTimerX && pane.RefreshTimer && pane.DragScrollTimer);
    EXPECT_EQ(pane.MoverTimerX->Period(), 10);
    EXPECT_EQ(pane.DragScrollTimer->Period(), 20);
    for (auto* t : {pane.MoverTimerX.get(), pane.RefreshTimer.get(), pane.DragScrollTimer.get()})
        EXPECT_EQ(t->mode(), host::Timer::Mode::Off);
    ASSERT_TRUE(pane.ScrollH && pane.ScrollV);
    // TransWhite and TransBlack are 256-entry tables, and each entry is checked: every white entry
    // is 255 and every black entry is 0.
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(pane.TransWhite[i], 255);
        EXPECT_EQ(pane.TransBlack[i], 0);
    }
}

TEST(DriftpaneLifecycle, OpenForcesAlphaSetsTheRefreshPeriodAndRaisesOpen) {
    ScopedFakeServices services;
    DriftpaneProbe pane;
    // Each of these starts opposite to its expected result, so the checks after OpenControl prove
    // that opening changed it.
    pane.UseAlpha = false;
    pane.EraseBackground = true;
    pane.DoubleBuffer = true;
    int opened = 0;
    pane.events.Open = [&] {
        ++opened;
        // This runs inside OpenControl, so the alpha preference must be forced before the Open
        // event is raised, not after it.
        EXPECT_TRUE(pane.UseAlpha);  // already forced when the host hears of it
    };
    pane.OpenControl();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(pane.UseAlpha);
    EXPECT_FALSE(pane.EraseBackground);
    EXPECT_FALSE(pane.DoubleBuffer);
    EXPECT_EQ(pane.RefreshTimer->Period(), 5);
}

TEST(DriftpaneLifecycle, ScrollBarPreferenceDecidesWhetherScrollersFade) {
    struct Case {
        const char* defaultsOutput;
        const char* gtkOverlay;
        const char* gsettingsOutput;
        bool hide;
    };
    // Each row gives the defaults command output, GTK_OVERLAY_SCROLLING and gsettings output, then
    // whether scrollers hide. For example, "Always\n" keeps them shown, while " Always\n" hides
    // them because of its leading space. With no command answer, "0" in the environment keeps them
    // shown.
    const Case cases[] = {
        {"Always", "", "", false},
        {"Always\n", "", "", false},
        {"Automatic\n", "", "", true},
        {"WhenScrolling\n", "", "", true},
        {" Always\n", "", "", true},  // must begin with it
        {"", "", "", true},
        {"", "0", "", false},
        {"", "1", "true\n", true},
        {"", "", "false\n", false},
        {"", "", "true\n", true},
        // An answer of the command decides over the desktop's settings.
        {"Automatic\n", "0", "false\n", true},
        {"WhenScrolling", "", "false\n", true},
        {"Always\n", "1", "true\n", false},
    };
    for (const Case& c : cases) {
        // Fresh fake services for each row, so no output or variable from an earlier row leaks in.
        ScopedFakeServices services;
        // An empty field means the fake gives no output for that command or no value for that
        // variable; only non-empty fields are installed.
        if (*c.defaultsOutput) services->commandOutput["defaults"] = c.defaultsOutput;
        if (*c.gsettingsOutput) services->commandOutput["gsettings"] = c.gsettingsOutput;
        if (*c.gtkOverlay) services->environment["GTK_OVERLAY_SCROLLING"] = c.gtkOverlay;
        DriftpaneProbe pane;
        pane.Open();
        EXPECT_EQ(pane.HideScrollers, c.hide) << c.defaultsOutput << "|" << c.gtkOverlay << "|" << c.gsettingsOutput;
        EXPECT_EQ(pane.ScrollH->Autohide, c.hide);
        EXPECT_EQ(pane.ScrollV->Autohide, c.hide);
        ASSERT_FALSE(services->commandsRun.empty());
        // Whatever the row, the first command run is the defaults query for AppleShowScrollBars.
        EXPECT_EQ(services->commandsRun[0],
                  (std::vector<std::string>{"defaults", "read", "-globalDomain", "AppleShowScrollBars"}));
    }
}

TEST(DriftpaneLifecycle, CloseDropsTimersAndScrollersAndRaisesNothing) {
    ScopedFakeServices services;
    DriftpaneProbe pane;
    int events = 0;
    pane.events.Open = [&] { ++events; };
    pane.events.LostFocus = [&] { ++events; };
    // The mover timer is set running so Close has something to stop; the virtual clock's count of
    // running timers must drop by exactly one.
    pane.MoverTimerX->setMode(host::Timer::Mode::Multiple);
    const int running = host::VirtualClock::Running();
    pane.Close();
    EXPECT_EQ(pane.MoverTimerX, nullptr);
    EXPECT_EQ(pane.RefreshTimer, nullptr);
    EXPECT_EQ(pane.DragScrollTimer, nullptr);
    EXPECT_EQ(pane.ScrollH, nullptr);
    EXPECT_EQ(pane.ScrollV, nullptr);
    EXPECT_EQ(host::VirtualClock::Running(), running - 1);
    // Close raises neither Open nor LostFocus.
    EXPECT_EQ(events, 0);
    // Settings that need the scrollers now fail with the typed error; the
    // others skip the missing scrollers.
    EXPECT_THROW(pane.setScrollBarsHaveBorder(true), host::NilObjectException);
    EXPECT_THROW(pane.setScrollbarBorderSize(2), host::NilObjectException);
    // The colour setter still stores its value with no scrollers, and the getter returns it.
    pane.setScrollbarColor(host::Color(1, 2, 3));
    EXPECT_EQ(pane.ScrollbarColor(), host::Color(1, 2, 3));
}

// Each of the five scroller settings must land on both the horizontal and the vertical scroller.
TEST(DriftpaneLifecycle, ScrollerSettingsReachBothScrollers) {
    DriftpaneProbe pane;
    pane.setScrollbarColor(host::Color(10, 20, 30));
    pane.setScrollbarBorderColor(host::Color(40, 50, 60));
    pane.setScrollBarSize(14);
    pane.setScrollBarsHaveBorder(true);
    pane.setScrollbarBorderSize(3);
    for (auto* s : {pane.ScrollH.get(), pane.ScrollV.get()}) {
        EXPECT_EQ(s->FillColor(), host::Color(10, 20, 30));
        EXPECT_EQ(s->BorderColor(), host::Color(40, 50, 60));
        EXPECT_EQ(s->Size(), 14);
        EXPECT_TRUE(s->HasBorder());
        EXPECT_EQ(s->BorderWidth(), 3);
    }
}

// The flags are set first so the handler can see whether LostFocus cleared them before it raised
// the host event.
TEST(DriftpaneLifecycle, LostFocusResetsPointerStateBeforeTellingTheHost) {
    DriftpaneProbe pane;
    pane.MouseInScrollerH = pane.MouseInScrollerV = pane.MouseDownOverlay = true;
    bool resetSeen = false;
    pane.events.LostFocus = [&] {
        resetSeen = !pane.MouseInScrollerH && !pane.MouseInScrollerV && !pane.MouseDownOverlay;
    };
    pane.LostFocus();
    EXPECT_TRUE(resetSeen);
}

TEST(DriftpaneLifecycle, ScrollingImageSetsTheContentSizeAndNilKeepsIt) {
    // A 400x300 picture makes the content size 400x300; passing nullptr afterwards clears the
    // picture but leaves the last content size in place.
    DriftpaneProbe pane;
    pane.setSize(200, 100);
    auto picture = host::Picture::NewAlpha(400, 300);
    pane.setScrollingImage(picture);
    ASSERT_NE(pane.ScrollingLayerSize(), nullptr);
    EXPECT_EQ(*pane.ScrollingLayerSize(), host::Size(400, 300));
    EXPECT_EQ(pane.ScrollingImage(), picture);
    pane.setScrollingImage(nullptr);
    EXPECT_EQ(pane.ScrollingImage(), nullptr);
    EXPECT_EQ(*pane.ScrollingLayerSize(), host::Size(400, 300));
}

// EXPECT_EQ on shared_ptr compares pointers, so the pane must hold the very objects passed in.
// mZoomPoint, the backing field, must hold that same point.
TEST(DriftpaneLifecycle, SettersKeepTheCallersObjects) {
    DriftpaneProbe pane;
    pane.setSize(200, 100);
    auto size = std::make_shared<host::Size>(500, 400);
    pane.setScrollingLayerSize(size);
    EXPECT_EQ(pane.ScrollingLayerSize(), size);
    auto point = std::make_shared<host::Point>(3, 4);
    pane.setZoomPoint(point);
    EXPECT_EQ(pane.ZoomPoint(), point);
    EXPECT_EQ(pane.mZoomPoint, point);
    auto overlay = host::Picture::NewAlpha(10, 10);
    pane.setOverlayImage(overlay);
    EXPECT_EQ(pane.OverlayImage(), overlay);
}

// With zoom 2 and bounds left -100, ContentX(50) = (50 + 100) / 2 = 75 and ContentY(0) = (0 + 40)
// / 2 = 20. At zoom 1 these become 150 and 50.
TEST(DriftpaneLifecycle, ViewPointsConvertToContentPoints) {
    DriftpaneProbe pane;
    pane.setSize(400, 300);
    pane.setScrollingLayerSize(std::make_shared<host::Size>(1000, 800));
    pane.setZoom(2);
    pane.setScrollBounds(Vantry::DoubleRect::New(-100, -40, 2000, 1600));
    EXPECT_DOUBLE_EQ(pane.ContentX(50), 75);
    EXPECT_DOUBLE_EQ(pane.ContentY(0), 20);
    pane.setZoom(1);
    pane.setScrollBounds(Vantry::DoubleRect::New(-100, -40, 1000, 800));
    EXPECT_DOUBLE_EQ(pane.ContentX(50), 150);
    EXPECT_DOUBLE_EQ(pane.ContentY(10), 50);
}

// Neither double-click nor the context-menu calls may reach the mouse-down handlers; both menu
// calls return false.
TEST(DriftpaneLifecycle, DoubleClickAndContextMenuReachNoHandler) {
    DriftpaneProbe pane;
    int raised = 0;
    pane.events.MouseDownScrollingLayer = [&](double, double) { return ++raised, true; };
    pane.events.MouseDownOverlayLayer = [&](int, int) { return ++raised, true; };
    pane.DoubleClick(5, 5);
    EXPECT_FALSE(pane.ConstructContextualMenu(5, 5));
    EXPECT_FALSE(pane.ContextualMenuAction());
    EXPECT_EQ(raised, 0);
}

TEST(DriftpaneLifecycle, ContentCoordinatesNeedScrollBounds) {
    // A fresh pane has null scroll bounds, so the conversion must throw the typed error.
    DriftpaneProbe pane;
    EXPECT_THROW(pane.ContentX(1), host::NilObjectException);
}

// Scrolled, Resized, ZoomChanged and the scroll-past events come once the
// operation that raised them is done: in order, each seeing the state the
// operation left, a handler's own operation reporting within the handler,
// and a handler that throws leaving a finished operation behind.
class Reports : public ::testing::Test {
protected:
    // The content is 1200x900 in a 400x300 control, so scrollTo(800, 600) places it at the far
    // edge of both ranges.
    void SetUp() override {
        pane.setSize(400, 300);
        pane.setZoom(1);
        pane.setScrollingLayerSize(std::make_shared<host::Size>(1200, 900));
        pane.scrollTo(800, 600);
        // Each handler logs the event name with ScrollX as an int, read at the moment the handler
        // runs, so the log shows the state each report sees.
        auto note = [this](const char* what) {
            return [this, what] { log.push_back(std::string(what) + " " + std::to_string(int(pane.ScrollX()))); };
        };
        pane.events.Scrolled = note("Scrolled");
        pane.events.Resized = note("Resized");
        pane.events.ZoomChanged = note("ZoomChanged");
    }
    ScopedFakeServices services;
    DriftpaneProbe pane;
    std::vector<std::string> log;
};

TEST_F(Reports, ComeInOrderOnceTheOperationIsDone) {
    struct Case {
        const char* name;
        std::function<void(DriftpaneProbe&)> operation;
        std::vector<std::string> expected;
    };
    // Far edges give the expected offsets: content 1000 wide in a 400 control gives 1000 - 400 =
    // 600, and a control grown to 500 over 1200 content gives 1200 - 500 = 700.
    const Case cases[] = {
        // The smaller content is first placed at the old offset (800), then
        // aligned with the far edge (600) by the layout check: one move.
        {"content shrinks",
         [](DriftpaneProbe& p) { p.setScrollingLayerSize(std::make_shared<host::Size>(1000, 800)); },
         {"Scrolled 600", "Resized 600"}},
        // Laid out about the centre, then moved under the pointer: one move.
        {"zoom about a point",
         [](DriftpaneProbe& p) { p.ZoomAt(0.5, 0, 0); },
         {"Scrolled 200", "ZoomChanged 200"}},
        {"the control grows", [](DriftpaneProbe& p) { p.setSize(500, 300); }, {"Scrolled 700", "Resized 700"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp is run again for each case, with the previous handlers still installed, so its own
        // operations get logged. The clear on the next line drops those entries.
        SetUp();
        log.clear();
        c.operation(pane);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(Reports, AHandlersOwnOperationReportsWithinTheHandler) {
    bool once = false;
    pane.events.Resized = [&] {
        log.push_back("Resized");
        // std::exchange returns false only the first time, so the nested scroll runs once. Its
        // Scrolled 0 report arrives before this handler finishes.
        if (!std::exchange(once, true)) pane.scrollTo(0, 0);
        log.push_back("Resized done");
    };
    pane.setScrollingLayerSize(std::make_shared<host::Size>(1000, 800));
    EXPECT_EQ(log, (std::vector<std::string>{"Scrolled 600", "Resized", "Scrolled 0",
                                             "Resized done"}));
}

TEST_F(Reports, AThrowingHandlerFindsTheOperationDone) {
    // A throwing Scrolled handler lets the exception escape setScrollingLayerSize.
    pane.events.Scrolled = [] { throw std::runtime_error("host"); };
    EXPECT_THROW(pane.setScrollingLayerSize(std::make_shared<host::Size>(1000, 800)), std::runtime_error);
    EXPECT_EQ(pane.ScrollX(), 600);       // aligned by the layout check,
    EXPECT_NE(pane.LastBounds, nullptr);  // which ran in full
    // Once the handler is replaced, reporting works again, so the pane is not left stuck inside a
    // report.
    pane.events.Scrolled = [&] { log.push_back("Scrolled"); };
    pane.scrollTo(0, 0);  // and the next operation reports as usual
    EXPECT_EQ(log.back(), "Scrolled");
}
