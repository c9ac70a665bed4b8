#pragma once
// What lies under the scroll bars' thumbs on screen. Where the host draws
// the content at every paint, a thumb that a shift of the screen carried
// away would have the host draw the content under it again at every step.
// Instead, each paint copies what it drew along the thumbs' tracks (before
// the thumbs go on top) into a picture of each track; a shift of the screen
// moves those pixels along, a change of what the screen shows forgets them
// there, and a thumb's old place is put back from them. A track's picture
// is a ring: a shift moves where the track starts in it, not its pixels.
// Internal to the library.
#include <array>
#include <cstddef>
#include <vector>

#include "driftpane/driftpane_export.h"
#include "geometry/doublerect.h"
#include "host/picture.h"

namespace driftpane {

class DRIFTPANE_EXPORT UnderThumbs {
public:
    // One scroll bar's track: the strip of the view the thumb moves along.
    struct Track {
        Vantry::DoubleRect area;  // view px, edges on the grid; empty when none is kept; default empty
        host::PicturePtr pixels;  // the area's pixels as last painted, a ring (see Pieces); none by default
        // Where `pixels` hold what the screen shows without the thumbs, view
        // px, disjoint, on the grid. Empty by default.
        std::vector<Vantry::DoubleRectPtr> held;
        double ringX = 0, ringY = 0;  // where the area's top-left corner lies in `pixels`, logical px; default 0, 0
    };
    // A part of the view and where it lies in a track's picture.
    struct Piece {
        Vantry::DoubleRect view;  // view px
        double x, y;              // its top-left corner in the picture, logical px
    };
    static constexpr std::size_t kMostParts = 64;  // held parts a track keeps before it forgets them all; default 64

    // The tracks of the horizontal (0) and the vertical (1) bar.
    const Track& At(int i) const { return tracks_[std::size_t(i)]; }
    // Logical px that are whole device px too (see MotionGrid); 0 when none
    // is kept. Every area kept lies on it.
    double Grid() const { return grid_; }

    // Keeps `area` (view px) for bar i at `ratio` device px a logical px on
    // `grid`: a track of another place, size or ratio starts empty. False
    // when no picture can be had (nothing is kept then).
    bool Keep(int i, const Vantry::DoubleRect& area, double ratio, double grid);
    // Keeps nothing any more.
    void Clear();
    // What the screen shows changes in `area` (view px): nothing there is
    // held any more.
    void Forget(const Vantry::DoubleRect& area);
    // The platform moved the screen's pixels by (dx, dy) logical px, whole
    // device px: the held pixels move along; what came from outside a
    // track is not held.
    void Shift(double dx, double dy);
    // `area` (view px) on the grid has just been copied into track i's
    // pixels: it is held.
    void Held(int i, const Vantry::DoubleRect& area);
    // The parts of `area` (view px) that a track holds, each with its track.
    struct Part {
        int track;
        Vantry::DoubleRect area;
    };
    std::vector<Part> HeldWithin(const Vantry::DoubleRect& area) const;
    // The areas of a paint, less what it has `drawn` already, with the parts
    // the tracks hold taken out, to be put back from them (track 0 or 1),
    // where that leaves the rest of an area one rectangle (the host is not
    // asked more often); that rest (track -1) is joined where rectangles of
    // the same span meet.
    std::vector<Part> Split(const std::vector<Vantry::DoubleRect>& areas,
                            const std::vector<Vantry::DoubleRect>& drawn) const;
    // `area` (view px, within track i) in the pieces that lie apart in the
    // track's picture (at most four: the ring wraps once each way).
    std::vector<Piece> Pieces(int i, const Vantry::DoubleRect& area) const;
    // `r` with its edges moved to multiples of `grid`, outwards or inwards.
    static Vantry::DoubleRect OnGrid(const Vantry::DoubleRect& r, double grid, bool outwards);
    // `area` cut to track i and rounded inwards to the grid: what a paint of
    // `area` can copy there; empty when nothing.
    Vantry::DoubleRect Copyable(int i, const Vantry::DoubleRect& area) const;

private:
    std::array<Track, 2> tracks_;
    double ratio_ = 0;
    double grid_ = 0;
};

}  // namespace driftpane
