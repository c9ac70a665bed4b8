#pragma once
// Opens the control's internal state to tests.
#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "scroller/scroller.h"

namespace testsupport {

class DriftpaneProbe : public Driftpane {
public:
    using Driftpane::BlackenMask;
    using Driftpane::BufferImage;
    using Driftpane::CheckEdgeScroll;
    using Driftpane::ClipGraphics;
    using Driftpane::ClipImage;
    using Driftpane::DeferredRegionsScrolling;
    using Driftpane::DoMoveBounds;
    using Driftpane::doEdgeScroll;
    using Driftpane::DragOverLayer;
    using Driftpane::DragScrollTimer;
    using Driftpane::DragScrollTimerRun;
    using Driftpane::DrawScaledImage;
    using Driftpane::GetMinMultiple;
    using Driftpane::HideScrollers;
    using Driftpane::invalidateArea;
    using Driftpane::invalidateDrag;
    using Driftpane::InvalidRegions;
    using Driftpane::InvalidRegionsDrag;
    using Driftpane::InvalidRegionsScrolling;
    using Driftpane::InvalidRegionsStatic;
    using Driftpane::invalidateScrolling;
    using Driftpane::invalidateStatic;
    using Driftpane::LastBounds;
    using Driftpane::lastmx;
    using Driftpane::lastmy;
    using Driftpane::LastX;
    using Driftpane::LastY;
    using Driftpane::MinMultiple;
    using Driftpane::MouseDownOverlay;
    using Driftpane::MouseInScrollerH;
    using Driftpane::MouseInScrollerV;
    using Driftpane::mZoom;
    using Driftpane::RectDivide;
    using Driftpane::RectSubtract;
    using Driftpane::RedrawDragLayer;
    using Driftpane::RedrawScollingLayer;
    using Driftpane::RefreshTimer;
    using Driftpane::RefreshTimerRun;
    using Driftpane::RelativeArea;
    using Driftpane::RenderDrag;
    using Driftpane::renderDragScaled;
    using Driftpane::RenderImage;
    using Driftpane::RenderImageScaled;
    using Driftpane::ScrollH;
    using Driftpane::ScrollOnEdgeDrag;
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
    // Places the content at (left, top), width x height view px, as the
    // scroll bounds, without anything that follows from moving it.
    void PlaceContent(double left, double top, double width, double height) {
        Vantry::DoubleRect r(left, top, width, height);
        Scroll->SetBounds(r, Width(), Height());
    }
    using Driftpane::ScrollV;
    using Driftpane::SetInterpolationQuality;
    using Driftpane::TransBlack;
    using Driftpane::TransWhite;
    using Driftpane::ViewBufferGraphics;
    using Driftpane::WhitenMask;
    using Driftpane::ZoomBuffer;
    using Driftpane::ZoomDragging;
    using Driftpane::ZoomDrawing;
    using Driftpane::ZoomRect;
    using Driftpane::ZoomSettling;
    using Driftpane::Overview;
    using Driftpane::OverviewPending;
    using Driftpane::OverviewScale;
    using Driftpane::ZoomPreview;
    using Driftpane::DirectUntilBuilt;
    using Driftpane::DirectViewMs;
    using Driftpane::PreviewMs;

    // Whether a host paint event draws into the overview of the layer (not
    // into a layer buffer or the screen).
    bool Overviewing(const host::Graphics& g) const { return Overview && &g == &Overview->Graphics(); }

    using Driftpane::Screen;
    using Driftpane::ScreenShifts;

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
