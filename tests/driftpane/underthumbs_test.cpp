// What lies under the thumbs' tracks: kept through shifts as a ring, put
// back exactly, forgotten where the screen changes.
#include "render/underthumbs.h"

#include <gtest/gtest.h>

#include "host/graphics.h"
#include "host/picture.h"

namespace {

using driftpane::UnderThumbs;
using Vantry::DoubleRect;

// A pixel of its own colour at every place of the content.
host::Color ContentAt(int x, int y) { return host::Color(std::uint8_t(x * 7), std::uint8_t(y * 5), 90); }

// The screen: the content with its corner at (left, top).
host::PicturePtr Screen(int width, int height, double ratio, int left, int top) {
    auto p = host::Picture::NewAlpha(width, height, ratio);
    host::RGBSurface& s = p->RGBSurface();
    const int r = int(ratio);
    for (int y = 0; y < height * r; ++y)
        for (int x = 0; x < width * r; ++x) s.SetPixel(x, y, ContentAt(x / r - left, y / r - top));
    return p;
}

// Whether `picture` shows what `screen` shows within `area` (logical px).
bool SameWithin(host::Picture& picture, host::Picture& screen, const DoubleRect& area, double ratio) {
    const int r = int(ratio);
    for (int y = int(area.top()) * r; y < int(area.bottom()) * r; ++y)
        for (int x = int(area.left()) * r; x < int(area.right()) * r; ++x)
            if (picture.RGBSurface().Pixel(x, y) != screen.RGBSurface().Pixel(x, y)) return false;
    return true;
}

}  // namespace

// The vertical bar's track is copied once, then the screen is shifted again
// and again (far enough for the ring to wrap both ways): what the track
// holds is where the content went, it is put back pixel for pixel, and what
// came in from outside the track is not held.
TEST(UnderThumbs, KeepsATrackThroughShiftsAndPutsItBackExactly) {
    struct Shift {
        int dx, dy;
    };
    const Shift shifts[] = {{-7, 3}, {-7, 3}, {-5, -12}, {4, 9}, {0, -30}, {-3, 0}};
    for (double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const int W = 100, H = 50;
        const DoubleRect track(80, 0, 20, H);
        UnderThumbs under;
        ASSERT_TRUE(under.Keep(1, track, ratio, 1));
        int left = 0, top = 0;
        host::PicturePtr screen = Screen(W, H, ratio, left, top);
        const DoubleRect c = under.Copyable(1, DoubleRect(0, 0, W, H));
        EXPECT_EQ(c.left(), 80);
        EXPECT_EQ(c.width(), 20);
        for (const UnderThumbs::Piece& piece : under.Pieces(1, c))
            ASSERT_TRUE(screen->Graphics().CopyAreaTo(host::Rect(int(piece.view.left()), int(piece.view.top()),
                                                                 int(piece.view.width()), int(piece.view.height())),
                                                      *under.At(1).pixels, int(piece.x), int(piece.y)));
        under.Held(1, c);

        DoubleRect held = track;
        for (const Shift& s : shifts) {
            SCOPED_TRACE(testing::Message() << "shift " << s.dx << ", " << s.dy);
            left += s.dx, top += s.dy;
            screen = Screen(W, H, ratio, left, top);
            under.Shift(s.dx, s.dy);
            held = *DoubleRect(held.left() + s.dx, held.top() + s.dy, held.width(), held.height()).Intersection(track);
            // What is held is one rectangle here: where the first copy went.
            double area = 0;
            for (const UnderThumbs::Part& p : under.HeldWithin(track)) {
                EXPECT_TRUE(held.Contains(p.area));
                area += p.area.width() * p.area.height();
            }
            EXPECT_EQ(area, held.width() * held.height());
            // Put back, it is the screen's content there.
            auto back = host::Picture::NewAlpha(W, H, ratio);
            const host::Picture& pixels = *under.At(1).pixels;
            for (const UnderThumbs::Piece& piece : under.Pieces(1, held)) {
                host::Graphics& g = back->Graphics();
                g.SaveState();
                g.ClipToRect(host::Rect(int(piece.view.left()), int(piece.view.top()), int(piece.view.width()),
                                        int(piece.view.height())));
                g.DrawPictureAt(pixels, piece.view.left() - piece.x, piece.view.top() - piece.y, pixels.Width(),
                                pixels.Height(), 0, 0, pixels.Width(), pixels.Height());
                g.RestoreState();
            }
            EXPECT_TRUE(SameWithin(*back, *screen, held, ratio));
        }

        // A change on screen: nothing there is held any more.
        const DoubleRect changed(held.left() + 2, held.top() + 2, 3, 3);
        under.Forget(changed);
        for (const UnderThumbs::Part& p : under.HeldWithin(track)) EXPECT_FALSE(p.area.Intersects(changed));
    }
}

// A paint's areas: one wholly held is put back; one whose rest would be
// more than one rectangle is drawn whole (the host is not asked more often);
// what the paint has drawn already is left out.
TEST(UnderThumbs, SplitsAPaintWithoutAskingTheHostMoreOften) {
    UnderThumbs under;
    ASSERT_TRUE(under.Keep(1, DoubleRect(80, 0, 20, 50), 1, 1));
    under.Held(1, DoubleRect(80, 10, 20, 30));  // rows 10 to 40

    auto parts = under.Split({DoubleRect(82, 12, 10, 10)}, {});
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].track, 1);

    // Held in its middle only: drawn whole.
    parts = under.Split({DoubleRect(82, 0, 10, 50)}, {});
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].track, -1);
    EXPECT_EQ(parts[0].area.height(), 50);

    // Held below its top rows, whose rest is one rectangle: that rest is drawn.
    parts = under.Split({DoubleRect(82, 5, 10, 20)}, {});
    int drawn = 0, back = 0;
    for (const UnderThumbs::Part& p : parts) (p.track < 0 ? drawn : back) += 1;
    EXPECT_EQ(drawn, 1);
    EXPECT_GE(back, 1);

    // Drawn already by the same paint: nothing left of it.
    parts = under.Split({DoubleRect(82, 0, 10, 10)}, {DoubleRect(0, 0, 100, 10)});
    EXPECT_TRUE(parts.empty());
}
