#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driftpane/driftpane_export.h"
#include "driftpane/kineticmotion.h"
#include "geometry/doublerect.h"
#include "host/canvas.h"
#include "host/color.h"
#include "host/dragitem.h"
#include "host/graphics.h"
#include "host/picture.h"
#include "host/timer.h"
#include "host/types.h"
#include "render/rendermode.h"
#include "scroller/scrollerhost.h"

namespace host {
class Services;
}  // namespace host

namespace driftpane {

class Scroller;
class ScrollModel;
// How a motion step is run (see driftpane/scrollmodel.h).
enum class MotionStep : std::uint8_t;
struct RefreshScheduler;
struct LayerBuffers;
struct ZoomBuild;
struct DrawAhead;
struct ScreenRecord;
struct ScreenLayout;
struct Viewport;
struct PointerState;
struct TrackpadState;
struct TouchState;

// Something the host draws, as assistive tools (screen readers) see it: an
// accessible child of the control with a name, a role, a rectangle and the
// actions a tool may run on it. The host describes its items on request
// (Events::AccessibleItemCount, DescribeAccessibleItem), one at a time, so
// that a host with many items is asked only for those a tool looks at.
struct DRIFTPANE_EXPORT AccessibleItem {
    // What the item is, as tools announce it.
    enum class Role : std::int32_t { Graphic, Image, Text, Button, CheckBox, Link, Group };
    // Action names with a meaning to every tool: activate the item (a click
    // or Enter), and give it the keyboard focus. Other names are the host's own.
    static constexpr const char* kPress = "press";
    static constexpr const char* kFocus = "focus";

    std::string name;          // what a tool says, UTF-8; default empty
    std::string description;   // more detail, UTF-8; default empty
    Role role = Role::Graphic;  // default Graphic
    Vantry::DoubleRect bounds;  // where it is drawn, content coordinates (unzoomed pixels); default (0, 0, 0, 0)
    std::vector<std::string> actions;  // what a tool may run on it (kPress, kFocus or the host's own); default none
    bool focused = false;      // it has the keyboard focus within the control (drawn with a focus mark); default false
};

// A scrollable, zoomable, layered drawing surface with inertial scrolling.
//
// The content is a stack of layers: a backdrop picture, a scrolling picture,
// a dynamic scrolling layer and a drag layer that the host paints through
// events in content coordinates, a dynamic overlay that the host paints in
// view coordinates, a static overlay picture and two overlay scroll bars.
//
// Coordinates: view coordinates are the control's Int32 pixels;
// scrollBounds() is the rectangle of the whole zoomed content in view
// coordinates (left and top 0 or negative when scrolled); content
// coordinates are doubles in unzoomed content pixels. View point (X, Y) is
// content point (X / Zoom - scrollBounds.left / Zoom, Y / Zoom -
// scrollBounds.top / Zoom).
//
// Nothing is repainted at once: changes are recorded as invalid regions and
// flushed by a 5 ms refresh timer.
class DRIFTPANE_EXPORT Driftpane : public host::Canvas, public ScrollerHost {
public:
    // How the content layers are kept: Raster in offscreen buffers, Vector
    // painted by the host at every repaint, Hybrid (the default) in buffers
    // only below zoom 1 (see RenderMode).
    using Mode = RenderMode;
    using DoubleRectPtr = Vantry::DoubleRectPtr;  // a content rectangle, shared
    using Int32 = std::int32_t;                   // view pixels

    Driftpane();
    ~Driftpane() override;

    // Events raised to the host. An event without a handler is not raised;
    // a Boolean answer then counts as false. All are raised on the
    // user-interface thread (PaintScrollingLayer also on the control's
    // worker threads when PaintOnWorkers is set); a handler may close or
    // delete the control.
    // The events that report a change (Scrolled, Resized, ZoomChanged,
    // ScrollPastX, ScrollPastY) are raised when the operation that caused
    // them has ended and the control's state is consistent.
    struct Events {
        // The content ran past the top (atStart) or bottom edge: raised once
        // per excursion, before it springs back.
        std::function<void(bool atStart)> ScrollPastY;
        // The content ran past the left (atStart) or right edge, once per
        // excursion.
        std::function<void(bool atStart)> ScrollPastX;
        // The control opened: raised once, when it is first shown. Set the
        // content size here at the latest.
        std::function<void()> Open;
        // Paint `area` (content coordinates) of the scrolling layer: content
        // point (x, y) goes to ((x - originX) * scale, (y - originY) * scale)
        // of g. `mask` is the layer's mask when UseAlpha is false, else
        // nullptr. Raised when the layer's buffers are rendered or, in Vector
        // mode, at every repaint; true when something was painted.
        std::function<bool(host::Graphics& g, host::Graphics* mask, const DoubleRectPtr& area, double scale,
                           double originX, double originY)>
            PaintScrollingLayer;
        // Paint `area` (view coordinates) of the overlay, which does not
        // scroll: raised at every paint; true when something was painted.
        std::function<bool(host::Graphics& g, host::Graphics* mask, const host::Rect& area)> PaintOverlayLayer;
        // Paint `area` of the drag layer, above the scrolling layer, as
        // PaintScrollingLayer does (content coordinates).
        std::function<bool(host::Graphics& g, host::Graphics* mask, const DoubleRectPtr& area, double scale,
                           double originX, double originY)>
            PaintDragLayer;
        // The layout check saw a new size of the control (Width, Height).
        std::function<void()> Resized;
        // The content moved: the scroll bounds were set (scrolling, gliding,
        // zooming or a new content size).
        std::function<void()> Scrolled;
        // The zoom changed (Zoom).
        std::function<void()> ZoomChanged;
        // A press at view point (X, Y); true takes it: MouseDrag and MouseUp
        // of the overlay follow, and the scrolling layer hears nothing.
        std::function<bool(Int32 X, Int32 Y)> MouseDownOverlayLayer;
        // A press the overlay did not take, at content point (X, Y); true
        // takes it: MouseDragScrollingLayer and MouseUpScrollingLayer follow.
        std::function<bool(double X, double Y)> MouseDownScrollingLayer;
        // The pointer moved with the button held after the overlay took the press (view point).
        std::function<void(Int32 X, Int32 Y)> MouseDragOverlayLayer;
        // The pointer moved with the button held after the scrolling layer
        // took the press (content point).
        std::function<void(double X, double Y)> MouseDragScrollingLayer;
        // The pointer moved without a button (view point); true keeps the move from the scrolling layer.
        std::function<bool(Int32 X, Int32 Y)> MouseMoveOverlayLayer;
        // The pointer moved without a button (content point); true when the host used it.
        std::function<bool(double X, double Y)> MouseMoveScrollingLayer;
        // The button was released after the overlay took the press (view point).
        std::function<void(Int32 X, Int32 Y)> MouseUpOverlayLayer;
        // The button was released after the scrolling layer took the press (content point).
        std::function<void(double X, double Y)> MouseUpScrollingLayer;
        // A wheel turn in whole steps (positive towards the right and bottom)
        // at view point (X, Y), before the control scrolls or zooms; true when
        // the host used it (the control then does nothing with it).
        std::function<bool(Int32 X, Int32 Y, Int32 deltaX, Int32 deltaY)> MouseWheelOverlayLayer;
        // The same at content point (X, Y), when the overlay did not use it.
        std::function<bool(double X, double Y, Int32 deltaX, Int32 deltaY)> MouseWheelScrollingLayer;
        // The control lost the keyboard focus.
        std::function<void()> LostFocus;
        // Something is dragged over view point (X, Y); true accepts it for
        // the whole control (DropObject follows a drop). Asked first, then
        // DragOverOverlayLayer, then DragOverScrollingLayer; the first that
        // accepts gets the drop.
        std::function<bool(Int32 X, Int32 Y, host::DragItem& obj, Int32 action)> DragOver;
        // The same for the scrolling layer, at content point (X, Y); DropObjectScrollingLayer follows a drop.
        std::function<bool(double X, double Y, host::DragItem& obj, Int32 action)> DragOverScrollingLayer;
        // The same for the overlay, at view point (X, Y); DropObjectOverlayLayer follows a drop.
        std::function<bool(Int32 X, Int32 Y, host::DragItem& obj, Int32 action)> DragOverOverlayLayer;
        // A drop that DragOver accepted, or that no layer accepted.
        std::function<void(host::DragItem& obj, Int32 action)> DropObject;
        // A drop that DragOverOverlayLayer accepted.
        std::function<void(host::DragItem& obj, Int32 action)> DropObjectOverlayLayer;
        // A drop that DragOverScrollingLayer accepted.
        std::function<void(host::DragItem& obj, Int32 action)> DropObjectScrollingLayer;
        // ---- Assistive tools ----
        // How many things the host draws that assistive tools may see (see
        // AccessibleItem); none without a handler. Asked whenever a tool
        // counts the control's children.
        std::function<Int32()> AccessibleItemCount;
        // Describes item `index` (0 to AccessibleItemCount - 1) into `item`
        // (which arrives with its defaults); false when there is no such item.
        // Asked each time a tool reads the item, and only for that item.
        std::function<bool(Int32 index, AccessibleItem& item)> DescribeAccessibleItem;
        // Optional: the index of the topmost item at content point (X, Y),
        // or -1 for none. Without it the control describes the items from
        // the last (topmost) down until one holds the point: set it when
        // there are many.
        std::function<Int32(double X, double Y)> AccessibleItemAt;
        // A tool runs `action` (one of the item's actions) on item `index`;
        // true when it was done.
        std::function<bool(Int32 index, const std::string& action)> AccessibleItemAction;
        // A key press while the control has the focus, before the control's
        // own keys; true when the host used it.
        std::function<bool(const host::KeyInput& key)> KeyDown;
    } events;  // the host's handlers; none by default

    // ---- Public properties -------------------------------------------------

    // Motion may carry the content beyond its edges, from where it springs back.
    bool ScrollPast = true;
    // Velocity lost per 10 ms of motion, in percent, default 20 (used within
    // 0..199; a value that is not finite stops the glide).
    double Friction = 20.0;
    // Wheel deltas add up to the velocity.
    bool CumulativeScrolling = true;
    // Picture below all layers, not scrolled.
    host::PicturePtr BackdropImage;
    // The storage of ZoomPoint, public as well.
    host::PointPtr mZoomPoint;
    // Part of the content already drawn at the current zoom when it is below 1.
    DoubleRectPtr ZoomRectComplete;
    // Layer buffers are alpha pictures; when false, masked pictures.
    bool UseAlpha = true;
    // Reduce layers with the platform's scaled drawing (true) or the control's own.
    bool NativeScaling = true;
    // Smooth pictures drawn at another size.
    bool Interpolation = true;
    // Limits of the zoom that gestures, Ctrl+wheel and ZoomAt reach (factors;
    // defaults 0.1 and 10). The Zoom setter itself is not limited by them. A
    // limit that is not a zoom the setter takes (finite, 0.01 to 1000), or a
    // MinZoom above MaxZoom, is used as its default, and said once.
    double MinZoom = 0.1;
    double MaxZoom = 10.0;
    static constexpr double kDefaultMinZoom = 0.1;   // factor
    static constexpr double kDefaultMaxZoom = 10.0;  // factor
    // The limits in force: MinZoom and MaxZoom, or their defaults where they
    // are unusable.
    std::pair<double, double> ZoomLimits();

    // The whole zoomed content in view coordinates (left and top 0 or
    // negative when scrolled); null until the content has a size. Setting
    // it moves the content there and raises Scrolled.
    // The rectangle handed out is a copy of the position: changing it moves
    // nothing. It stays valid, and is handed out again, until the content
    // moves.
    const DoubleRectPtr& scrollBounds() const;
    void setScrollBounds(const DoubleRectPtr& b);

    // The scroll bars: thumb colour (default white), border colour (default
    // black), thickness (pixels, default 10), whether the thumb has a border
    // (default false) and its width (pixels, default 1).
    host::Color ScrollbarColor() const { return Bars.mScrollbarColor; }
    void setScrollbarColor(host::Color c);
    host::Color ScrollbarBorderColor() const { return Bars.mScrollbarOutlineColor; }
    void setScrollbarBorderColor(host::Color c);
    Int32 ScrollBarSize() const { return Bars.mScrollBarSize; }
    void setScrollBarSize(Int32 v);
    bool ScrollBarsHaveBorder() const { return Bars.mScrollBarsHaveBorder; }
    void setScrollBarsHaveBorder(bool v);
    Int32 ScrollbarBorderSize() const { return Bars.mScrollbarBorderSize; }
    void setScrollbarBorderSize(Int32 v);

    // The scrolling picture (content coordinates, below the scrolling
    // layer) and the overlay picture (view coordinates, above the overlay
    // layer); none by default.
    const host::PicturePtr& ScrollingImage() const { return mImage; }
    void setScrollingImage(const host::PicturePtr& p);
    const host::PicturePtr& OverlayImage() const { return mOverlayImage; }
    void setOverlayImage(const host::PicturePtr& p);

    // The content's size in unzoomed pixels; none (no content) by default.
    const host::SizePtr& ScrollingLayerSize() const { return mScrollingLayerSize; }
    void setScrollingLayerSize(const host::SizePtr& s);

    // The zoom factor, default 1; the setter takes finite factors from 0.01
    // to 1000 (not limited by MinZoom and MaxZoom) and raises ZoomChanged.
    double Zoom() const { return mZoom; }
    void setZoom(double z);
    // The view point that a zoom change keeps in place.
    const host::PointPtr& ZoomPoint() const { return mZoomPoint; }
    void setZoomPoint(const host::PointPtr& p) { mZoomPoint = p; }

    // How the content layers are kept (see Mode); default Hybrid.
    Mode renderMode() const { return mrenderMode; }
    void setRenderMode(Mode m);
    // Layers kept as masked pictures blend as alpha pictures would; default false.
    bool SimulateAlpha() const { return mSimulateAlpha; }
    void setSimulateAlpha(bool v);

    // Reduced motion: no runs beyond the edges, no scroll-bar fades (shown
    // while moving, hidden after), short quick glides. Default false; read
    // from the desktop at open.
    bool ReducedMotion() const { return mReducedMotion; }
    void setReducedMotion(bool v);

    // The host's scrolling and drag layer handlers may be called from the
    // control's worker threads, for several areas at once, each into a
    // picture of its own (the contract: README, "Drawing on worker
    // threads"); default false. Vector mode always draws on the
    // user-interface thread.
    bool PaintOnWorkers() const { return mPaintOnWorkers; }
    void setPaintOnWorkers(bool v);
    // True when the screen shows everything in view sharp: no content in
    // view waits to be drawn and nothing in view is shown from a stand-in.
    bool Sharp() const;

    // Scroll position per axis, view pixels from the content's start (0 to
    // ScrollMaxX/Y), and the scroll range.
    double ScrollX() const;
    double ScrollY() const;
    Int32 ScrollMaxX() const;
    Int32 ScrollMaxY() const;

    // ---- Public operations ---------------------------------------------------

    // Where a position given to scrollTo is measured: the content point to
    // show at the view's top-left corner (content coordinates), or view
    // pixels from the content's start (as ScrollX and ScrollY).
    enum class Units : std::uint8_t { Content, View };
    // How scrollTo gets there: at once, or with the control's inertial glide
    // (slowing down by Friction and landing exactly there; at once when
    // Friction leaves no glide).
    enum class Motion : std::uint8_t { Jump, Glide };
    // The one way code moves the content: to (x, y) in `units`, as far as
    // the scroll range allows. A jump stops any motion; a glide replaces the
    // one under way. An axis given a coordinate that is not finite is left
    // where it is (brought back within the range by a jump). Every mover
    // below is this one. Needs a content size.
    void scrollTo(double x, double y, Units units, Motion motion);
    // Scrolls to a position (view pixels from the content's start, clamped
    // to the range), at once or with the wheel's glide. Nothing without a
    // content size or with a coordinate that is not finite.
    void ScrollTo(double x, double y, bool glide = false);
    // Zooms by a factor about a view point: the content point under it stays
    // there (as far as the content's edges allow). The result is limited to
    // MinZoom..MaxZoom and raises ZoomChanged when the zoom changes.
    void ZoomAt(double factor, double viewX, double viewY);

    // Records the whole control for repainting through the refresh timer.
    void Invalidate(bool eraseBackground = true) override;
    // Drops the cached renderings and repaints the whole control.
    void Refresh(bool eraseBackground = true) override;
    // Asks the platform to repaint an area of the control at once.
    void RefreshRect(Int32 x, Int32 y, Int32 width, Int32 height, bool eraseBackground = true) override;
    // Repaints after the content moved (the scroll bounds changed position
    // only). Where the pixels on screen can be reused, the platform shifts
    // them and only what the shift uncovers and the scroll bars are
    // repainted; otherwise the whole control is recorded for repainting, as
    // Invalidate does. Every mover of the control ends with it. A move from
    // outside a glide counts as a jump: on a screen whose device pixels are
    // finer than its logical ones, jumps in quick succession are placed on
    // whole logical pixels until they settle (see ShownBounds).
    void ContentMoved();
    void PlatformInvalidate(Int32 x, Int32 y, Int32 width, Int32 height, bool eraseBackground) override;
    // Record an area of a layer for repainting (content, view, content coordinates).
    virtual void RefreshRectScrollingLayer(Int32 x, Int32 y, Int32 width, Int32 height);
    virtual void RefreshRectStaticLayer(Int32 x, Int32 y, Int32 width, Int32 height);
    virtual void RefreshRectDragLayer(Int32 x, Int32 y, Int32 width, Int32 height);
    // Keeps the zoom point at the view's centre while the content moves.
    virtual void SetZoomPoint(const DoubleRectPtr& bounds);
    // The layout check: re-centres or re-aligns the content after a size
    // change and lays out the scrollers.
    void AdjustBounds();

    // Content coordinates of a view point.
    double ContentX(double viewX) const;
    double ContentY(double viewY) const;

    // ---- Platform callbacks --------------------------------------------------
    bool MouseWheel(Int32 x, Int32 y, Int32 deltaX, Int32 deltaY) override;
    void MouseMove(Int32 x, Int32 y) override;
    bool MouseDown(Int32 x, Int32 y) override;
    void MouseDrag(Int32 x, Int32 y) override;
    // Paints `areas` (view coordinates): first what the frame needs that is
    // not drawing (PrepareFrame), then the compositor draws (Compose).
    void Paint(host::Graphics& g, const std::vector<host::Rect>& areas) override;
    void MouseUp(Int32 x, Int32 y) override;
    void Close() override;
    void Open() override;
    void LostFocus() override;
    bool DragOver(Int32 x, Int32 y, host::DragItem& obj, Int32 action) override;
    void DropObject(host::DragItem& obj, Int32 action) override;
    void DoubleClick(Int32 x, Int32 y) override;
    bool ContextualMenuAction() override;
    bool ConstructContextualMenu(Int32 x, Int32 y) override;
    bool KeyDown(const host::KeyInput& key) override;
    bool Wheel(const host::WheelInput& w) override;
    bool ZoomGesture(double factor, double x, double y) override;
    // Touch screens (driftpane_touch.cpp): a touch that starts where the
    // host's MouseDownOverlayLayer or MouseDownScrollingLayer answers true
    // is the host's, as a press, drags and a release; otherwise one finger
    // pans the content and flings it at lift-off, two pinch and pan.
    bool Touch(const host::TouchInput& t) override;

    // Shared flag that turns false when the control is destroyed; a part
    // of the control that raises an event through it keeps a copy and stops
    // when it has turned false.
    std::shared_ptr<bool> AliveToken() const { return Life.Alive; }
    bool IsClosed() const { return Life.Closed; }

    // The command that reads the desktop's scroll-bar preference; a
    // preference of "Always" keeps the scroll bars shown. When it answers
    // nothing, the desktop's overlay-scrolling settings decide. Runs the
    // commands on the calling thread; false when one gives no answer.
    static bool ScrollbarsAlwaysShown();
    // Time limit of each preference command. Generous: the commands run
    // once for every control of the process, away from the UI thread, and
    // a busy desktop may be slow to answer.
    static constexpr std::chrono::milliseconds kPreferenceTimeout{10000};
    // Reads the preferences again, for every control of the process, when
    // the desktop's theme or style changes.
    void AppearanceChanged() override;
    // Hidden, a glide ends at once where it would have stopped and nothing
    // is rendered; shown again, what was recorded meanwhile is rendered.
    void VisibilityChanged() override;

    // ---- Assistive tools (driftpane_accessibleitems.cpp) ----
    // The host's items as the tools see them, through the events above.
    // Each raises its event guarded: a handler that throws is reported and
    // counts as no answer (0 items, no description, -1, false). After a
    // handler returns the control touches nothing of itself; a caller that
    // goes on checks AliveToken.
    Int32 AccessibleItemCount();
    std::optional<AccessibleItem> DescribeAccessibleItem(Int32 index);
    // The topmost item at content point (x, y), or -1 (see Events::AccessibleItemAt).
    Int32 AccessibleItemAt(double x, double y);
    bool RunAccessibleItemAction(Int32 index, const std::string& action);
    // The view rectangle (view pixels) of a content rectangle, as it is
    // drawn at the current scroll position and zoom.
    Vantry::DoubleRect ViewRect(const Vantry::DoubleRect& content) const;
    // The host tells the tools about its items: they were added, removed
    // or reordered; item `index` got the keyboard focus; item `index`
    // moved or changed its name. Nothing is done while no tool listens.
    void AccessibleItemsChanged();
    void AccessibleItemFocused(Int32 index);
    void AccessibleItemChanged(Int32 index);

    // ---- Qt's ownership, layout and scrolling from code (driftpane_scrollto.cpp) ----

    // A control whose widget is a child of `parent`, which owns the control.
    explicit Driftpane(QWidget* parent);
    // Runs the layout check at every size change, so that the scroll range
    // and Resized follow the size at once.
    void SizeChanged() override;
    // Shows content point (x, y), in content coordinates, at the top-left
    // corner of the view, as far as the scroll range allows; stops any
    // motion. The scroll bars follow. Needs a content size.
    void scrollTo(double x, double y);
    // Scrolls as little as possible to show `area` (content coordinates)
    // with `marginX`, `marginY` view pixels around it (default 0); an area
    // larger than the view shows its top-left part. Needs a content size.
    void ensureVisible(const Vantry::DoubleRect& area, double marginX = 0, double marginY = 0);
    // Glides to the position of scrollTo(x, y) with the control's inertial
    // motion, slowing down by Friction and stopping there; jumps when
    // Friction leaves no glide (0 or 100 and above). Needs a content size.
    void glideTo(double x, double y);

protected:
    // ---- What the scroll bars ask of the control (ScrollerHost) ----
    host::Canvas& BarCanvas() override { return *this; }
    DoubleRectPtr BarContentBounds() const override { return scrollBounds(); }
    bool BarMovedContent(const DoubleRectPtr& bounds) override;
    bool BarMovedByPointer() override;

    // ---- Scroll position and motion ----
    // The scroll position (stored there once), the axes' motion and the
    // motion timer; made with the control, never null.
    std::unique_ptr<ScrollModel> Scroll;
    // The rectangle scrollBounds() last handed out, kept for callers that
    // hold on to it; read by nothing else. None by default.
    mutable DoubleRectPtr HandedOutBounds;
    // Applies a position that the model reached by itself (a motion step,
    // an axis moved to an offset): the scroll bounds are set to it, with
    // all that follows from them (Scrolled, the scroll bars, lazy drawing
    // below zoom 1). Nothing when the position did not move.
    void ApplyPosition();
    std::shared_ptr<Scroller> ScrollH;
    std::shared_ptr<Scroller> ScrollV;
    std::unique_ptr<PointerState> Pointer;  // the pointer's press, drag and edge scrolling; never null
    host::SizePtr LastBounds;               // the control's size at the last layout check; none until then
    Int32 MinMultiple = 0;                  // the reduction's step below zoom 1 (see GetMinMultiple); default 0
    bool HideScrollers = false;             // the scroll bars are never shown; default false

    // Puts the scroll bars' thumbs where the scroll bounds are.
    void SyncScrollers();
    // Follows the desktop's scroll-bar and reduced-motion preferences,
    // read once for every control of the process away from the UI thread
    // (driftpane_preference.cpp): the answers apply when they come, and at
    // once when they are known; until the first, the scrollers fade.
    void ReadScrollbarPreference();
    void ApplyScrollbarPreference(bool alwaysShown);
    // ScrollbarsAlwaysShown through `sys`, nullopt when a command gave no
    // answer in time.
    DRIFTPANE_NO_EXPORT static std::optional<bool> ReadScrollbarsAlwaysShown(host::Services& sys);
    // Held while the control follows the preferences (from its opening to
    // its closing); none by default. Letting go of the last one cancels a
    // read under way.
    std::shared_ptr<void> PreferenceFollower;
    // ---- Keys, trackpad and zoom gestures ----
    bool mReducedMotion = false;     // see ReducedMotion(); default false
    bool mPaintOnWorkers = false;    // see PaintOnWorkers(); default false
    std::unique_ptr<TrackpadState> Trackpad;  // fingers on a trackpad and zoom gestures; never null
    // The unusable limits (MinZoom, MaxZoom) last said, so that each pair is said once; default none.
    std::optional<std::pair<double, double>> ZoomLimitsSaid;
    // Friction and edge behaviour that the motion uses (reduced motion
    // shortens glides and turns runs beyond the edges off).
    double MotionFriction() const;
    bool MotionScrollPast() const { return ScrollPast && !mReducedMotion; }
    // Moves the content to an offset at once, keeping the scrollers and the
    // zoom point in step.
    void MoveContentTo(double xOffset, double yOffset);
    // Adds velocity to glide a distance further than the glide under way
    // (view pixels; positive towards the right and bottom end).
    void GlideBy(double dx, double dy);
    bool TrackpadWheel(const host::WheelInput& w);
    // Where a zoom change puts the content: content point (contentX,
    // contentY) under view point (viewX, viewY) (view px), within the
    // content's edges.
    struct ZoomAnchor {
        double viewX = 0, viewY = 0;        // view px; default 0
        double contentX = 0, contentY = 0;  // content px; default 0
    };
    // The zoom setter's work: the final bounds (about the zoom point, or
    // where `anchor` says when given) are worked out first and applied once,
    // then the buffers are set up for them.
    void ZoomTo(double z, const ZoomAnchor* anchor);
    // Ctrl+wheel: zooms in fine steps about the pointer.
    bool WheelZoom(const host::WheelInput& w);

    // ---- Touch screens (driftpane_touch.cpp) ----
    std::unique_ptr<TouchState> Touches;  // who the touches belong to and the panning fingers; never null
    // Moves the content with the fingers by (dx, dy) view pixels: 1:1 in
    // the range, with growing resistance beyond its edges.
    void TouchPanBy(double dx, double dy);
    // The fingers left the content: it flings on with their speed (when
    // `fling`), and an axis beyond an edge springs back.
    void TouchRelease(bool fling, std::int64_t ms);

    // ---- Rendering ----
    std::unique_ptr<RefreshScheduler> Regions;  // what waits to be repainted, and the refresh timer; never null
    // Lists a scrolling area again for the next refresh run.
    void ListScrollingAgain(const DoubleRectPtr& area);
    // Raises a content layer's paint event (PaintScrollingLayer or
    // PaintDragLayer) for a buffer: a handler that throws is reported through
    // the logging category, counts as having drawn nothing and sets `threw`.
    // Touches nothing of the control after the handler returns.
    bool RaiseBufferPaint(const char* what, const decltype(Events::PaintScrollingLayer)& handler, host::Graphics& g,
                          host::Graphics* mask, const DoubleRectPtr& area, double scale, bool& threw) const;
    std::unique_ptr<LayerBuffers> Buffers;  // the offscreen pictures of the layers; never null

    // ---- What is on screen (driftpane_screen.cpp) ----
    std::unique_ptr<ScreenRecord> OnScreen;  // what the platform's pixels show; never null
    // The layout of the current bounds, zoom, mode and size.
    ScreenLayout CurrentLayout() const;
    // Whether an area (view coordinates) covers the whole control.
    bool CoversView(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) const;
    // Hands the platform the whole pixels that cover an area (view
    // coordinates): an edge between pixels takes the pixel it cuts.
    void InvalidateCovering(const Vantry::DoubleRect& area);
    // Whether the pixels of the content can be shifted on screen: nothing
    // that stays put (backdrop, overlay, overlay picture) lies under or over
    // them, and the content is drawn the same wherever it lies.
    bool ScreenShiftable() const;
    // The scroll bounds as the screen shows them: at rest the scroll bounds
    // themselves; while the content moves (OnScreen->Moving), their corner
    // on the motion grid (whole logical and device pixels), so that every
    // step can be shifted on screen. Everything drawn and every area handed
    // to the platform is placed from these.
    Vantry::DoubleRect ShownBounds() const;
    // The viewport of the content as the screen shows it (ShownBounds).
    Viewport ShownViewport() const;
    // After a move: a glide's step (`glideStep`, its last one included) or a
    // jump. Decides whether the content is shown as moving, then shifts the
    // screen or records a repaint (ContentMoved).
    void ContentMoved(bool glideStep);
    // The jumps have settled: the content returns to whole device pixels.
    void MotionSettled();

    // ---- Property storage ----
    // The scroll bars' look, as the properties set it.
    struct BarLook {
        host::Color mScrollbarColor = host::Color::FromHex(0xFFFFFF);         // thumb colour; default white
        host::Color mScrollbarOutlineColor = host::Color::FromHex(0x000000);  // border colour; default black
        Int32 mScrollBarSize = 10;                                            // thickness, px; default 10
        bool mScrollBarsHaveBorder = false;                                   // the thumb has a border; default false
        Int32 mScrollbarBorderSize = 1;                                       // border width, px; default 1
    } Bars;
    host::PicturePtr mImage;
    host::PicturePtr mOverlayImage;
    host::SizePtr mScrollingLayerSize;
    double mZoom = 1.0;
    Mode mrenderMode = Mode::Hybrid;
    bool mSimulateAlpha = false;

    // ---- Motion ----
    // Runs one axis's motion (see ScrollModel::Run), reports an excursion
    // and applies the position. False when the host closed or destroyed the
    // control meanwhile; `moving` turns true when the axis still moves.
    bool runAxis(bool vertical, MotionStep how, double elapsedMs, bool& moving);
    // One motion step of both axes: from the timer (`sender`) by the time
    // that passed, or at once (null) by one step.
    void DoMoveBounds(host::Timer* sender);

    // ---- Edge scrolling ----
    bool CheckEdgeScroll();
    void DragScrollTimerRun(host::Timer* sender);
    void doEdgeScroll();

    // ---- Invalid regions ----
    void invalidateScrolling(double x, double y, double width, double height);
    void invalidateDrag(double x, double y, double width, double height);
    void invalidateStatic(Int32 x, Int32 y, Int32 width, Int32 height);
    void invalidateArea(DoubleRectPtr area);
    static std::vector<DoubleRectPtr> RectDivide(const DoubleRectPtr& a, const DoubleRectPtr& b);
    static std::vector<DoubleRectPtr> RectSubtract(const DoubleRectPtr& a, const DoubleRectPtr& b);
    void RefreshTimerRun(host::Timer* sender);
    // The content pixels in view (content coordinates, whole pixels), with
    // a margin for smoothing away from zoom 1.
    Vantry::DoubleRect VisibleContent() const;
    // Renders the parts of the scrolling layer's regions that are in view
    // (when `render`) and records their screen areas; false when the host
    // closed or destroyed the control from its paint event.
    bool RenderScrollingInView(bool render, const std::shared_ptr<bool>& alive);
    // Brings the state up to the frame about to be painted: the layout
    // check, the content that came into view without a refresh run, the
    // buffers of a new screen ratio (then `wholeControl` turns true). May
    // raise host events; false when the host closed or destroyed the control.
    bool PrepareFrame(bool& wholeControl);
    // The compositor: draws the layers over `areas` from the state as it
    // is. It lays nothing out and renders nothing into the layer buffers;
    // the host draws here only what is drawn at every paint (the content in
    // Vector mode, what the buffers do not hold yet, the overlay). Stops as
    // soon as `alive` says the host closed or destroyed the control.
    void Compose(host::Graphics& g, const std::vector<host::Rect>& areas, bool wholeControl,
                 const std::shared_ptr<bool>& alive);
    // For a paint: the content that came into view without a refresh run
    // (the control grew, the content was laid out anew) is rendered first.
    // False when the host closed or destroyed the control meanwhile.
    bool RenderPendingInView();
    void RefreshScroller(Scroller& scroller, const DoubleRectPtr& area);

    // ---- Layer buffers ----
    void RedrawScollingLayer(DoubleRectPtr& area);
    void RedrawDragLayer(DoubleRectPtr& area);
    // Makes RenderImage the layer's size and kind; true when it was made
    // anew (and so holds nothing yet), false when it was there already or
    // cannot be had.
    bool PrepareRenderImage();
    // Whether the content layers can be kept in buffers at the current
    // content size. Content that is empty or too large for memory is drawn
    // directly by the host, as in Vector mode, and said once on stderr.
    bool ContentBuffered();
    // Says once on stderr that the content's buffers cannot be had and
    // switches to drawing the layers directly.
    void LayerBuffersUnavailable(const char* which, const host::Size& size, const std::string& problem);
    // Device pixels per logical pixel of the offscreen buffers: the ratio of
    // the screen the control is on (1 when unknown).
    double BufferRatio() const;
    // Rebuilds the buffers when the control has moved to a screen of another
    // ratio; true when it did.
    bool FollowScreenRatio();

    // ---- Zoomed drawing ----
    static Int32 GetMinMultiple(double x);
    DoubleRectPtr ZoomRect(DoubleRectPtr& area);
    void ZoomDrawing(DoubleRectPtr& area);
    // The reduced copy changed over `area` (content px, as ZoomDrawing leaves
    // it): a piece reduced out of view still changes the copy's pixels
    // around it (smoothing, whole pixels of the copy), which may lie in view;
    // the part in view is repainted.
    void RepaintReducedInView(const DoubleRectPtr& area);
    void ZoomDragging(DoubleRectPtr& area);
    // The part of the layer in view (content coordinates, whole view pixels
    // rounded outwards), clipped to the layer's size.
    DoubleRectPtr VisibleLayerPart() const;
    // Whether a zoom-1 buffer holds the layer at the current size, kind
    // and ratio, so that a zoom change can be shown from it.
    bool LayerBufferCurrent(const host::PicturePtr& buffer);
    // The work a zoom change leaves for later, the overview and the
    // settling of the enlarged view; never null.
    std::unique_ptr<ZoomBuild> Build;
    // Moves the regions of the scrolling layer that lie in `view` from the
    // region list to the deferred ones and starts the build timer.
    void DeferRegionsInView(const Vantry::DoubleRect& view);
    // Puts the deferred regions back into the region list.
    void ResumeDeferredRegions();
    // The parts of a content area that no deferred piece covers: what the
    // layer buffer holds there already. Stops early, with many parts, when
    // the pieces cut the area into too many to reduce one by one.
    std::vector<DoubleRectPtr> HeldParts(const Vantry::DoubleRect& area) const;
    // Whether the zoom-1 layer buffer is of the kind and size a reduction
    // reads from.
    bool LayerReducible();
    // One build tick: renders deferred pieces for about a frame's time.
    void BuildTimerRun(host::Timer& t);
    // ---- Overview ----
    // A small picture of the whole scrolling layer (Build->Overview): after a
    // zoom change below 1 the view is drawn from it while the build renders
    // and reduces what the view shows.
    // Records a content change for the overview.
    void MarkOverview(const Vantry::DoubleRect& area);
    // Brings the overview up to date (made anew at a new layer size);
    // false when the host closed or destroyed the control meanwhile.
    bool RenderOverview(const std::shared_ptr<bool>& alive);
    // Whether the overview shows the whole layer as it is now.
    bool OverviewReady() const;
    // Whether the mode and the content call for an overview.
    bool OverviewKept();
    // Whether a refresh run has overview pieces left to render.
    bool OverviewWaiting();

    // ---- Drawing within the frame budget (driftpane_drawahead.cpp) ----
    // While the content moves, content the buffers do not hold yet is drawn
    // in tiles within each frame's budget, nearest first; what does not fit
    // shows from the overview (a stand-in) until it is drawn, and the tiles
    // the motion is about to uncover are drawn ahead. Never null.
    std::unique_ptr<DrawAhead> Ahead;
    // The content moved or (`zoom`) zoomed: the motion it belongs to goes
    // on, or, with `ended` (a glide's last step), is over.
    void NoteMotion(bool ended = false, bool zoom = false);
    // Whether a glide or spring-back runs.
    bool Gliding() const;
    // Whether the content is moving: a glide or spring-back runs, or it
    // moved or zoomed a moment ago (DrawAhead::kRestMs).
    bool InMotion() const;
    // Whether frames keep to the budget: the content is in the buffers at
    // this zoom and nothing else shows for it (no zoom preview, no direct
    // first frame).
    bool BudgetApplies();
    // Whether frames keep to the budget where the host draws the content at
    // every paint: Hybrid from zoom 1 on, with an overview.
    bool DirectBudgetApplies();
    // The content under the view, exactly (content px).
    Vantry::DoubleRect ContentInView() const;
    // Whether a content area covers anything on screen (more than a
    // thousandth of a view pixel either way).
    bool Shows(const Vantry::DoubleRect& area) const;
    // Whether the overview shows `area` (content px) as it is now: it can
    // stand in for it.
    bool StandInCovers(const Vantry::DoubleRect& area) const;
    // Where the host draws the content at every paint (Hybrid from zoom 1
    // on): whether the zoom-1 layer buffer, kept from a zoom below 1, holds
    // `area` (content px) as it is now. Enlarged, it stands in better than
    // the overview.
    bool LayerStandsIn(const Vantry::DoubleRect& area);
    // Whether a paint keeps what lies under the thumbs' tracks (the host
    // draws the content at this paint, `direct`, and the screen can be
    // shifted), setting the tracks up from the thumbs; forgets it otherwise.
    bool KeepUnderThumbs(bool direct, double ratio);
    // The waiting content in view that the overview stands in for (content
    // px): what the compositor draws from the overview.
    std::vector<Vantry::DoubleRect> StandInAreas() const;
    // Draws the waiting tiles in view within the frame's budget (and, with
    // `ahead`, the tiles ahead of the motion) and records their screen
    // areas; false when the host closed or destroyed the control.
    bool RenderTiles(bool ahead, const std::shared_ptr<bool>& alive);
    // Renders `area` of the scrolling layer into the buffers, timed against
    // the frame's budget, and records its screen area when it is in view;
    // false when the host closed or destroyed the control.
    bool RenderTimed(const DoubleRectPtr& area, const std::shared_ptr<bool>& alive);
    // The draw-ahead timer: tiles between frames while moving, the rest in
    // view once the content rests.
    void DrawAheadRun(host::Timer& t);
    // Hands the view areas recorded so far to the platform.
    void FlushViewAreas();
    // ---- Drawing on workers (driftpane_workers.cpp) ----
    // Whether pieces of the scrolling layer are drawn on the workers now.
    bool UseWorkers() const;
    // Takes the waiting parts of the scrolling layer within `area` (content
    // px) and hands them to a worker as one job; false when none waited.
    bool SubmitTile(const Vantry::DoubleRect& area);
    // The content changed over `area`: jobs drawing it are dropped when
    // they are collected, and their areas listed again.
    void JobsChangedUnder(const Vantry::DoubleRect& area);
    // Copies what the workers have drawn into the layer buffer and records
    // the screen areas; false when the host closed or destroyed the control.
    bool CollectTiles(const std::shared_ptr<bool>& alive);
    // Takes back the jobs still queued that lie more than a view away, or
    // all of them `atRest`, listing their areas again.
    void CancelJobs(bool atRest);
    // Whether a job not collected yet lies in `visible` (content px).
    bool JobsInView(const Vantry::DoubleRect& visible) const;
    // Drops the queued jobs and waits for the running ones (Close).
    void StopWorkers();
    // Starts the build timer (see DeferRegionsInView).
    void StartBuild();
    // Sets up the buffers for the view after a zoom change to z (the exact
    // factor): what they hold is reduced, what they miss is listed for the
    // build, and with allowPreview and an overview up to date the view is
    // shown from the overview meanwhile.
    void BufferZoomedView(double z, bool allowPreview);
    // Whether the host would draw the view at zoom z faster than the overview.
    bool DirectFirstFrameCheaper(double z) const;

    // Starts (or restarts) the settling after a zoom change.
    void StartZoomSettling();
    // The settle timer fired: the view is painted again, smoothed.
    void ZoomSettled(host::Timer& t);
    // Makes sure a reduced copy of the right kind, size and ratio exists;
    // false (and the layers drawn directly) when it cannot be had.
    bool EnsureReducedCopy(host::PicturePtr& scaled);
    void MakeReducedCopy(host::PicturePtr& scaled);
    static void DrawScaledImage(host::Picture& source, host::Picture& destination, Int32 x, Int32 y, Int32 width,
                                Int32 height, double scale);

    // ---- Clipping, interpolation and mask tables ----
    void ClipGraphics(host::Graphics* g, Int32 x, Int32 y, Int32 width, Int32 height, bool on);
    void ClipImage(host::Picture* p, Int32 x, Int32 y, Int32 width, Int32 height, bool on);
    void SetInterpolationQuality(host::Graphics* g);
    // Turns a whole mask transparent (white) or opaque (black).
    void WhitenMask(host::Picture& p);
    void BlackenMask(host::Picture& p);

    // ---- Lifetime ----
    // A host may close or destroy the control from any of its events. Close
    // keeps what it drops in Retired until the control is destroyed, so a
    // timer or scroller still running up the call stack stays valid.
    //
    // The events that report a change (Scrolled, Resized, ZoomChanged,
    // ScrollPastX, ScrollPastY) are raised in one place: every operation of
    // the control (an Operation on its stack: public setters and movers,
    // platform callbacks, timer actions) collects them, and the outermost
    // one raises each of them once, in the order they first came, when it
    // ends, with the state consistent, and
    // stops as soon as the host closed or destroyed the control. The events
    // that ask the host something (paint, pointer, wheel, keys, drops) are
    // raised where the answer is needed; the code after them first checks
    // Gone() on a copy of Alive taken before.
    // An event that reports a change, with its argument (atStart of the
    // scroll-past events; false for the others).
    enum class Report : std::uint8_t { Scrolled, Resized, ZoomChanged, ScrollPastX, ScrollPastY };
    struct PendingReport {
        Report what = Report::Scrolled;  // the event; default Scrolled
        bool atStart = false;            // the scroll-past events' argument; default false
    };
    // The control's lifetime, and the reports its operations collect.
    struct Lifetime {
        bool Closed = false;                                         // Close() has run; no event is raised any more
        std::shared_ptr<bool> Alive = std::make_shared<bool>(true);  // false once the control is destroyed
        std::vector<std::shared_ptr<void>> Retired;                  // timers and scrollers dropped by Close
        std::vector<PendingReport> PendingReports;  // collected by the running operations, in order; none by default
        Int32 OperationDepth = 0;                   // operations running, nested; 0 by default
    } Life;
    // Whether the control was closed or destroyed since `alive` was copied.
    static bool Gone(const std::shared_ptr<bool>& alive, const Driftpane* self) { return !*alive || self->Life.Closed; }

    // One operation of the control, from its start to its end (a scope).
    // The outermost one raises the reports collected meanwhile when it ends
    // (even when it ends by an exception), unless the control is gone.
    class Operation {
    public:
        explicit Operation(Driftpane& pane);
        // Raises the reports: a handler's exception goes on to the caller
        // (when no other exception is under way).
        ~Operation() noexcept(false);
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        Driftpane& pane_;
        std::shared_ptr<bool> alive_;  // the control's Alive
        int exceptions_;               // exceptions under way at the start
    };
    // Collects a report for the running operation (raised at once, as an
    // operation of its own, when none runs). Nothing once closed.
    void report(Report what, bool atStart = false);

    // Raises an event when the host attached a handler and the control is
    // not closed; false otherwise.
    template <class F, class... A>
    auto raise(const F& f, A&&... args) const {
        using R = decltype(f(std::forward<A>(args)...));
        if constexpr (std::is_void_v<R>) {
            if (f && !Life.Closed) f(std::forward<A>(args)...);
        } else {
            return f && !Life.Closed ? f(std::forward<A>(args)...) : R{};
        }
    }
};

}  // namespace driftpane

// The names as they were before the namespace.
using Driftpane = driftpane::Driftpane;
using Scroller = driftpane::Scroller;
