// Lists of invalid regions: merging on addition, a cap that collapses the
// list into its bounding box, and taking out what is visible.
#include "driftpane/regionlist.h"

#include <algorithm>

#include "host/errors.h"

using Vantry::DoubleRect;

namespace driftpane {

RegionList& RegionList::operator=(std::initializer_list<Rect> entries) {
    mList.assign(entries.begin(), entries.end());
    if (mList.size() > mCap) Collapse();
    return *this;
}

RegionList::Rect RegionList::Add(const Rect& given) {
    host::Deref(given, "region");
    Rect r = given;
    // Each entry that the merge mode matches against the rectangle grown so far is removed and
    // folded into it, so the pushed rectangle covers all of them; with Merge::None the rectangle
    // is simply appended.
    if (mMerge != Merge::None) {
        for (auto it = mList.begin(); it != mList.end();) {
            const DoubleRect& e = **it;
            bool merge = false;
            switch (mMerge) {
                case Merge::Overlapping: merge = e.Intersects(*r); break;
                case Merge::OverlappingUnlessContained: merge = !e.Contains(*r) && e.Intersects(*r); break;
                case Merge::OverlappingOrNested: merge = e.Intersects(*r) || e.Contains(*r) || r->Contains(e); break;
                case Merge::None: break;
            }
            if (merge) {
                r = e.Union(*r);
                it = mList.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The entry returned is the stored one, which is the bounding box whenever this push went over
    // the cap.
    push_back(r);
    return mList.back();
}

void RegionList::push_back(const Rect& r) {
    mList.push_back(r);
    if (mList.size() > mCap) Collapse();
}

// The last entry becomes its visible part, and its pieces outside visible are appended after it;
// an empty list, or a last entry that visible does not overlap, is left alone.
void RegionList::SplitLast(const DoubleRect& visible) {
    if (mList.empty()) return;
    const Rect r = mList.back();
    if (!visible.Intersects(*r)) return;
    std::vector<Rect> hidden = Vantry::RectSubtract(std::make_shared<DoubleRect>(visible), r);
    mList.back() = visible.Intersection(*r);
    mList.insert(mList.end(), hidden.begin(), hidden.end());
    if (mList.size() > mCap) Collapse();
}

// Entries wholly inside visible are handed out as the same objects. A partly visible entry is
// split: its visible part is taken and up to eight hidden pieces are kept, so the list can grow
// and is capped again.
std::vector<RegionList::Rect> RegionList::TakeVisible(const DoubleRect& visible) {
    std::vector<Rect> taken;
    std::vector<Rect> kept;
    const Rect v = std::make_shared<DoubleRect>(visible);
    for (const Rect& e : mList) {
        if (visible.Contains(*e)) {
            taken.push_back(e);
        } else if (visible.Intersects(*e)) {
            taken.push_back(visible.Intersection(*e));
            for (Rect& piece : Vantry::RectSubtract(v, e)) kept.push_back(std::move(piece));
        } else {
            kept.push_back(e);
        }
    }
    mList.swap(kept);
    if (mList.size() > mCap) Collapse();
    return taken;
}

std::vector<RegionList::Rect> RegionList::TakeAll() {
    std::vector<Rect> taken;
    taken.swap(mList);
    return taken;
}

// Entries are shared pointers, so Remove and Contains match the same object, not an equal
// rectangle.
bool RegionList::Remove(const Rect& r) {
    auto pos = std::find(mList.begin(), mList.end(), r);
    if (pos == mList.end()) return false;
    mList.erase(pos);
    return true;
}

bool RegionList::Contains(const Rect& r) const { return std::find(mList.begin(), mList.end(), r) != mList.end(); }

// One entry, the bounding box of them all: more is drawn again than needed,
// but recording and flushing stay bounded.
void RegionList::Collapse() {
    if (mList.empty()) return;
    // The box starts from a clone of the front, so no stored entry is changed; each Union makes a
    // new rectangle.
    Rect box = mList.front()->Clone();
    for (const Rect& e : mList) box = box->Union(*e);
    mList.assign(1, box);
}

}  // namespace driftpane
