#pragma once
// A reference-screen rig: a host that paints a block pattern (every block
// differs from its neighbours), a persistent "screen" picture that receives
// only the areas the control asks the platform to repaint, and a reference
// computed per device pixel from content coordinates, independently of the
// control's rendering.
//
// Use: build a Rig, drive the control through its helpers (Scroll, ZoomTo,
// Recolour, MoveDragObject, ...), call Flush() to run the refresh timer and
// paint what the control asked for, then EXPECT_TRUE(rig.Matches()).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driftpane/driftpane.h"
#include "geometry/doublerect.h"
#include "host/graphics.h"
#include "host/int32.h"
#include "host/picture.h"
#include "host/timer.h"
#include "scroller/scroller.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"

namespace refscreen {

using Mode = Driftpane::Mode;
using Block = std::pair<int, int>;

constexpr int kBlock = 20;  // content pixels per block side; kBlock x every tested zoom is whole

inline const char* ModeName(Mode m) {
    return m == Mode::Raster ? "Raster" : m == Mode::Vector ? "Vector" : "Hybrid";
}

// A control whose device pixel ratio the test chooses.
class RatioPane : public testsupport::DriftpaneProbe {
public:
    double ratio = 1;  // device pixels per logical pixel; 1 by default
    double DevicePixelRatio() const override { return ratio; }
    bool& OverlayDrewNothing{OnScreen->OverlayDrewNothing};
    std::array<DoubleRectPtr, 2>& ThumbsOnScreen{OnScreen->ThumbsOnScreen};
    bool& Moving{OnScreen->Moving};
};

struct Settings {
    Mode mode = Mode::Hybrid;
    double zoom = 1;
    double ratio = 1;               // device pixels per logical pixel
    int width = 120, height = 90;   // control, logical pixels
    int contentWidth = 800, contentHeight = 600;
    bool useAlpha = true;
    bool simulateAlpha = false;
    bool nativeScaling = true;      // the platform reduces the layers below zoom 1, or the control itself
    bool interpolation = false;
    bool backdrop = true;           // a 50 % translucent backdrop picture
    bool shiftingScreen = false;    // the screen shifts its pixels when asked, as a shown window does
    // Layers that stay put while the content moves, each different from one
    // pixel to the next, so that a shift of the screen that carries them
    // along shows. Matches() knows only the plain backdrop: compare these
    // with MatchesWholeRepaint().
    bool patternedBackdrop = false;  // the backdrop picture (when on) is a pattern, not one colour
    bool overlayPicture = false;     // a partly transparent striped overlay picture
    bool overlayHandler = false;     // the overlay handler draws a box at a fixed place and answers true
};

class Rig {
public:
    explicit Rig(const Settings& s) : s_(s) {
        pane.ratio = s.ratio;
        pane.screenShifts = s.shiftingScreen;
        pane.setSize(s.width, s.height);
        pane.Open();
        pane.UseAlpha = s.useAlpha;
        pane.Interpolation = s.interpolation;
        pane.setSimulateAlpha(s.simulateAlpha);
        pane.NativeScaling = s.nativeScaling;
        if (s.backdrop) {
            backdrop = host::Picture::NewAlpha(s.width, s.height);
            backdrop->Graphics().setForeColor(host::Color(40, 90, 160, 127));
            backdrop->Graphics().FillRect(0, 0, s.width, s.height);
            if (s.patternedBackdrop)
                for (int y = 0; y < s.height; ++y)
                    for (int x = 0; x < s.width; ++x)
                        backdrop->RGBSurface().SetPixel(
                            x, y, host::Color(std::uint8_t(40 + (x * 29) % 180), std::uint8_t(40 + (y * 31) % 180),
                                              std::uint8_t(60 + ((x + y) * 7) % 150), 64));
            pane.BackdropImage = backdrop;
            backdropColour = backdrop->RGBSurface().Pixel(0, 0);
        }
        if (s.overlayPicture) {
            // Diagonal stripes, two pixels of five, over a band across the
            // middle; clear elsewhere.
            overlay = host::Picture::NewAlpha(s.width, s.height);
            for (int y = s.height / 3; y < 2 * s.height / 3; ++y)
                for (int x = 0; x < s.width; ++x)
                    if ((x + y) % 5 < 2)
                        overlay->RGBSurface().SetPixel(x, y, host::Color(std::uint8_t(255 - (x * 13) % 100), 250, 250, 90));
            pane.setOverlayImage(overlay);
        }
        if (s.overlayHandler)
            pane.events.PaintOverlayLayer = [](host::Graphics& g, host::Graphics*, const host::Rect&) {
                g.setForeColor(host::Color(10, 10, 10, 40));
                g.FillRect(30, 20, 25, 15);
                g.setForeColor(host::Color(250, 250, 250));
                g.FillRect(33, 23, 4, 9);
                return true;
            };
        pane.events.PaintScrollingLayer = [this](host::Graphics& g, host::Graphics* mask,
                                                 const Vantry::DoubleRectPtr& area, double scale, double ox,
                                                 double oy) {
            if (&g == &screen->Graphics()) ++screenPaints;
            return PaintBlocks(g, mask, *area, scale, ox, oy);
        };
        pane.events.PaintDragLayer = [this](host::Graphics& g, host::Graphics* mask,
                                            const Vantry::DoubleRectPtr& area, double scale, double ox,
                                            double oy) { return PaintDrag(g, mask, *area, scale, ox, oy); };
        screen = host::Picture::NewAlpha(s.width, s.height, s.ratio);
        pane.setScrollingLayerSize(std::make_shared<host::Size>(s.contentWidth, s.contentHeight));
        pane.setRenderMode(s.mode);
        Flush();  // shown at zoom 1 first, as a host's content is
        if (s.zoom != 1) pane.setZoom(s.zoom);
        Flush();
    }

    testsupport::ScopedFakeServices services;
    RatioPane pane;
    host::PicturePtr screen;
    host::PicturePtr backdrop;
    host::PicturePtr overlay;  // the overlay picture, when the settings ask for one
    host::Color backdropColour{0, 0, 0, 255};
    std::map<Block, host::Color> recoloured;
    std::set<Block> holes;  // blocks the host leaves empty
    bool dragOn = false;
    Vantry::DoubleRect dragRect;  // content coordinates
    const host::Color dragColour{250, 30, 200};
    int paintsAnsweredFalse = 0;
    int wholeRepaints = 0;  // times a shifting screen was asked to repaint all of the control
    int screenPaints = 0;   // times the host drew the scrolling layer onto the screen

    const Settings& settings() const { return s_; }

    // ---- the host's pattern ----
    host::Color BlockColour(int bx, int by) const {
        auto it = recoloured.find({bx, by});
        if (it != recoloured.end()) return it->second;
        // Horizontal neighbours differ in red, vertical ones in green.
        return host::Color(std::uint8_t(30 + (bx * 37) % 200), std::uint8_t(30 + (by * 53) % 200),
                           std::uint8_t(60 + ((bx + by) * 11) % 150));
    }

    bool PaintBlocks(host::Graphics& g, host::Graphics* mask, const Vantry::DoubleRect& area, double scale,
                     double ox, double oy) {
        bool drew = false;
        const int bx0 = std::max(0, int(std::floor(area.left() / kBlock)));
        const int by0 = std::max(0, int(std::floor(area.top() / kBlock)));
        const int bx1 = std::min((s_.contentWidth - 1) / kBlock, int(std::floor(area.right() / kBlock)));
        const int by1 = std::min((s_.contentHeight - 1) / kBlock, int(std::floor(area.bottom() / kBlock)));
        for (int by = by0; by <= by1; ++by)
            for (int bx = bx0; bx <= bx1; ++bx) {
                if (holes.count({bx, by})) continue;
                Fill(g, mask, bx * kBlock, by * kBlock, std::min(kBlock, s_.contentWidth - bx * kBlock),
                     std::min(kBlock, s_.contentHeight - by * kBlock), scale, ox, oy, BlockColour(bx, by));
                drew = true;
            }
        if (!drew) ++paintsAnsweredFalse;
        return drew;
    }

    bool PaintDrag(host::Graphics& g, host::Graphics* mask, const Vantry::DoubleRect& area, double scale, double ox,
                   double oy) {
        if (!dragOn || !dragRect.Intersects(area)) return false;
        Fill(g, mask, dragRect.left(), dragRect.top(), dragRect.width(), dragRect.height(), scale, ox, oy,
             dragColour);
        return true;
    }

    // Edges rounded to the nearest pixel, so that a pixel is filled exactly
    // when its centre lies inside the rectangle.
    static void Fill(host::Graphics& g, host::Graphics* mask, double x, double y, double w, double h, double scale,
                     double ox, double oy, host::Color c) {
        const int l = host::Int32(std::round((x - ox) * scale)), t = host::Int32(std::round((y - oy) * scale));
        const int r = host::Int32(std::round((x + w - ox) * scale)), b = host::Int32(std::round((y + h - oy) * scale));
        g.setForeColor(c);
        g.FillRect(l, t, r - l, b - t);
        if (mask) {
            mask->setForeColor(host::Color(0, 0, 0));
            mask->FillRect(l, t, r - l, b - t);
        }
    }

    // ---- driving the control ----

    // Runs the refresh timer until nothing is pending, then paints what the
    // control asked the platform to repaint into the screen.
    void Flush() {
        for (int i = 0; i < 20 && pane.RefreshTimer->mode() != host::Timer::Mode::Off; ++i)
            host::VirtualClock::Advance(5);
        if (s_.shiftingScreen) return FlushShifting();
        const std::vector<host::Rect> requested = pane.platformInvalidations;
        pane.platformInvalidations.clear();
        PaintAreas(requested);
    }

    // Paints what the control asked for so far without running its timers:
    // the frame that follows a change before any refresh run or build tick.
    void PaintPending() {
        const std::vector<host::Rect> requested = pane.platformInvalidations;
        pane.platformInvalidations.clear();
        pane.platformOps.clear();
        PaintAreas(requested);
    }

    // Paints requested areas into the screen. The platform repaints every
    // device pixel an area touches: at a ratio that is not whole, an area
    // edge may cut a device pixel, which is then repainted too (here: one
    // more logical pixel on each side).
    void PaintAreas(const std::vector<host::Rect>& requested) {
        std::vector<host::Rect> areas;
        const int grow = s_.ratio == std::floor(s_.ratio) ? 0 : 1;
        for (const host::Rect& r : requested)
            if (r.Width > 0 && r.Height > 0)
                areas.emplace_back(r.Left - grow, r.Top - grow, r.Width + 2 * grow, r.Height + 2 * grow);
        if (!areas.empty()) pane.RenderInto(*screen, areas);
    }

    // The platform's side of a shifting screen: repaint requests are kept
    // until the paint; a shift moves the pixels on screen and the requests
    // kept so far, and adds the strips it uncovers. A shift that is not
    // whole device pixels repaints everything (the pixels cannot be reused).
    void FlushShifting() {
        const int W = s_.width, H = s_.height;
        const double r = s_.ratio;
        std::vector<host::Rect> pending;
        for (const auto& op : pane.platformOps) {
            if (!op.shift) {
                if (op.area.Left <= 0 && op.area.Top <= 0 && op.area.Left + op.area.Width >= W &&
                    op.area.Top + op.area.Height >= H)
                    ++wholeRepaints;
                pending.push_back(op.area);
                continue;
            }
            const double ddx = op.dx * r, ddy = op.dy * r;
            if (ddx != std::floor(ddx) || ddy != std::floor(ddy)) {
                ++wholeRepaints;
                pending.emplace_back(0, 0, W, H);
                continue;
            }
            host::PicturePtr moved = host::Picture::NewAlpha(W, H, r);
            moved->Graphics().DrawPicture(*screen, op.dx, op.dy);
            screen = moved;
            for (host::Rect& a : pending) a = host::Rect(a.Left + op.dx, a.Top + op.dy, a.Width, a.Height);
            if (op.dx > 0) pending.emplace_back(0, 0, op.dx, H);
            if (op.dx < 0) pending.emplace_back(W + op.dx, 0, -op.dx, H);
            if (op.dy > 0) pending.emplace_back(0, 0, W, op.dy);
            if (op.dy < 0) pending.emplace_back(0, H + op.dy, W, -op.dy);
        }
        pane.platformOps.clear();
        pane.platformInvalidations.clear();
        PaintAreas(pending);
    }

    // Moves the content as a motion tick or a scroller does.
    void ScrollTo(double left, double top) {
        Vantry::DoubleRectPtr b = pane.scrollBounds()->Clone();
        b->setLeft(left);
        b->setTop(top);
        pane.setScrollBounds(b);
        pane.SetZoomPoint(b);
        pane.Invalidate(true);
        Flush();
    }
    void ScrollBy(double dx, double dy) {
        const Vantry::DoubleRect sb = *pane.scrollBounds();
        ScrollTo(sb.left() - dx, sb.top() - dy);
    }
    // A click in a scroller's track: the view jumps by a page.
    void ScrollToEnd() {
        const Vantry::DoubleRect sb = *pane.scrollBounds();
        ScrollTo(std::min(0.0, s_.width - sb.width()), std::min(0.0, s_.height - sb.height()));
    }
    void ZoomTo(double z) {
        pane.setZoom(z);
        Flush();
    }
    void Recolour(int bx, int by, host::Color c) {
        recoloured[{bx, by}] = c;
        pane.RefreshRectScrollingLayer(bx * kBlock, by * kBlock, kBlock, kBlock);
    }
    void MakeHole(int bx, int by) {
        holes.insert({bx, by});
        pane.RefreshRectScrollingLayer(bx * kBlock, by * kBlock, kBlock, kBlock);
    }
    void MoveDragObject(double x, double y, double w, double h) {
        const Vantry::DoubleRect old = dragRect;
        const bool wasOn = dragOn;
        dragOn = true;
        dragRect = Vantry::DoubleRect(x, y, w, h);
        if (wasOn)
            pane.RefreshRectDragLayer(host::Int32(old.left()), host::Int32(old.top()), host::Int32(old.width()),
                                      host::Int32(old.height()));
        pane.RefreshRectDragLayer(host::Int32(x), host::Int32(y), host::Int32(w), host::Int32(h));
    }
    // A wheel step of (dx, dy) notches and the glide it starts, tick by tick
    // until the motion stops: after each tick the screen is painted and
    // `step` (when given) is called with the tick's number.
    void Glide(int dx, int dy, const std::function<void(int)>& step = {}) {
        pane.MouseWheel(s_.width / 2, s_.height / 2, dx, dy);
        for (int tick = 0; tick < 300 && pane.MoverTimerX->mode() != host::Timer::Mode::Off; ++tick) {
            host::VirtualClock::Advance(10);
            Flush();
            if (step) step(tick);
        }
    }
    // Runs the control's timers (motion, refresh, the build, settling, the
    // scroll bars' fades) until none is left running, painting as it goes.
    void Idle() {
        for (int ms = 0; ms < 10000 && host::VirtualClock::Running() > 0; ms += 10) {
            host::VirtualClock::Advance(10);
            Flush();
        }
    }
    int LastBlockX() const { return (s_.contentWidth - 1) / kBlock; }
    int LastBlockY() const { return (s_.contentHeight - 1) / kBlock; }

    // ---- the reference ----

    // Where the screen shows the content: at the scroll bounds at rest;
    // while it moves, with its corner on the nearest whole logical pixel that
    // is a whole device pixel too (of every 1 to 4 logical pixels, the first
    // such step), so that the screen can be shifted at every step; content
    // that reaches the far edge of the view is not moved away from it.
    Vantry::DoubleRect Shown() const {
        Vantry::DoubleRect sb = *pane.scrollBounds();
        if (!pane.Moving) return sb;
        for (int k = 1; k <= 4; ++k) {
            const double d = k * s_.ratio;
            if (std::abs(d - std::round(d)) > 1e-9) continue;
            const double left = std::round(sb.left() / k) * k, top = std::round(sb.top() / k) * k;
            const double farLeft = std::min(0.0, s_.width - sb.width()),
                         farTop = std::min(0.0, s_.height - sb.height());
            sb.setLeft(sb.left() >= farLeft && left < farLeft ? left + k : left);
            sb.setTop(sb.top() >= farTop && top < farTop ? top + k : top);
            break;
        }
        return sb;
    }

    // What a logical point of the control should show.
    host::Color ExpectedAt(double x, double y) const {
        const Vantry::DoubleRect sb = Shown();
        const double z = pane.Zoom();
        const double cx = (x - sb.left()) / z, cy = (y - sb.top()) / z;
        if (cx >= 0 && cy >= 0 && cx < s_.contentWidth && cy < s_.contentHeight) {
            if (dragOn && cx >= dragRect.left() && cx < dragRect.right() && cy >= dragRect.top() &&
                cy < dragRect.bottom())
                return dragColour;
            const int bx = int(cx / kBlock), by = int(cy / kBlock);
            if (!holes.count({bx, by})) return BlockColour(bx, by);
        }
        return backdropColour;
    }

    // The host draws the content itself (in whole logical pixels, as its
    // integer drawing calls allow) rather than the control from buffers.
    bool HostDrawn() const {
        return s_.mode == Mode::Vector || (s_.mode == Mode::Hybrid && pane.Zoom() >= 1);
    }
    // The positions the screen is exact to: device pixels for buffered
    // content, logical pixels for content the host draws directly.
    double Grain() const { return HostDrawn() ? 1 : s_.ratio; }

    // Content pixels land on whole pixels (of the grain and of the device)
    // when the scroll position and the zoomed blocks do.
    bool Whole() const {
        const Vantry::DoubleRect sb = Shown();
        auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
        for (const double g : {Grain(), s_.ratio})
            if (!whole(sb.left() * g) || !whole(sb.top() * g) || !whole(kBlock * pane.Zoom() * g)) return false;
        return true;
    }

    // Compares the screen with the reference. Exact where content pixels
    // land on whole pixels (Grain) and nothing is smoothed; elsewhere a
    // pixel may take any colour between those the reference shows within
    // half a pixel of the grain from its centre (an edge moved by less than
    // a pixel), or within a zoomed content pixel where smoothing blends
    // edges, with 2 levels of rounding. Transparency is held to the same
    // range, so a see-through seam never passes.
    ::testing::AssertionResult Matches(bool forceTolerant = false) const {
        const bool exact = !forceTolerant && Whole() && !s_.interpolation;
        const double r = s_.ratio;
        const int pw = screen->PixelWidth(), ph = screen->PixelHeight();
        host::Picture& shown = *screen;
        int bad = 0;
        std::ostringstream first;
        for (int j = 0; j < ph; ++j)
            for (int i = 0; i < pw; ++i) {
                const double x = (i + 0.5) / r, y = (j + 0.5) / r;
                if (InScroller(x, y)) continue;
                const host::Color got = shown.RGBSurface().Pixel(i, j);
                bool ok;
                if (exact) {
                    ok = Same(got, ExpectedAt(x, y), 0);
                } else {
                    int lo[4] = {255, 255, 255, 255}, hi[4] = {0, 0, 0, 0};
                    // Half a pixel of the grain around the pixel's centre (and
                    // a hair more, for edges that fall on the centre).
                    // Smoothing blends an edge over a zoomed content pixel
                    // on either side of it.
                    double reach = 0.5 / Grain() + 0.02 / r;
                    if (s_.interpolation) reach = std::max(reach, std::max(1.0, pane.Zoom()) + 0.02 / r);
                    for (double fy : {-reach, 0.0, reach})
                        for (double fx : {-reach, 0.0, reach}) {
                            const host::Color e = ExpectedAt(x + fx, y + fy);
                            const int ch[4] = {e.Red, e.Green, e.Blue, e.Alpha};
                            for (int k = 0; k < 4; ++k) lo[k] = std::min(lo[k], ch[k]), hi[k] = std::max(hi[k], ch[k]);
                        }
                    const int g[4] = {got.Red, got.Green, got.Blue, got.Alpha};
                    ok = true;
                    const bool clear = got.Alpha == 255 && hi[3] == 255;
                    for (int k = 0; k < 4 && ok; ++k)
                        if (!clear || k == 3) ok = g[k] >= lo[k] - 2 && g[k] <= hi[k] + 2;
                }
                if (!ok && bad++ == 0) {
                    const host::Color e = ExpectedAt(x, y);
                    first << "device pixel (" << i << ", " << j << ") shows " << Describe(got) << ", expected "
                          << Describe(e);
                }
            }
        if (bad == 0) return ::testing::AssertionSuccess();
        const Vantry::DoubleRect sb = *pane.scrollBounds();
        return ::testing::AssertionFailure()
               << bad << " wrong device pixels (" << (exact ? "exact" : "tolerant") << "); first: " << first.str()
               << "; scroll bounds (" << sb.left() << ", " << sb.top() << ", " << sb.width() << ", " << sb.height()
               << "), zoom " << pane.Zoom();
    }

    // The screen after repainting the whole control. What the control
    // remembers of the screen is left as it was: this paint goes elsewhere.
    host::PicturePtr FullRepaint() {
        const auto thumbs = pane.ThumbsOnScreen;
        const bool overlayDrewNothing = pane.OverlayDrewNothing;
        const auto layout = pane.Screen;
        host::PicturePtr full = host::Picture::NewAlpha(s_.width, s_.height, s_.ratio);
        pane.RenderInto(*full);
        pane.ThumbsOnScreen = thumbs;
        pane.OverlayDrewNothing = overlayDrewNothing;
        pane.Screen = layout;
        return full;
    }

    // Compares the screen, device pixel for device pixel, with a whole
    // repaint of the control as it is now (scroll bars included). A device
    // pixel whose centre lies outside the control (the last row and column
    // when the control is not a whole number of device pixels) belongs to
    // what lies next to it and is not compared.
    ::testing::AssertionResult MatchesWholeRepaint() {
        const host::PicturePtr whole = FullRepaint();
        host::RGBSurface& a = screen->RGBSurface();
        host::RGBSurface& b = whole->RGBSurface();
        int bad = 0, worst = 0;
        std::ostringstream first;
        const int pw = std::min(whole->PixelWidth(), int(std::ceil(s_.width * s_.ratio - 0.5)));
        const int ph = std::min(whole->PixelHeight(), int(std::ceil(s_.height * s_.ratio - 0.5)));
        for (int j = 0; j < ph; ++j)
            for (int i = 0; i < pw; ++i) {
                const host::Color got = a.Pixel(i, j), want = b.Pixel(i, j);
                if (got == want) continue;
                worst = std::max({worst, std::abs(got.Red - want.Red), std::abs(got.Green - want.Green),
                                  std::abs(got.Blue - want.Blue), std::abs(got.Alpha - want.Alpha)});
                if (bad++ == 0)
                    first << "device pixel (" << i << ", " << j << ") shows " << Describe(got) << ", a whole repaint "
                          << Describe(want);
            }
        if (bad == 0) return ::testing::AssertionSuccess();
        const Vantry::DoubleRect sb = *pane.scrollBounds();
        return ::testing::AssertionFailure()
               << bad << " device pixels differ from a whole repaint, by up to " << worst << " levels; first: "
               << first.str() << "; scroll bounds (" << sb.left() << ", " << sb.top() << "), zoom " << pane.Zoom();
    }

private:
    Settings s_;

    bool InScroller(double x, double y) const {
        for (const std::shared_ptr<Scroller>& s : {pane.ScrollH, pane.ScrollV})
            if (s && s->Opacity() > 0 && s->Bounds) {
                const Vantry::DoubleRect& b = *s->Bounds;
                if (x >= b.left() - 1 && x < b.right() + 1 && y >= b.top() - 1 && y < b.bottom() + 1) return true;
            }
        return false;
    }
    static bool Same(host::Color a, host::Color b, int slack) {
        if (a.Alpha == 255 && b.Alpha == 255) return true;  // both fully transparent
        return std::abs(a.Red - b.Red) <= slack && std::abs(a.Green - b.Green) <= slack &&
               std::abs(a.Blue - b.Blue) <= slack && a.Alpha == b.Alpha;
    }
    static std::string Describe(host::Color c) {
        std::ostringstream o;
        o << "rgb(" << int(c.Red) << ", " << int(c.Green) << ", " << int(c.Blue) << ") alpha " << int(c.Alpha);
        return o.str();
    }
};

}  // namespace refscreen
