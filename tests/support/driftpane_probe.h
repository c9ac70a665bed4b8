#pragma once
// Opens the control's internal state to tests.
#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "input/pointerstate.h"
#include "input/touchstate.h"
#include "input/trackpadstate.h"
#include "render/drawahead.h"
#include "render/layerbuffers.h"
#include "render/refreshscheduler.h"
#include "render/screenrecord.h"
#include "render/zoombuild.h"
#include "scroller/scroller.h"

namespace testsupport {

class DriftpaneProbe : public Driftpane {
public:
    using Driftpane::BlackenMask;
    using Driftpane::CheckEdgeScroll;
    using Driftpane::ClipGraphics;
    using Driftpane::ClipImage;
    using Driftpane::DoMoveBounds;
    using Driftpane::doEdgeScroll;
    using Driftpane::DragScrollTimerRun;
    using Driftpane::DrawScaledImage;
    using Driftpane::GetMinMultiple;
    using Driftpane::HideScrollers;
    using Driftpane::invalidateArea;
    using Driftpane::invalidateDrag;
    using Driftpane::invalidateScrolling;
    using Driftpane::invalidateStatic;
    using Driftpane::LastBounds;
    using Driftpane::MinMultiple;
    using Driftpane::mZoom;
    using Driftpane::RectDivide;
    using Driftpane::RectSubtract;
    using Driftpane::RedrawDragLayer;
    using Driftpane::RedrawScollingLayer;
    using Driftpane::RefreshTimerRun;
    using Driftpane::ScrollH;
    using Driftpane::Scroll;
    // The scroll model's state under the names the control's fields had.
    double& XOffset{Scroll->MotionX.offset};
    double& YOffset{Scroll->MotionY.offset};
    double& XVelocity{Scroll->MotionX.velocity};
    double& YVelocity{Scroll->MotionY.velocity};
    driftpane::KineticMotion::Phase& MoverStateX{Scroll->MotionX.phase};
    driftpane::KineticMotion::Phase& MoverStateY{Scroll->MotionY.phase};
    bool& NotifiedScrollPastX{Scroll->MotionX.notified};
    bool& NotifiedScrollPastY{Scroll->MotionY.notified};
    std::unique_ptr<host::Timer>& MoverTimerX{Scroll->MoverTimerX};
    // The state of the control's units under the names the control's fields had.
    host::PicturePtr& BufferImage{Buffers->BufferImage};
    DoubleRectPtr& RelativeArea{Buffers->RelativeArea};
    host::PicturePtr& RenderDrag{Buffers->RenderDrag};
    host::PicturePtr& RenderImageScaled{Buffers->RenderImageScaled};
    host::PicturePtr& RenderImage{Buffers->RenderImage};
    std::array<Int32, 256>& TransBlack{Buffers->TransBlack};
    std::array<Int32, 256>& TransWhite{Buffers->TransWhite};
    host::Graphics*& ViewBufferGraphics{Buffers->ViewBufferGraphics};
    host::PicturePtr& ZoomBuffer{Buffers->ZoomBuffer};
    host::PicturePtr& renderDragScaled{Buffers->renderDragScaled};
    std::deque<DoubleRectPtr>& DeferredRegionsScrolling{Build->DeferredRegionsScrolling};
    bool& DirectUntilBuilt{Build->DirectUntilBuilt};
    double& DirectViewMs{Build->DirectViewMs};
    driftpane::RegionList& OverviewPending{Build->OverviewPending};
    double& OverviewScale{Build->OverviewScale};
    host::PicturePtr& Overview{Build->Overview};
    double& PreviewMs{Build->PreviewMs};
    bool& ZoomPreview{Build->ZoomPreview};
    bool& ZoomSettling{Build->ZoomSettling};
    Int32& ScreenShifts{OnScreen->ScreenShifts};
    driftpane::ScreenLayout& Screen{OnScreen->Screen};
    Int32& DragOverLayer{Pointer->DragOverLayer};
    std::unique_ptr<host::Timer>& DragScrollTimer{Pointer->DragScrollTimer};
    Int32& LastX{Pointer->LastX};
    Int32& LastY{Pointer->LastY};
    bool& MouseDownOverlay{Pointer->MouseDownOverlay};
    bool& MouseInScrollerH{Pointer->MouseInScrollerH};
    bool& MouseInScrollerV{Pointer->MouseInScrollerV};
    bool& ScrollOnEdgeDrag{Pointer->ScrollOnEdgeDrag};
    Int32& lastmx{Pointer->lastmx};
    Int32& lastmy{Pointer->lastmy};
    driftpane::RegionList& InvalidRegionsDrag{Regions->InvalidRegionsDrag};
    driftpane::RegionList& InvalidRegionsScrolling{Regions->InvalidRegionsScrolling};
    driftpane::RegionList& InvalidRegionsStatic{Regions->InvalidRegionsStatic};
    driftpane::RegionList& InvalidRegions{Regions->InvalidRegions};
    std::unique_ptr<host::Timer>& RefreshTimer{Regions->RefreshTimer};
    std::unique_ptr<host::Timer>& DrawAheadTimer{Ahead->Timer};
    bool& StandInShown{Ahead->StandInShown};
    driftpane::RegionList& Owed{Ahead->Owed};
    // Whether the workers have nothing queued or running.
    bool WorkersIdle() const { return !Ahead->Pool || Ahead->Pool->Busy() == 0; }
    std::size_t JobsOut() const { return Ahead->Jobs.size(); }
    const driftpane::FrameBudget& Budget{Ahead->Budget};
    // Places the content at (left, top), width x height view px, as the
    // scroll bounds, without anything that follows from moving it.
    void PlaceContent(double left, double top, double width, double height) {
        Vantry::DoubleRect r(left, top, width, height);
        Scroll->SetBounds(r, Width(), Height());
    }
    using Driftpane::ScrollV;
    using Driftpane::SetInterpolationQuality;
    using Driftpane::WhitenMask;
    using Driftpane::ZoomDragging;
    using Driftpane::ZoomDrawing;
    using Driftpane::ZoomRect;

    // Whether a host paint event draws into the overview of the layer (not
    // into a layer buffer or the screen).
    bool Overviewing(const host::Graphics& g) const { return Overview && &g == &Overview->Graphics(); }


    // Every platform repaint request, in order.
    std::vector<host::Rect> platformInvalidations;
    void PlatformInvalidate(Int32 x, Int32 y, Int32 width, Int32 height, bool erase) override {
        platformInvalidations.emplace_back(x, y, width, height);
        if (screenShifts) platformOps.push_back({false, host::Rect(x, y, width, height), 0, 0});
        Driftpane::PlatformInvalidate(x, y, width, height, erase);
    }

    // A platform that shifts its pixels, as a shown window does: repaints
    // and shifts are recorded in order for the test to carry out.
    struct PlatformOp {
        bool shift = false;  // a shift by (dx, dy), else a repaint of area
        host::Rect area;
        Int32 dx = 0, dy = 0;
    };
    bool screenShifts = false;  // PlatformScroll succeeds; default false (no shown window)
    std::vector<PlatformOp> platformOps;
    bool PlatformScroll(Int32 dx, Int32 dy) override {
        if (!screenShifts) return Driftpane::PlatformScroll(dx, dy);
        platformOps.push_back({true, host::Rect(), dx, dy});
        return true;
    }
};

// Opens the scroller's internal state to tests.
class ScrollerProbe : public Scroller {
public:
    using Scroller::Scroller;
    using Scroller::AnimateVisible;
    using Scroller::AvailableRange;
    using Scroller::MouseDownx;
    using Scroller::MouseDownY;
    using Scroller::mMaximum;
    using Scroller::mVisible;
    using Scroller::Parent;
    using Scroller::Rendering;
    using Scroller::Scrollength;
    using Scroller::setVisible;
    using Scroller::TempCursor;
    using Scroller::Visible;
};

}  // namespace testsupport
