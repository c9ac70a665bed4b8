#pragma once
#include "driftpane/driftpane_export.h"
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "geometry/doublerect.h"

namespace driftpane {

// A list of invalid regions (rectangles that must be drawn again), kept as
// a small value of its own. Each list merges what is added in one of a few
// ways, and never holds more than Cap() rectangles: an addition beyond that
// collapses the whole list into its bounding box, so that recording stays
// cheap however much is recorded before a flush.
//
// The rectangles are reference objects (DoubleRectPtr): the list keeps the
// ones it is given or builds, and hands them out as they are.
class DRIFTPANE_EXPORT RegionList {
public:
    // How the list merges a rectangle added to it.
    enum class Merge {
        // Kept as given, in order; never merged.
        None,
        // An overlapping entry is absorbed into the new rectangle.
        Overlapping,
        // Like Overlapping, but an entry that already contains the new
        // rectangle stays as it is (the new one is added as well).
        OverlappingUnlessContained,
        // Like Overlapping, and rectangles of zero size inside another (or
        // containing one) merge too; rectangles that only touch stay apart,
        // and so do overlapping ones whose bounding box would be more than
        // kMostWaste times their areas (two strips along two edges of a view:
        // their overlap is painted twice rather than the whole view once).
        OverlappingOrNested,
    };
    static constexpr std::size_t kDefaultCap = 64;  // rectangles, default 64
    static constexpr double kMostWaste = 2;          // bounding box / summed areas that still merges, default 2
    // Whether the bounding box of a and b is at most kMostWaste times their areas.
    static bool CompactUnion(const Vantry::DoubleRect& a, const Vantry::DoubleRect& b);
    // Joins rectangles whose union is compact (CompactUnion), each into the
    // first it joins, in order; rectangles of zero size stay as they are.
    static std::vector<Vantry::DoubleRectPtr> JoinCompact(const std::vector<Vantry::DoubleRectPtr>& parts);

    using Rect = Vantry::DoubleRectPtr;                        // an entry
    using const_iterator = std::vector<Rect>::const_iterator;  // over the entries

    RegionList() = default;
    // An empty list that merges in `merge`'s way and holds at most `cap` rectangles (at least 1).
    explicit RegionList(Merge merge, std::size_t cap = kDefaultCap) : mMerge(merge), mCap(cap < 1 ? 1 : cap) {}
    // The entries as given, unmerged (tests and code that builds a list by hand).
    RegionList& operator=(std::initializer_list<Rect> entries);

    // ---- The list's operations ----

    // Merges r in the list's way and appends the result; returns the entry
    // appended (the bounding box of everything when the cap was reached).
    // A null rectangle throws host::NilObjectException and changes nothing.
    Rect Add(const Rect& r);
    // Appends r after its pieces outside `visible`: r split by visibility,
    // its visible part first, then the pieces outside it (RectSubtract's
    // order). Merging is left to the caller (r has been merged by Add).
    void SplitLast(const Vantry::DoubleRect& visible);
    // Removes and returns the parts of the entries that lie in `visible`
    // (one per entry that overlaps it, in list order). What lies outside
    // stays listed, split into at most 4 bands per entry (above, below and
    // beside `visible`), with bands that make up a rectangle together joined;
    // an entry of zero size inside `visible` is taken whole.
    std::vector<Rect> TakeVisible(const Vantry::DoubleRect& visible);
    // Removes and returns every entry, in list order.
    std::vector<Rect> TakeAll();
    bool Empty() const { return mList.empty(); }
    // Removes one entry (by identity); false when it is not listed.
    bool Remove(const Rect& r);
    bool Contains(const Rect& r) const;
    // Removes the entries that `area` contains; returns how many.
    std::size_t RemoveWithin(const Vantry::DoubleRect& area);

    Merge merging() const { return mMerge; }  // how additions merge; default Overlapping
    std::size_t Cap() const { return mCap; }   // most rectangles kept; default kDefaultCap

    // ---- Read access and plain edits, as for a vector of rectangles ----
    // The entries as a vector's would be read and cleared.
    std::size_t size() const { return mList.size(); }
    bool empty() const { return mList.empty(); }
    void clear() { mList.clear(); }
    const Rect& operator[](std::size_t i) const { return mList[i]; }
    Rect& operator[](std::size_t i) { return mList[i]; }
    const Rect& back() const { return mList.back(); }
    const_iterator begin() const { return mList.begin(); }
    const_iterator end() const { return mList.end(); }
    // Appends as it is, without merging (the cap still holds).
    void push_back(const Rect& r);
    operator const std::vector<Rect>&() const { return mList; }
    const std::vector<Rect>& entries() const { return mList; }
    // Count of rectangles added (Add, push_back, assignment) since the list
    // was made: a caller that notes it can tell whether anything was
    // recorded since, without comparing entries. 0 at creation.
    std::size_t Additions() const { return mAdditions; }

private:
    void Collapse();

    std::vector<Rect> mList;                         // the entries, oldest first; empty at creation
    Merge mMerge = Merge::Overlapping;               // how additions merge; default Overlapping
    std::size_t mCap = kDefaultCap;                  // most entries kept, rectangles; default 64
    std::size_t mAdditions = 0;                      // rectangles added since creation; 0 at creation
};

}  // namespace driftpane
