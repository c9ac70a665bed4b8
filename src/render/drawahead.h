#pragma once
// What the buffers do not hold yet, in the order it is drawn, and how much
// host drawing a frame may take. Internal to the library.
//
// While the content moves, a frame does not wait for the host: the content
// it would wait for is shown from a stand-in (the overview, enlarged) and
// drawn sharp in the time the frame budget leaves, nearest first, in tiles;
// the tiles the motion is about to uncover are drawn ahead of it. Once the
// content rests, whatever is left in view is drawn at once.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driftpane/driftpane_export.h"
#include "geometry/doublerect.h"
#include "host/picture.h"
#include "host/timer.h"
#include "render/regionlist.h"
#include "render/workerpool.h"

namespace driftpane {

// Where a tile of waiting content lies, most urgent first.
enum class TilePriority : std::uint8_t {
    Visible,     // in view: a stand-in shows until it is drawn
    Soon,        // ahead of the view in the direction of motion: drawn ahead
    Eventually,  // anywhere else: drawn when it comes into view
};

struct PendingTile {
    Vantry::DoubleRect area;  // the tile, clipped to the layer, content px
    TilePriority priority = TilePriority::Eventually;
    double distance = 0;  // from the view (Visible: from the view's centre), content px; default 0
};

// The tiles (`tile` content px a side, on a grid from the layer's origin)
// that hold waiting content (an entry of `pending`) within `view` or within
// `ahead` of it: the view moved by (aheadX, aheadY), content px, the way the
// content is going (0 on an axis that rests). Ranked: in view first, nearest
// the view's centre first; then ahead of the view, nearest first. Nothing
// beyond the layer (`layerWidth` x `layerHeight`).
DRIFTPANE_EXPORT std::vector<PendingTile> RankTiles(const RegionList& pending, const Vantry::DoubleRect& view,
                                                    double aheadX, double aheadY, double layerWidth, double layerHeight,
                                                    double tile);

// The host drawing one frame may do on the user-interface thread while the
// content moves. A draw is started only when the host's usual cost for one
// (learned from the draws it did) still fits into what the frame has left;
// the first draw of a frame whose budget is untouched always fits unless
// the host is known to take longer than the whole budget.
class DRIFTPANE_EXPORT FrameBudget {
public:
    static constexpr double kBudgetMs = 3;  // host drawing per frame while moving, ms (a fifth of 16 ms); default 3

    // A frame begins (the content moves, the platform paints): the budget
    // is whole again.
    void StartFrame() { spentMs_ = 0; }
    // Whether one more host draw fits into this frame.
    bool Fits() const { return spentMs_ + callMs_ <= kBudgetMs; }
    // A host draw took `ms`: it counts against the frame, and teaches the
    // usual cost (a moving average).
    void Spent(double ms);
    double CallMs() const { return callMs_; }    // the host's usual cost of one draw, ms; 0 until one was timed
    double SpentMs() const { return spentMs_; }  // host drawing in this frame so far, ms; 0 at a frame's start

    // Draws of the whole view where the host draws every paint (a zoom
    // step, a jump) cost more than the strips and tiles the usual cost is
    // learned from: they have a usual cost of their own, learned from every
    // such draw, at rest too, so that the first one of a motion is judged
    // by it.
    bool ViewFits() const { return spentMs_ + viewMs_ <= kBudgetMs; }
    // A draw of the whole view took `ms`; it counts against the frame when
    // `moving`.
    void ViewDrawn(double ms, bool moving);
    double ViewMs() const { return viewMs_; }  // the usual cost of a draw of the whole view, ms; 0 until one was timed

private:
    double callMs_ = 0;
    double spentMs_ = 0;
    double viewMs_ = 0;
};

// A piece of the scrolling layer drawn on a worker, into a picture of its
// own, for the layer buffer it was asked for.
struct TileJob {
    Vantry::DoubleRect area;                   // content px, on whole pixels
    std::vector<Vantry::DoubleRectPtr> parts;  // the waiting parts it draws (listed again if it is dropped)
    std::weak_ptr<host::Picture> target;       // the layer buffer it is for; a new buffer drops it
    host::PicturePtr picture;                  // the area drawn, at the buffer's ratio; none until drawn
    bool stale = false;                        // the content changed under it meanwhile; default false
    bool threw = false;                        // the host's handler threw; default false
    std::string error;                         // what it threw
};

struct DrawAhead {
    static constexpr double kTile = 256;        // tile side, content px; default 256
    static constexpr double kRestMs = 50;       // no move for this long: the content rests, ms; default 50
    static constexpr std::int32_t kTickMs = 4;  // between draws ahead while moving, ms; default 4
    static constexpr std::int32_t kEndMs = 16;  // from a glide's last step to drawing what is left, ms; default 16

    FrameBudget Budget;
    // Draws tiles between frames while the content moves, and what is left
    // in view once it rests; made by the control.
    std::unique_ptr<host::Timer> Timer;
    bool Zooming = false;  // the last motion was a zoom change (its view is set up by the zoom build); default false
    bool Ending = false;         // a glide has just ended: the timer's next run finishes its work; default false
    double LastMoveMs = -1e300;  // when the content last moved or zoomed (host::MonotonicMs); long ago by default
    static constexpr double kPanSteps = 8;  // moves that are not a glide: drawn ahead by 8 of the last step; default 8
    double DirectionX = 0;                  // the view's last move when it was not a glide, content px; default 0
    double DirectionY = 0;
    double LastLeft = 0;  // the scroll bounds' corner at the last move, view px; default 0
    double LastTop = 0;
    double LastZoom = 0;  // the zoom at the last move; default 0
    // A frame showed content from a stand-in: it is drawn sharp later.
    // Default false.
    bool StandInShown = false;
    // Where the host draws the content at every paint: the areas a frame
    // showed from the overview instead (content px), repainted once the
    // content rests. Empty by default.
    RegionList Owed{RegionList::Merge::Overlapping};

    // Drawing on workers (PaintOnWorkers): the pool, made when first needed
    // (WorkerPool::DefaultThreads threads), and the jobs not collected yet,
    // by id.
    static constexpr std::size_t kAheadJobsPerThread = 2;  // jobs ahead of the view in flight per thread; default 2
    std::unique_ptr<WorkerPool> Pool;
    std::map<std::uint64_t, std::shared_ptr<TileJob>> Jobs;
    std::uint64_t NextJob = 1;
};

}  // namespace driftpane
