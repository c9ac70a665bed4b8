// Glides on a screen that shifts its pixels: after every step, what the
// platform holds (its pixels shifted, the strips a shift uncovers and the
// areas the control asks for repainted) is exactly what a whole repaint of
// the control shows at the same position, in every mode, zoom and device
// pixel ratio, smoothed or not, also around changes made during the glide,
// after a zoom change, and over layers that must keep their place.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "driftpane/reference_screen.h"

using refscreen::Mode;
using refscreen::Rig;
using refscreen::Settings;

namespace {

const Mode kModes[] = {Mode::Raster, Mode::Vector, Mode::Hybrid};
const double kZooms[] = {0.5, 1, 2};
const double kRatios[] = {1, 1.25, 1.5, 2};

// The failing steps of a table, one line each, reported together.
class Failures {
public:
    void Case(const Settings& s, const std::string& what = "") {
        std::ostringstream o;
        o << refscreen::ModeName(s.mode) << ", zoom " << s.zoom << ", ratio " << s.ratio
          << (s.interpolation ? ", smoothed" : "") << what;
        case_ = o.str();
    }
    void Check(Rig& r, const std::string& step) {
        const ::testing::AssertionResult result = r.MatchesWholeRepaint();
        if (!result) Add(step + ": " + result.message());
    }
    void Add(const std::string& line) { lines_.push_back(case_ + " / " + line); }
    ~Failures() {
        std::ostringstream report;
        for (std::size_t i = 0; i < lines_.size() && i < 40; ++i) report << lines_[i] << "\n";
        EXPECT_TRUE(lines_.empty()) << lines_.size() << " failing steps:\n" << report.str();
    }

private:
    std::string case_;
    std::vector<std::string> lines_;
};

Settings Shifting(Mode mode, double zoom, double ratio, bool smooth) {
    Settings s;
    s.mode = mode;
    s.zoom = zoom;
    s.ratio = ratio;
    s.interpolation = smooth;
    s.backdrop = false;
    s.shiftingScreen = true;
    return s;
}

// A glide back beyond the content's start edges (which springs back), one
// forward through the content and one sideways (under the vertical scroll
// bar's thumb, which stays put), checked after every tick and at rest.
void GlideBothWays(Rig& r, Failures& f) {
    r.Glide(-3, -3, [&](int tick) { f.Check(r, "back, tick " + std::to_string(tick)); });
    r.Glide(12, 9, [&](int tick) { f.Check(r, "forward, tick " + std::to_string(tick)); });
    r.Glide(10, 0, [&](int tick) { f.Check(r, "sideways, tick " + std::to_string(tick)); });
    r.Idle();
    f.Check(r, "at rest");
}

}  // namespace

TEST(ReferenceScreenShift, EveryStepOfAGlideEqualsAWholeRepaint) {
    Failures f;
    for (Mode mode : kModes)
        for (double zoom : kZooms)
            for (double ratio : kRatios)
                for (bool smooth : {false, true}) {
                    const Settings s = Shifting(mode, zoom, ratio, smooth);
                    f.Case(s);
                    Rig r(s);
                    f.Check(r, "first paint");
                    GlideBothWays(r, f);
                    // The cases where pixels are reused must not all fall
                    // back to repainting everything.
                    if (ratio == 1 && r.pane.ScreenShifts == 0) f.Add("the screen was never shifted");
                }
}

// On every screen, whatever its ratio, a glide over content shown once
// shifts the screen at every step that moves the content: none repaints the
// whole control, not even the last, where the glide comes to rest.
TEST(ReferenceScreenShift, NoStepOfAGlideRepaintsTheWholeControl) {
    for (Mode mode : kModes)
        for (double zoom : kZooms)
            for (double ratio : kRatios) {
                SCOPED_TRACE(std::string(refscreen::ModeName(mode)) + ", zoom " + std::to_string(zoom) + ", ratio " +
                             std::to_string(ratio));
                Rig r(Shifting(mode, zoom, ratio, false));
                r.Idle();
                r.ScrollTo(-40, -40);  // room on every side: no edge is reached
                r.wholeRepaints = 0;
                const int shiftsBefore = r.pane.ScreenShifts;
                r.Glide(4, 3);
                r.Idle();
                EXPECT_EQ(r.wholeRepaints, 0);
                EXPECT_GT(r.pane.ScreenShifts, shiftsBefore + 3);
                EXPECT_TRUE(r.MatchesWholeRepaint());
            }
}

// Where the host draws the content at every paint, a step of a glide asks
// it to draw the strips the shift uncovers and nothing else: the thumbs'
// old places are put back from what lay under them. Gliding the other way,
// what comes into a track from the view's inside was not kept: once the
// glide has carried it under a thumb, that thumb's place is drawn again
// (one call a step at most).
TEST(ReferenceScreenShift, AGlideStepAsksTheHostOnlyForTheUncoveredStrips) {
    for (Mode mode : {Mode::Vector, Mode::Hybrid})
        for (double zoom : {1.0, 2.0})
            for (double ratio : {1.0, 2.0})
                for (int way : {1, -1}) {
                    SCOPED_TRACE(std::string(refscreen::ModeName(mode)) + ", zoom " + std::to_string(zoom) +
                                 ", ratio " + std::to_string(ratio) + (way > 0 ? ", towards the thumbs" : ", away"));
                    Rig r(Shifting(mode, zoom, ratio, false));
                    r.ScrollTo(-300, -200);  // room on every side
                    r.Idle();
                    int steps = 0, extra = 0;
                    int paints = r.screenPaints;
                    r.Glide(4 * way, 3 * way, [&](int tick) {
                        const int calls = r.screenPaints - paints;
                        paints = r.screenPaints;
                        if (tick == 0) return;  // the thumbs appear
                        ++steps;
                        extra += std::max(0, calls - 2);  // a step uncovers two strips at most
                    });
                    EXPECT_GT(steps, 3);
                    if (way > 0)
                        EXPECT_EQ(extra, 0);
                    else
                        EXPECT_LE(extra, steps);
                    r.Idle();
                    EXPECT_TRUE(r.MatchesWholeRepaint());
                }
}

// A glide started right after a zoom change below 1: the first frames come
// from the host or from an overview while the reduced copies are built
// piece by piece as the content moves.
TEST(ReferenceScreenShift, GlideRightAfterAZoomChangeBelow1) {
    Failures f;
    for (Mode mode : kModes)
        for (double to : {0.3, 0.5})
            for (double ratio : kRatios)
                for (bool smooth : {false, true}) {
                    const Settings s = Shifting(mode, 1, ratio, smooth);
                    f.Case(s, ", zoomed to " + std::to_string(to));
                    Rig r(s);
                    r.pane.setZoom(to);
                    r.Glide(12, 9, [&](int tick) { f.Check(r, "tick " + std::to_string(tick)); });
                    r.Idle();
                    f.Check(r, "at rest");
                }
}

// Blocks recoloured, emptied and a dragged object moved while the content
// glides: the changed areas meet the shifted pixels without a seam.
TEST(ReferenceScreenShift, ContentChangedDuringAGlide) {
    Failures f;
    for (Mode mode : kModes)
        for (double zoom : kZooms)
            for (double ratio : kRatios)
                for (bool smooth : {false, true}) {
                    const Settings s = Shifting(mode, zoom, ratio, smooth);
                    f.Case(s);
                    Rig r(s);
                    r.Glide(12, 9, [&](int tick) {
                        if (tick % 3 == 1) {
                            // Under the middle of the view and along its
                            // right edge, where the next steps shift them.
                            const double cx = std::floor(r.pane.ContentX(s.width / 2));
                            const double cy = std::floor(r.pane.ContentY(s.height / 2));
                            const int bx = int(cx / refscreen::kBlock), by = int(cy / refscreen::kBlock);
                            const int ex = int(r.pane.ContentX(s.width - 3) / refscreen::kBlock);
                            r.Recolour(bx, by, host::Color(255, std::uint8_t(40 * tick % 256), 0));
                            r.Recolour(ex, by + 1, host::Color(0, 255, std::uint8_t(40 * tick % 256)));
                            r.MakeHole(bx + 1, by);
                            r.MoveDragObject(cx - 7, cy + 3, 23, 11);
                            r.Flush();
                        }
                        f.Check(r, "tick " + std::to_string(tick));
                    });
                    r.Idle();
                    f.Check(r, "at rest");
                }
}

// What stays put under or over the content (a patterned backdrop seen
// through holes and beyond the content's edges, an overlay picture, an
// overlay handler that draws) keeps its place through glides: the screen
// is not shifted under it.
TEST(ReferenceScreenShift, LayersThatStayPutAreNotShifted) {
    struct Layer {
        const char* name;
        void (*set)(Settings&);
    };
    const Layer layers[] = {
        {"patterned backdrop",
         [](Settings& s) {
             s.backdrop = true;
             s.patternedBackdrop = true;
         }},
        {"overlay picture", [](Settings& s) { s.overlayPicture = true; }},
        {"overlay handler", [](Settings& s) { s.overlayHandler = true; }},
    };
    Failures f;
    for (const Layer& layer : layers)
        for (Mode mode : kModes)
            for (double zoom : kZooms)
                for (double ratio : {1.0, 2.0}) {
                    Settings s = Shifting(mode, zoom, ratio, false);
                    layer.set(s);
                    f.Case(s, std::string(", ") + layer.name);
                    Rig r(s);
                    // Holes in the glide's path show what lies beneath.
                    for (int b = 0; b < 12; b += 2) r.MakeHole(b, b / 2 + 1);
                    r.Flush();
                    f.Check(r, "holes made");
                    GlideBothWays(r, f);
                }
}
