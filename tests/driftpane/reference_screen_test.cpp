// The screen the control leaves behind, compared pixel by pixel with what
// its layers should show: every render mode, zoom, device pixel ratio and
// the operations that repaint only parts of the control.
#include "driftpane/reference_screen.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <sstream>
#include <vector>

using refscreen::Mode;
using refscreen::Rig;
using refscreen::Settings;

namespace {

const Mode kModes[] = {Mode::Raster, Mode::Vector, Mode::Hybrid};
const double kZooms[] = {0.3, 0.5, 0.75, 1, 1.5, 2, 2.5, 3};
const double kRatios[] = {1, 1.5, 2};

// Another zoom to go to and come back from.
double OtherZoom(double z) { return z < 1 ? (z == 0.5 ? 0.75 : 0.5) : (z == 1 ? 2 : 1); }

struct Operation {
    const char* name;
    std::function<void(Settings&)> setup;  // changes to the rig's settings
    std::function<void(Rig&)> run;          // drives the control; checks with CHECK_SCREEN
};

// Failures of the current table, one line each: the case, the step and what
// differs.
std::vector<std::string> gFailures;
std::string gCase;

#define CHECK_SCREEN(rig, step)                                                                   \
    do {                                                                                          \
        const ::testing::AssertionResult result = (rig).Matches();                               \
        if (!result) gFailures.push_back(gCase + " / " + std::string(step) + ": " + result.message()); \
    } while (0)

void Nothing(Settings&) {}

// A zoom change, then glides and jumps into content never shown at that
// zoom, a change and a rebuild of the buffers: every part of the reduced
// copies that comes into view must have been made at the zoom shown.
void ZoomThenReveal(Rig& r) {
    const double z = r.pane.Zoom(), other = OtherZoom(z);
    r.ZoomTo(other);
    CHECK_SCREEN(r, "at the other zoom");
    for (int i = 0; i < 3; ++i) {
        r.ScrollBy(37, 29);
        CHECK_SCREEN(r, "glide step " + std::to_string(i));
    }
    r.ScrollToEnd();
    CHECK_SCREEN(r, "at the end");
    r.ZoomTo(z);
    CHECK_SCREEN(r, "back at the zoom");
    r.ScrollTo(0, 0);
    CHECK_SCREEN(r, "back at the start");
    r.Recolour(1, 1, host::Color(255, 255, 0));
    r.Flush();
    CHECK_SCREEN(r, "recoloured");
    r.pane.Refresh(true);
    r.Flush();
    CHECK_SCREEN(r, "buffers rebuilt");
    r.ScrollBy(61, 43);
    CHECK_SCREEN(r, "rebuilt, then glided");
    r.ScrollToEnd();
    CHECK_SCREEN(r, "rebuilt, then at the end");
}

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> ops = {
        {"glide with fractional steps", Nothing,
         [](Rig& r) {
             for (int i = 0; i < 5; ++i) {
                 r.ScrollBy(7.3, 5.6);
                 CHECK_SCREEN(r, "fractional step " + std::to_string(i));
             }
             r.ScrollTo(-31, -23);
             CHECK_SCREEN(r, "whole position after gliding");
         }},
        {"jump by the scroller track", Nothing,
         [](Rig& r) {
             r.ScrollToEnd();
             CHECK_SCREEN(r, "at the end");
             r.ScrollTo(0, 0);
             CHECK_SCREEN(r, "back at the start");
             r.ScrollBy(700, 0);
             CHECK_SCREEN(r, "700 px to the right");
         }},
        {"far positions", Nothing,
         [](Rig& r) {
             const double z = r.pane.Zoom();
             for (auto [x, y] : {std::pair{-1340.0, -1005.0}, {-101.0, -61.0}, {-333.0, -247.0}}) {
                 const double maxX = r.settings().contentWidth * z - r.settings().width;
                 const double maxY = r.settings().contentHeight * z - r.settings().height;
                 r.ScrollTo(std::max(x, -maxX), std::max(y, -maxY));
                 CHECK_SCREEN(r, "position " + std::to_string(x));
             }
         }},
        {"changes out of view across zoom changes", Nothing,
         [](Rig& r) {
             const double z = r.pane.Zoom(), other = OtherZoom(z);
             r.Recolour(r.LastBlockX(), r.LastBlockY(), host::Color(255, 255, 0));
             r.Flush();
             r.ZoomTo(other);
             CHECK_SCREEN(r, "at the other zoom");
             r.Recolour(r.LastBlockX() - 1, r.LastBlockY(), host::Color(0, 255, 255));
             r.Flush();
             r.ZoomTo(z);
             CHECK_SCREEN(r, "back at the zoom");
             r.ScrollToEnd();
             CHECK_SCREEN(r, "changed blocks scrolled into view");
         }},
        {"recolour the last block", Nothing,
         [](Rig& r) {
             r.ScrollToEnd();
             r.Recolour(r.LastBlockX(), r.LastBlockY(), host::Color(255, 255, 0));
             r.Flush();
             CHECK_SCREEN(r, "last block recoloured");
         }},
        {"content smaller than the control",
         [](Settings& s) {
             s.width = 160, s.height = 130;
             s.contentWidth = 40, s.contentHeight = 40;
         },
         [](Rig& r) {
             r.Recolour(1, 1, host::Color(255, 255, 0));
             r.Flush();
             CHECK_SCREEN(r, "block recoloured");
         }},
        {"host answers false", Nothing,
         [](Rig& r) {
             // A 5 x 5 group of empty blocks; then its centre alone is asked
             // for, where the host draws nothing.
             for (int by = 1; by <= 5; ++by)
                 for (int bx = 1; bx <= 5; ++bx) r.MakeHole(bx, by);
             r.Flush();
             CHECK_SCREEN(r, "group emptied");
             r.pane.RefreshRectScrollingLayer(60, 60, 20, 20);
             r.Flush();
             CHECK_SCREEN(r, "empty area repainted");
             r.ScrollBy(30, 20);
             CHECK_SCREEN(r, "scrolled after the empty area");
         }},
        {"dragged object", Nothing,
         [](Rig& r) {
             for (int i = 0; i < 5; ++i) {
                 r.MoveDragObject(20 + i * 20, 20 + (i % 2) * 20, 40, 20);  // whole pixels at every zoom
                 r.Flush();
                 CHECK_SCREEN(r, "drag step " + std::to_string(i));
             }
             r.ScrollBy(9, 4);
             CHECK_SCREEN(r, "scrolled under the object");
         }},
        {"smoothed", [](Settings& s) { s.interpolation = true; },
         [](Rig& r) {
             // Areas repainted one by one meet without seams.
             r.Recolour(2, 2, host::Color(255, 255, 0));
             r.Recolour(3, 1, host::Color(0, 255, 255));
             r.Flush();
             CHECK_SCREEN(r, "recoloured blocks");
             r.ScrollBy(7.3, 5.6);
             CHECK_SCREEN(r, "glide step");
         }},
        {"simulated alpha",
         [](Settings& s) {
             s.useAlpha = false;
             s.simulateAlpha = true;
         },
         [](Rig& r) {
             r.MakeHole(2, 1);
             r.Recolour(1, 1, host::Color(255, 255, 0));
             r.Flush();
             CHECK_SCREEN(r, "recoloured");
             r.ScrollBy(20, 20);
             CHECK_SCREEN(r, "scrolled");
         }},
        {"glide shifting the screen",
         [](Settings& s) {
             s.backdrop = false;
             s.shiftingScreen = true;
         },
         [](Rig& r) {
             // A wheel notch glides tick by tick; then the keys' jumps and a
             // thumb drag. Each step shifts what is on screen where it can.
             r.pane.MouseWheel(60, 45, 1, 1);
             for (int tick = 0; tick < 60 && r.pane.MoverTimerX->mode() != host::Timer::Mode::Off; ++tick) {
                 host::VirtualClock::Advance(10);
                 r.Flush();
                 CHECK_SCREEN(r, "tick " + std::to_string(tick));
             }
             r.pane.ScrollTo(37, 29);
             r.Flush();
             CHECK_SCREEN(r, "moved to a position");
             r.Recolour(1, 1, host::Color(255, 255, 0));
             r.pane.ScrollTo(3, 2);
             r.Flush();
             CHECK_SCREEN(r, "moved back over a change");
             // Between whole pixels: shown on the motion grid while the
             // jumps go on, on device pixels once they have settled.
             r.pane.ScrollTo(11.3, 7.6);
             r.Flush();
             CHECK_SCREEN(r, "jumped between pixels");
             r.Idle();
             CHECK_SCREEN(r, "settled between pixels");
             if (r.pane.Moving) gFailures.push_back(gCase + ": still shown as moving after the jumps settled");
             if (r.pane.ScreenShifts == 0) gFailures.push_back(gCase + ": the screen was never shifted");
         }},
        {"first frame after zooming out, before the buffers are complete", Nothing,
         [](Rig& r) {
             // Blocks just right of the view at the zoom change, changed
             // while out of view: the buffers hold their old pixels.
             r.ScrollTo(0, 0);
             const double z = r.pane.Zoom();
             const int bx = int((r.settings().width / z + 10) / refscreen::kBlock);
             r.Recolour(bx, 1, host::Color(255, 255, 0));
             r.MakeHole(bx, 2);
             r.Recolour(bx + 1, 3, host::Color(0, 255, 255));
             r.Flush();
             CHECK_SCREEN(r, "changes out of view");
             r.pane.setZoom(std::max(0.1, std::round(z * 50) / 100));
             r.PaintPending();
             CHECK_SCREEN(r, "first frame at half the zoom");
             r.Flush();
             CHECK_SCREEN(r, "buffers complete");
             r.ScrollToEnd();
             CHECK_SCREEN(r, "at the end");
         }},
        {"zoom change revealing content", Nothing, ZoomThenReveal},
        {"masked buffers, zoom change revealing content", [](Settings& s) { s.useAlpha = false; }, ZoomThenReveal},
        {"masked buffers reduced by the control",
         [](Settings& s) {
             s.useAlpha = false;
             s.nativeScaling = false;
         },
         ZoomThenReveal},
        {"alpha buffers reduced by the control", [](Settings& s) { s.nativeScaling = false; }, ZoomThenReveal},
        {"simulated alpha, zoom change revealing content",
         [](Settings& s) {
             s.useAlpha = false;
             s.simulateAlpha = true;
         },
         ZoomThenReveal},
        {"simulated alpha, small content",
         [](Settings& s) {
             s.useAlpha = false;
             s.simulateAlpha = true;
             s.width = 160, s.height = 130;
             s.contentWidth = 40, s.contentHeight = 40;
         },
         [](Rig&) {}},
    };
    return ops;
}

}  // namespace

// Every operation in every mode, zoom and device pixel ratio; the screen is
// checked after the first paint and after every step of the operation. One
// test per operation, so that they run side by side.
class ReferenceScreenTable : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ReferenceScreenTable, EveryModeZoomAndRatio) {
    const Operation& op = Operations()[GetParam()];
    for (Mode mode : kModes)
        for (double zoom : kZooms)
            for (double ratio : kRatios) {
                std::ostringstream name;
                name << op.name << ", " << refscreen::ModeName(mode) << ", zoom " << zoom << ", ratio " << ratio;
                gCase = name.str();
                Settings s;
                s.mode = mode;
                s.zoom = zoom;
                s.ratio = ratio;
                op.setup(s);
                Rig rig(s);
                CHECK_SCREEN(rig, "first paint");
                op.run(rig);
            }
    std::ostringstream report;
    for (std::size_t i = 0; i < gFailures.size() && i < 40; ++i) report << gFailures[i] << "\n";
    EXPECT_TRUE(gFailures.empty()) << gFailures.size() << " failing steps:\n" << report.str();
    gFailures.clear();
}

INSTANTIATE_TEST_SUITE_P(Operations, ReferenceScreenTable, ::testing::Range<std::size_t>(0, Operations().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name;
                             for (char c : std::string(Operations()[info.param].name))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

// With smoothing off, the buffered modes show what the host draws directly,
// pixel for pixel, wherever content pixels land on whole device pixels.
TEST(ReferenceScreen, BufferedModesMatchVectorModeAtRatio2) {
    for (double zoom : kZooms) {
        SCOPED_TRACE(zoom);
        std::vector<host::PicturePtr> screens;
        for (Mode mode : kModes) {
            Settings s;
            s.mode = mode;
            s.zoom = zoom;
            s.ratio = 2;
            Rig rig(s);
            rig.ScrollTo(-40, -20);
            screens.push_back(rig.FullRepaint());
        }
        for (std::size_t m = 1; m < screens.size(); ++m) {
            int differing = 0;
            for (int j = 0; j < screens[0]->PixelHeight(); ++j)
                for (int i = 0; i < screens[0]->PixelWidth(); ++i)
                    if (screens[m]->RGBSurface().Pixel(i, j) != screens[0]->RGBSurface().Pixel(i, j)) ++differing;
            EXPECT_EQ(differing, 0) << refscreen::ModeName(kModes[m]) << " differs from Raster";
        }
    }
}

// Smoothing blends neighbouring content pixels, never the content with
// what lies beyond its edges: content of one colour (a single block, smaller
// than the control, alone or under a dragged object that covers it) looks
// the same in every mode, smoothed or not.
TEST(ReferenceScreen, SmoothedContentEdgesAreAsSharpAsTheHostDrawsThem) {
    for (double zoom : {1.0, 2.0, 3.0})
        for (double ratio : {1.0, 2.0})
            for (bool dragged : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "zoom " << zoom << ", ratio " << ratio << (dragged ? ", dragged object" : ""));
                std::vector<host::PicturePtr> screens;
                for (Mode mode : kModes) {
                    Settings s;
                    s.mode = mode;
                    s.zoom = zoom;
                    s.ratio = ratio;
                    s.interpolation = true;
                    s.width = 90, s.height = 70;
                    s.contentWidth = refscreen::kBlock, s.contentHeight = refscreen::kBlock;
                    Rig rig(s);
                    if (dragged) {
                        // A drag layer of the same size and colour over it.
                        rig.recoloured[{0, 0}] = rig.dragColour;
                        rig.MoveDragObject(0, 0, refscreen::kBlock, refscreen::kBlock);
                        rig.Flush();
                    }
                    screens.push_back(rig.FullRepaint());
                }
                for (std::size_t m = 0; m < screens.size(); ++m) {
                    if (kModes[m] == Mode::Vector) continue;
                    int differing = 0;
                    for (int j = 0; j < screens[m]->PixelHeight(); ++j)
                        for (int i = 0; i < screens[m]->PixelWidth(); ++i)
                            if (screens[m]->RGBSurface().Pixel(i, j) != screens[1]->RGBSurface().Pixel(i, j) &&
                                differing++ == 0)
                                ADD_FAILURE() << refscreen::ModeName(kModes[m]) << " differs from Vector first at "
                                              << i << ", " << j;
                    EXPECT_EQ(differing, 0) << refscreen::ModeName(kModes[m]);
                }
            }
}

// A glide that shifts the screen leaves exactly what a whole repaint shows,
// also where smoothing blends neighbouring content pixels, in every mode and
// at every zoom.
TEST(ReferenceScreen, ShiftedScreenMatchesAWholeRepaintWithSmoothing) {
    for (Mode mode : kModes)
        for (double zoom : kZooms)
            for (double ratio : {1.0, 2.0}) {
                SCOPED_TRACE(::testing::Message() << refscreen::ModeName(mode) << ", zoom " << zoom << ", ratio " << ratio);
                Settings s;
                s.mode = mode;
                s.zoom = zoom;
                s.ratio = ratio;
                s.interpolation = true;
                s.backdrop = false;
                s.shiftingScreen = true;
                Rig r(s);
                r.pane.MouseWheel(60, 45, 1, 1);
                for (int tick = 0; tick < 60 && r.pane.MoverTimerX->mode() != host::Timer::Mode::Off; ++tick) {
                    host::VirtualClock::Advance(10);
                    r.Flush();
                }
                const host::PicturePtr whole = r.FullRepaint();
                int differing = 0;
                for (int j = 0; j < whole->PixelHeight(); ++j)
                    for (int i = 0; i < whole->PixelWidth(); ++i)
                        if (r.screen->RGBSurface().Pixel(i, j) != whole->RGBSurface().Pixel(i, j) && differing++ < 2) {
                            ADD_FAILURE() << "device pixel " << i << ", " << j;
                        }
                EXPECT_EQ(differing, 0);
                if (ratio == 1) {
                    EXPECT_GT(r.pane.ScreenShifts, 0);
                }
            }
}

// Reduced copies obey the buffer limit: a tiny layer reduced at 0.333, then
// a layer far too large for buffers, is drawn directly without an exception.
TEST(ReferenceScreen, ReducedCopiesStayWithinTheBufferLimit) {
    Settings s;
    s.contentWidth = 2, s.contentHeight = 2;
    s.backdrop = false;
    Rig rig(s);
    rig.ZoomTo(0.333);
    EXPECT_NO_THROW(rig.pane.setScrollingLayerSize(std::make_shared<host::Size>(40000, 40000)));
    EXPECT_NO_THROW(rig.Flush());
    EXPECT_NO_THROW(rig.FullRepaint());
}
