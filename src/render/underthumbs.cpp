/*
 * Keeps, for each of the two scroll-bar tracks, an alpha picture used as a ring and a list of view
 * rectangles whose pixels in it still match the screen, so a thumb's old place can be put back
 * without the host drawing it. Keep sizes the picture for an area, ratio and grid, and a change of
 * ratio or grid clears both tracks. Held adds copied rectangles, Forget drops changed ones, and
 * Shift slides both the held rectangles and the ring's origin with a scroll. Split and HeldWithin
 * decide which parts of a paint come from the tracks and which the host draws, and Pieces maps a
 * view area onto at most four pieces of the ring. A track holding more than kMostParts rectangles
 * forgets them all.
 */
#include "render/underthumbs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <utility>

#include "host/errors.h"
#include "host/graphics.h"

namespace driftpane {

using Vantry::DoubleRect;
using Vantry::DoubleRectPtr;

namespace {

// Written as negated comparisons so that a NaN width or height also counts as empty.
bool Empty(const DoubleRect& r) { return !(r.width() > 0) || !(r.height() > 0); }

// v within [0, size).
double Wrap(double v, double size) {
    const double m = std::fmod(v, size);
    // std::fmod keeps the sign of v, so a negative remainder is lifted into range: Wrap(-3, 10)
    // gives fmod -3, then 7.
    return m < 0 ? m + size : m;
}

// Rectangles of the same span that meet become one, until none do.
void Join(std::vector<DoubleRect>& rects) {
    // Each merge ends the pass and the scan restarts from the front, because the merged rectangle
    // may now meet one seen earlier. Only exactly equal edges merge: (0,0,10,5) and (0,5,10,3)
    // become (0,0,10,8).
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < rects.size() && !joined; ++i)
            for (std::size_t j = i + 1; j < rects.size() && !joined; ++j) {
                const DoubleRect& p = rects[i];
                const DoubleRect& q = rects[j];
                if (p.left() == q.left() && p.width() == q.width() && (p.bottom() == q.top() || q.bottom() == p.top()))
                    rects[i] = DoubleRect(p.left(), std::min(p.top(), q.top()), p.width(), p.height() + q.height());
                else if (p.top() == q.top() && p.height() == q.height() &&
                         (p.right() == q.left() || q.right() == p.left()))
                    rects[i] = DoubleRect(std::min(p.left(), q.left()), p.top(), p.width() + q.width(), p.height());
                else
                    continue;
                // Both loops stop right after this erase (joined is true), so the references p and
                // q are not used once they are stale.
                rects.erase(rects.begin() + std::ptrdiff_t(j));
                joined = true;
            }
    }
}

// The result is made of fresh clones, so no held entry shares a rectangle object with any pointer
// the caller had before.
void Join(std::vector<DoubleRectPtr>& rects) {
    std::vector<DoubleRect> plain;
    for (const DoubleRectPtr& r : rects) plain.push_back(*r);
    Join(plain);
    rects.clear();
    for (const DoubleRect& r : plain) rects.push_back(r.Clone());
}

}  // namespace

// Outwards floors left and top and ceils right and bottom, and inwards does the reverse. With grid
// 0.5 and left 0.3, right 1.3: outwards gives 0 to 1.5, inwards gives 0.5 to 1.0. Inward rounding
// that crosses over clamps the size to 0. The grid must be above 0.
DoubleRect UnderThumbs::OnGrid(const DoubleRect& r, double grid, bool outwards) {
    auto down = [grid](double v) { return std::floor(v / grid) * grid; };
    auto up = [grid](double v) { return std::ceil(v / grid) * grid; };
    const double l = outwards ? down(r.left()) : up(r.left()), t = outwards ? down(r.top()) : up(r.top());
    const double rr = outwards ? up(r.right()) : down(r.right()), b = outwards ? up(r.bottom()) : down(r.bottom());
    return DoubleRect(l, t, std::max(0.0, rr - l), std::max(0.0, b - t));
}

bool UnderThumbs::Keep(int i, const DoubleRect& area, double ratio, double grid) {
    // The pixels of both tracks were made for the old ratio and grid, so none of them can be
    // reused.
    if (ratio != ratio_ || grid != grid_) Clear();
    ratio_ = ratio, grid_ = grid;
    Track& t = tracks_[std::size_t(i)];
    // With the same area and a picture already there, the pixels, held list and ring origin are
    // all kept as they are.
    if (t.pixels && t.area.left() == area.left() && t.area.top() == area.top() && t.area.width() == area.width() &&
        t.area.height() == area.height())
        return true;
    // Reset before allocating, so that any failure below leaves this track with no picture, no
    // area and nothing held.
    t = Track();
    if (!(grid > 0) || Empty(area)) return false;
    try {
        // Whole steps of the grid, so that the ring wraps on whole device pixels.
        const int w = int(std::ceil(area.width() / grid) * grid), h = int(std::ceil(area.height() / grid) * grid);
        t.pixels = host::Picture::NewAlpha(w, h, ratio);
    } catch (const host::PictureError&) {
        t = Track();
        return false;
    } catch (const std::bad_alloc&) {
        t = Track();
        return false;
    }
    // The area is set only once a picture exists, so a nonempty area always comes with pixels, and
    // the ring origin starts at 0, 0.
    t.area = area;
    return true;
}

void UnderThumbs::Clear() {
    for (Track& t : tracks_) t = Track();
    ratio_ = grid_ = 0;
}

void UnderThumbs::Forget(const DoubleRect& area) {
    if (Empty(area)) return;
    // Whole device pixels: a pixel the change reaches into is not held.
    const DoubleRect gone = grid_ > 0 ? OnGrid(area, grid_, true) : area;
    for (Track& t : tracks_) {
        if (t.held.empty() || !gone.Intersects(t.area)) continue;
        // A result of more than kMostParts parts makes the track forget everything it holds, which
        // keeps later subtractions small.
        t.held = Vantry::RectsOutside(std::move(t.held), {gone.Clone()}, kMostParts + 1);
        if (t.held.size() > kMostParts) t.held.clear();
    }
}

void UnderThumbs::Shift(double dx, double dy) {
    if (dx == 0 && dy == 0) return;
    for (Track& t : tracks_) {
        if (t.held.empty()) continue;
        std::vector<DoubleRectPtr> moved;
        for (const DoubleRectPtr& h : t.held) {
            const DoubleRectPtr m =
                DoubleRect(h->left() + dx, h->top() + dy, h->width(), h->height()).Intersection(t.area);
            // The part that arrives from outside the track area was never copied, so the
            // intersection drops it, along with any part shifted wholly out.
            if (m && !Empty(*m)) moved.push_back(m);
        }
        t.held = std::move(moved);
        // The pixels stay where they are in the ring; the area starts
        // elsewhere in it.
        const double w = t.pixels->Width(), h = t.pixels->Height();
        // Held pixels are never reached here without a picture, because Held adds nothing to a
        // track without one. Example: w 100, ringX 0, dx 10 gives Wrap(-10, 100) = 90.
        t.ringX = Wrap(t.ringX - dx, w);
        t.ringY = Wrap(t.ringY - dy, h);
    }
}

std::vector<UnderThumbs::Piece> UnderThumbs::Pieces(int i, const DoubleRect& area) const {
    const Track& t = tracks_[std::size_t(i)];
    std::vector<Piece> pieces;
    if (!t.pixels || Empty(area)) return pieces;
    const double w = t.pixels->Width(), h = t.pixels->Height();
    // Picture x of view x: (x - area.left + ringX) mod w; it wraps where
    // that reaches w.
    const double x0 = Wrap(area.left() - t.area.left() + t.ringX, w);
    const double y0 = Wrap(area.top() - t.area.top() + t.ringY, h);
    // The span before the ring wraps. With w 100, x0 90 and a width of 30: the first column is 10
    // wide from picture x 90, and the second is 20 wide from x 0.
    const double firstW = std::min(area.width(), w - x0), firstH = std::min(area.height(), h - y0);
    for (int col = 0; col < 2; ++col)
        for (int row = 0; row < 2; ++row) {
            const double vx = col == 0 ? area.left() : area.left() + firstW;
            const double vy = row == 0 ? area.top() : area.top() + firstH;
            const double vw = col == 0 ? firstW : area.width() - firstW;
            const double vh = row == 0 ? firstH : area.height() - firstH;
            // On an axis that does not wrap, the second span is 0 and gets skipped, so a plain
            // area yields one piece.
            if (!(vw > 0) || !(vh > 0)) continue;
            pieces.push_back(Piece{DoubleRect(vx, vy, vw, vh), col == 0 ? x0 : 0, row == 0 ? y0 : 0});
        }
    return pieces;
}

void UnderThumbs::Held(int i, const DoubleRect& area) {
    Track& t = tracks_[std::size_t(i)];
    if (!t.pixels || Empty(area)) return;
    // Only the parts not already held are added, so the held rectangles stay disjoint before Join
    // merges them.
    for (DoubleRectPtr& part : Vantry::RectsOutside({area.Clone()}, t.held)) t.held.push_back(std::move(part));
    Join(t.held);
    if (t.held.size() > kMostParts) t.held.clear();
}

std::vector<UnderThumbs::Part> UnderThumbs::HeldWithin(const DoubleRect& area) const {
    std::vector<Part> parts;
    for (int i = 0; i < 2; ++i)
        for (const DoubleRectPtr& h : tracks_[std::size_t(i)].held) {
            const DoubleRectPtr p = h->Intersection(area);
            if (!p || Empty(*p)) continue;
            // The tracks meet in the corner: what one holds there is not
            // put back twice.
            std::vector<DoubleRectPtr> rest{p};
            // Each earlier part is subtracted from this one, so in the corner where the tracks
            // overlap, track 0 is the one put back.
            for (const Part& q : parts) rest = Vantry::RectsOutside(std::move(rest), {q.area.Clone()});
            for (const DoubleRectPtr& r : rest) parts.push_back(Part{i, *r});
        }
    return parts;
}

std::vector<UnderThumbs::Part> UnderThumbs::Split(const std::vector<DoubleRect>& areas,
                                                  const std::vector<DoubleRect>& done) const {
    std::vector<DoubleRectPtr> pieces, doneHoles;
    for (const DoubleRect& d : done) doneHoles.push_back(d.Clone());
    for (const DoubleRect& a : areas)
        for (DoubleRectPtr& p : Vantry::RectsOutside({a.Clone()}, doneHoles)) pieces.push_back(std::move(p));
    std::vector<Part> back;
    std::vector<DoubleRect> drawn;
    for (const DoubleRectPtr& piece : pieces) {
        const DoubleRect& a = *piece;
        // Put back whole from one track where it holds all of it.
        const int whole = [&] {
            for (int i = 0; i < 2; ++i)
                if (!tracks_[std::size_t(i)].held.empty() &&
                    Vantry::RectsOutside({piece}, tracks_[std::size_t(i)].held).empty())
                    return i;
            return -1;
        }();
        if (whole >= 0) {
            back.push_back(Part{whole, a});
            continue;
        }
        const std::vector<Part> held = HeldWithin(a);
        std::vector<DoubleRectPtr> holes;
        for (const Part& h : held) holes.push_back(h.area.Clone());
        const std::vector<DoubleRectPtr> rest =
            holes.empty() ? std::vector<DoubleRectPtr>{} : Vantry::RectsOutside({a.Clone()}, holes);
        // The host draws the whole piece when no track holds any of it, or when its remainder
        // would take more than one rectangle. An empty remainder means the tracks together hold
        // all of it.
        if (holes.empty() || rest.size() > 1) {
            drawn.push_back(a);
            continue;
        }
        back.insert(back.end(), held.begin(), held.end());
        for (const DoubleRectPtr& r : rest) drawn.push_back(*r);
    }
    Join(drawn);
    std::vector<Part> parts;
    for (const DoubleRect& d : drawn) parts.push_back(Part{-1, d});
    // The host's parts (track -1) come first in the result, followed by the parts put back from
    // the tracks.
    parts.insert(parts.end(), back.begin(), back.end());
    return parts;
}

DoubleRect UnderThumbs::Copyable(int i, const DoubleRect& area) const {
    const Track& t = tracks_[std::size_t(i)];
    // An empty rectangle stands for nothing to copy. Rounding inwards keeps a copy to whole device
    // pixels that lie inside both the paint and the track.
    if (!t.pixels || !(grid_ > 0)) return DoubleRect(0, 0, 0, 0);
    const DoubleRectPtr p = area.Intersection(t.area);
    if (!p || Empty(*p)) return DoubleRect(0, 0, 0, 0);
    return OnGrid(*p, grid_, false);
}

}  // namespace driftpane
