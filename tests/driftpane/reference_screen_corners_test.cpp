// Moves into the corners: the keys' glides to the ends and clicks at the ends
// of the scroll bars' tracks come to rest exactly at the end of the range,
// and the screen they leave behind (shifted step by step, as a shown window
// does) is what a whole repaint shows there, in every render mode.
#include "driftpane/reference_screen.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using refscreen::Mode;
using refscreen::Rig;
using refscreen::Settings;

namespace {

const Mode kModes[] = {Mode::Raster, Mode::Vector, Mode::Hybrid};

// Where a move should leave the content: 0, the end of the range, or where
// it was before the move.
enum class End { Start, Far, Kept };

struct Move {
    const char* name;
    std::function<void(Rig&)> before;  // puts the content somewhere first
    std::function<void(Rig&)> run;
    End x, y;
};

host::KeyInput KeyOf(host::Key k, bool ctrl) {
    host::KeyInput key;
    key.key = k;
    key.modifiers = ctrl ? std::uint32_t(host::ControlKey) : 0u;
    return key;
}

// The glide under way, painted tick by tick until it ends.
void Glide(Rig& r) {
    for (int tick = 0; tick < 1000 && r.pane.MoverTimerX->mode() != host::Timer::Mode::Off; ++tick) {
        host::VirtualClock::Advance(10);
        r.Flush();
    }
    EXPECT_EQ(r.pane.MoverTimerX->mode(), host::Timer::Mode::Off) << "the glide never ended";
}

// A key press and the glide it starts.
void Press(Rig& r, host::Key k, bool ctrl) {
    EXPECT_TRUE(r.pane.KeyDown(KeyOf(k, ctrl)));
    Glide(r);
}

// The pointer goes to a point of a scroll bar's track, presses, lets go and
// leaves; the press centres the thumb on the point as far as it can go.
void ClickTrack(Rig& r, bool vertical, bool farEnd) {
    const int W = r.settings().width, H = r.settings().height;
    const Scroller& s = *(vertical ? r.pane.ScrollV : r.pane.ScrollH);
    // The vertical track ends where the horizontal bar's strip begins.
    const int x = vertical ? s.Left() + s.Width() / 2 : (farEnd ? W - 1 : 0);
    const int y = vertical ? (farEnd ? r.pane.ScrollH->Top() : 0) : s.Top() + s.Height() / 2;
    r.pane.MouseMove(x, y);
    r.pane.MouseDown(x, y);
    r.pane.MouseUp(x, y);
    r.Flush();
    r.pane.MouseMove(W / 2, H / 2);
    r.Flush();
}

// A position off the pixel grid, away from the ends.
void Somewhere(Rig& r) {
    r.pane.ScrollTo(123.37, 77.61);
    r.Flush();
}

const std::vector<Move>& Moves() {
    static const std::vector<Move> moves = {
        {"End", Somewhere, [](Rig& r) { Press(r, host::Key::End, false); }, End::Kept, End::Far},
        {"Ctrl+End", Somewhere, [](Rig& r) { Press(r, host::Key::End, true); }, End::Far, End::Far},
        {"Home", Somewhere, [](Rig& r) { Press(r, host::Key::Home, false); }, End::Kept, End::Start},
        {"Ctrl+Home", Somewhere, [](Rig& r) { Press(r, host::Key::Home, true); }, End::Start, End::Start},
        {"Ctrl+Home during a wheel glide",
         [](Rig& r) {
             Somewhere(r);
             r.pane.MouseWheel(60, 45, 2, 3);
         },
         [](Rig& r) { Press(r, host::Key::Home, true); }, End::Start, End::Start},
        {"Ctrl+End after Down", Somewhere,
         [](Rig& r) {
             r.pane.KeyDown(KeyOf(host::Key::Down, false));
             Press(r, host::Key::End, true);
         },
         End::Far, End::Far},
        {"glideTo beyond the far corner", Somewhere,
         [](Rig& r) {
             r.pane.glideTo(1e6, 1e6);
             Glide(r);
         },
         End::Far, End::Far},
        {"vertical track, far end", Somewhere, [](Rig& r) { ClickTrack(r, true, true); }, End::Kept, End::Far},
        {"vertical track, near end", Somewhere, [](Rig& r) { ClickTrack(r, true, false); }, End::Kept, End::Start},
        {"horizontal track, far end", Somewhere, [](Rig& r) { ClickTrack(r, false, true); }, End::Far, End::Kept},
        {"horizontal track, near end", Somewhere, [](Rig& r) { ClickTrack(r, false, false); }, End::Start,
         End::Kept},
    };
    return moves;
}

}  // namespace

// Every move in every mode at zoom 1 and 2 and ratio 1 and 2: the position
// is exactly the end, the screen is what a whole repaint shows and what the
// content should look like there; once the scroll bars have faded, too.
class CornerMoves : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CornerMoves, EndExactlyAtTheEndAndMatchAWholeRepaint) {
    const Move& move = Moves()[GetParam()];
    for (Mode mode : kModes)
        for (double zoom : {1.0, 2.0})
            for (double ratio : {1.0, 2.0}) {
                SCOPED_TRACE(::testing::Message() << move.name << ", " << refscreen::ModeName(mode) << ", zoom "
                                                  << zoom << ", ratio " << ratio);
                Settings s;
                s.mode = mode;
                s.zoom = zoom;
                s.ratio = ratio;
                s.backdrop = false;
                s.shiftingScreen = true;
                Rig r(s);
                move.before(r);
                const double x0 = r.pane.ScrollX(), y0 = r.pane.ScrollY();
                move.run(r);
                auto expected = [](End e, double kept, double max) {
                    return e == End::Start ? 0.0 : e == End::Far ? max : kept;
                };
                EXPECT_EQ(r.pane.ScrollX(), expected(move.x, x0, r.pane.ScrollMaxX()));
                EXPECT_EQ(r.pane.ScrollY(), expected(move.y, y0, r.pane.ScrollMaxY()));
                EXPECT_EQ(r.pane.scrollBounds()->left(), -r.pane.ScrollX());
                EXPECT_EQ(r.pane.scrollBounds()->top(), -r.pane.ScrollY());
                EXPECT_TRUE(r.MatchesWholeRepaint()) << "at rest";
                EXPECT_TRUE(r.Matches()) << "at rest";
                r.Idle();
                EXPECT_TRUE(r.MatchesWholeRepaint()) << "scroll bars faded";
                EXPECT_TRUE(r.Matches()) << "scroll bars faded";
            }
}

INSTANTIATE_TEST_SUITE_P(Moves, CornerMoves, ::testing::Range<std::size_t>(0, Moves().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name;
                             for (char c : std::string(Moves()[info.param].name))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });
