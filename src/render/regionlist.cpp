// Lists of invalid regions: merging on addition, a cap that collapses the
// list into its bounding box, and taking out what is visible.
#include "render/regionlist.h"

#include <algorithm>

#include "host/errors.h"

using Vantry::DoubleRect;

namespace driftpane {

RegionList& RegionList::operator=(std::initializer_list<Rect> entries) {
    mList.assign(entries.begin(), entries.end());
    mAdditions += entries.size();
    if (mList.size() > mCap) Collapse();
    return *this;
}

bool RegionList::CompactUnion(const DoubleRect& a, const DoubleRect& b) {
    const DoubleRect box(std::min(a.left(), b.left()), std::min(a.top(), b.top()),
                         std::max(a.right(), b.right()) - std::min(a.left(), b.left()),
                         std::max(a.bottom(), b.bottom()) - std::min(a.top(), b.top()));
    return box.width() * box.height() <= kMostWaste * (a.width() * a.height() + b.width() * b.height());
}

std::vector<Vantry::DoubleRectPtr> RegionList::JoinCompact(const std::vector<Vantry::DoubleRectPtr>& parts) {
    std::vector<Vantry::DoubleRectPtr> joined;
    auto sized = [](const DoubleRect& r) { return r.width() > 0 && r.height() > 0; };
    for (const Vantry::DoubleRectPtr& e : parts) {
        auto into = std::find_if(joined.begin(), joined.end(), [&](const Vantry::DoubleRectPtr& p) {
            return sized(*p) && sized(*e) && CompactUnion(*p, *e);
        });
        if (into != joined.end())
            *into = (*into)->Union(*e);
        else
            joined.push_back(e);
    }
    return joined;
}

RegionList::Rect RegionList::Add(const Rect& given) {
    host::Deref(given, "region");
    Rect r = given;
    if (mMerge != Merge::None) {
        for (auto it = mList.begin(); it != mList.end();) {
            const DoubleRect& e = **it;
            bool merge = false;
            switch (mMerge) {
                case Merge::Overlapping: merge = e.Intersects(*r); break;
                case Merge::OverlappingUnlessContained: merge = !e.Contains(*r) && e.Intersects(*r); break;
                case Merge::OverlappingOrNested:
                    merge = e.Contains(*r) || r->Contains(e) || (e.Intersects(*r) && CompactUnion(e, *r));
                    break;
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
    push_back(r);
    return mList.back();
}

void RegionList::push_back(const Rect& r) {
    mList.push_back(r);
    ++mAdditions;
    if (mList.size() > mCap) Collapse();
}

void RegionList::SplitLast(const DoubleRect& visible) {
    if (mList.empty()) return;
    const Rect r = mList.back();
    if (!visible.Intersects(*r)) return;
    std::vector<Rect> hidden = Vantry::RectSubtract(std::make_shared<DoubleRect>(visible), r);
    mList.back() = visible.Intersection(*r);
    mList.insert(mList.end(), hidden.begin(), hidden.end());
    if (mList.size() > mCap) Collapse();
}

namespace {

// e minus v (which overlaps it) as at most four bands: above and below v at
// e's full width, and beside v in v's rows. Bands, unlike grid cells, join
// up again as a view moves along (see joinNeighbours).
std::vector<RegionList::Rect> subtractInBands(const DoubleRect& e, const DoubleRect& v) {
    std::vector<RegionList::Rect> out;
    const double top = std::max(e.top(), v.top()), bottom = std::min(e.bottom(), v.bottom());
    if (v.top() > e.top()) out.push_back(DoubleRect::New(e.left(), e.top(), e.width(), v.top() - e.top()));
    if (v.bottom() < e.bottom())
        out.push_back(DoubleRect::New(e.left(), v.bottom(), e.width(), e.bottom() - v.bottom()));
    if (v.left() > e.left()) out.push_back(DoubleRect::New(e.left(), top, v.left() - e.left(), bottom - top));
    if (v.right() < e.right()) out.push_back(DoubleRect::New(v.right(), top, e.right() - v.right(), bottom - top));
    return out;
}

// Whether two rectangles make up a rectangle together (same span, touching).
bool joinable(const DoubleRect& a, const DoubleRect& b) {
    const bool rows =
        a.top() == b.top() && a.bottom() == b.bottom() && (a.right() == b.left() || b.right() == a.left());
    const bool columns =
        a.left() == b.left() && a.right() == b.right() && (a.bottom() == b.top() || b.bottom() == a.top());
    return rows || columns;
}

// Joins each of the new pieces with an entry wherever the two make up a
// rectangle, and the result on in turn: the pieces left beside a view that
// moves along one axis stay a few bands. Entries keep their places.
void joinPieces(std::vector<RegionList::Rect>& list, const std::vector<RegionList::Rect>& pieces) {
    for (const RegionList::Rect& piece : pieces) {
        auto at = std::find(list.begin(), list.end(), piece);
        if (at == list.end()) continue;
        std::size_t i = std::size_t(at - list.begin());
        for (bool joined = true; joined;) {
            joined = false;
            for (std::size_t j = 0; j < list.size(); ++j) {
                if (j == i || !joinable(*list[i], *list[j])) continue;
                const std::size_t keep = std::min(i, j), drop = std::max(i, j);
                list[keep] = list[i]->Union(*list[j]);
                list.erase(list.begin() + std::ptrdiff_t(drop));
                i = keep;
                joined = true;
                break;
            }
        }
    }
}

}  // namespace

std::vector<RegionList::Rect> RegionList::TakeVisible(const DoubleRect& visible) {
    std::vector<Rect> taken;
    // Entries apart from `visible` stay as they are: most of a long list,
    // once a glide has left pieces behind, is checked without a copy.
    auto reached = [&visible](const Rect& e) { return visible.Contains(*e) || visible.Intersects(*e); };
    if (std::none_of(mList.begin(), mList.end(), reached)) return taken;
    std::vector<Rect> kept;
    std::vector<Rect> pieces;
    for (const Rect& e : mList) {
        if (!reached(e)) {
            // Apart from the view, or only touching it (an entry that only
            // touches the view waits as a whole).
            kept.push_back(e);
        } else if (visible.Contains(*e)) {
            taken.push_back(e);
        } else {
            taken.push_back(visible.Intersection(*e));
            for (Rect& piece : subtractInBands(*e, visible)) {
                pieces.push_back(piece);
                kept.push_back(std::move(piece));
            }
        }
    }
    joinPieces(kept, pieces);
    mList.swap(kept);
    if (mList.size() > mCap) Collapse();
    return taken;
}

std::vector<RegionList::Rect> RegionList::TakeAll() {
    std::vector<Rect> taken;
    taken.swap(mList);
    return taken;
}

bool RegionList::Remove(const Rect& r) {
    auto pos = std::find(mList.begin(), mList.end(), r);
    if (pos == mList.end()) return false;
    mList.erase(pos);
    return true;
}

std::size_t RegionList::RemoveWithin(const DoubleRect& area) {
    const std::size_t before = mList.size();
    std::erase_if(mList, [&area](const Rect& e) { return area.Contains(*e); });
    return before - mList.size();
}

bool RegionList::Contains(const Rect& r) const { return std::find(mList.begin(), mList.end(), r) != mList.end(); }

// One entry, the bounding box of them all: more is drawn again than needed,
// but recording and flushing stay bounded.
void RegionList::Collapse() {
    if (mList.empty()) return;
    Rect box = mList.front()->Clone();
    for (const Rect& e : mList) box = box->Union(*e);
    mList.assign(1, box);
}

}  // namespace driftpane
