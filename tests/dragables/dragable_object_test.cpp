// Hover, press, drag and release of the base object and the repaint
// requests they make.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "dragables/dragables.h"
#include "host/errors.h"

using Dragables::DragableObject;
using Dragables::Layers;
using Dragables::States;
using Vantry::DoubleRect;

namespace {

// One repaint request as the delegate saw it: the area's four values and the layer. The defaulted
// == lets EXPECT_EQ compare whole vectors of calls in order.
struct Call {
    double left, top, width, height;
    Dragables::Layers layer;
    bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << "(" << c.left << ", " << c.top << ", " << c.width << ", " << c.height << ") layer "
              << int(c.layer);
}

// Records every repaint request, copying the area as it was at the call.
struct Recorder {
    std::vector<Call> calls;
    // The lambda captures this, so the Recorder must outlive whatever holds the delegate. The
    // fixture declares rec before obj, so obj is destroyed first.
    Dragables::DragableObject::RefreshDelegate delegate() {
        return [this](const Vantry::DoubleRectPtr& a, Dragables::Layers l) {
            calls.push_back({a->left(), a->top(), a->width(), a->height(), l});
        };
    }
};

Call at(double l, double t, double w, double h, Dragables::Layers layer) { return {l, t, w, h, layer}; }

// Reads the object's current bounds and layer as a Call. It dereferences Bounds(), so it must not
// run after setBounds(nullptr).
Call boundsOf(const Dragables::DragableObject& o) {
    const auto& b = *o.Bounds();
    return {b.left(), b.top(), b.width(), b.height(), o.Layer()};
}

constexpr Layers S = Layers::ScrollingLayer;
constexpr Layers D = Layers::DragLayer;
constexpr Layers T = Layers::StaticLayer;

// Exposes the grip for the tests.
class Probe : public DragableObject {
public:
    using DragableObject::DragableObject;
    double gripX() const { return MouseDownX; }
    double gripY() const { return MouseDownY; }
};

class DragableObjectTest : public ::testing::Test {
protected:
    // An object at (10, 20, 30, 30) with its creation request forgotten.
    void SetUp() override {
        // Creating the object already makes one request, so the log is cleared and each test sees
        // only its own requests.
        obj = std::make_shared<Probe>(DoubleRect::New(10, 20, 30, 30), rec.delegate());
        rec.calls.clear();
    }
    Recorder rec;
    std::shared_ptr<Probe> obj;
};

TEST(DragableObjectCreation, AsksOnceForItsBoundsInTheScrollingLayerAndKeepsACopy) {
    Recorder rec;
    auto given = DoubleRect::New(1, 2, 3, 4);
    DragableObject o(given, rec.delegate());
    EXPECT_EQ(rec.calls, (std::vector<Call>{at(1, 2, 3, 4, S)}));
    EXPECT_EQ(o.State(), States::Normal);
    EXPECT_EQ(o.Layer(), S);
    // After construction, changing the caller's rectangle leaves the object at left 1, so the
    // constructor stored a copy of it.
    given->setLeft(100);
    EXPECT_EQ(o.Bounds()->left(), 1);
}

TEST(DragableObjectCreation, NilDelegateThrowsAtTheFirstRepaintRequest) {
    // The constructor's own request goes through the nil delegate, so construction itself throws.
    EXPECT_THROW(DragableObject(DoubleRect::New(0, 0, 5, 5), nullptr), host::NilObjectException);
}

TEST_F(DragableObjectTest, SettingTheCurrentValuesRequestsNothing) {
    obj->setState(States::Normal);
    obj->setLayer(S);
    obj->setBounds(DoubleRect::New(10, 20, 30, 30));
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(DragableObjectTest, MovingRequestsTheUnionOfOldAndNewPlaceOnce) {
    obj->setBounds(DoubleRect::New(0, 0, 10, 10));
    rec.calls.clear();
    // From (0, 0, 10, 10) to (5, 0, 10, 10), the union runs from left 0 to right 15, hence one
    // request for (0, 0, 15, 10).
    obj->setBounds(DoubleRect::New(5, 0, 10, 10));
    EXPECT_EQ(rec.calls, (std::vector<Call>{at(0, 0, 15, 10, S)}));
}

TEST_F(DragableObjectTest, LayerChangeRepaintsTheOldLayerThenTheNew) {
    // Both requests cover the object's unchanged area, so it is cleared from the old layer and
    // drawn in the new one.
    obj->setLayer(T);
    EXPECT_EQ(rec.calls, (std::vector<Call>{at(10, 20, 30, 30, S), at(10, 20, 30, 30, T)}));
}

TEST_F(DragableObjectTest, ChangingTheReturnedBoundsMovesWithoutRepaint) {
    // Bounds() hands out the stored rectangle itself. Edits through it move the object without any
    // request, so only setBounds repaints.
    obj->Bounds()->setLeft(50);
    EXPECT_EQ(obj->Bounds()->left(), 50);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(DragableObjectTest, NilBoundsAreStoredSilentlyAndMouseMethodsThenThrow) {
    // Nil bounds are kept as given, with no request. Every mouse method then throws
    // NilObjectException instead of testing a point.
    obj->setBounds(nullptr);
    EXPECT_EQ(obj->Bounds(), nullptr);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_THROW(obj->MouseMove(0, 0), host::NilObjectException);
    EXPECT_THROW(obj->MouseDown(0, 0), host::NilObjectException);
    EXPECT_THROW(obj->MouseDrag(0, 0), host::NilObjectException);
    EXPECT_THROW(obj->MouseExit(), host::NilObjectException);
    EXPECT_THROW(obj->MouseUp(0, 0), host::NilObjectException);
}

TEST_F(DragableObjectTest, HoverUsesTheOpenTestAndRepaintsOnlyOnEntering) {
    struct Case {
        int x, y;
        bool on;
    };
    // Bounds (10, 20, 30, 30) span x 10 to 40 and y 20 to 50. Each of the first four points lies
    // on an edge and counts as off, while (11, 30) and (39, 49) are inside.
    for (const Case c : {Case{10, 30, false}, Case{40, 30, false}, Case{20, 20, false}, Case{20, 50, false},
                         Case{11, 30, true}, Case{39, 49, true}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // MouseExit first puts the object back to Normal, so every case starts from outside and
        // entering can be seen.
        obj->MouseExit();
        rec.calls.clear();
        EXPECT_EQ(obj->MouseMove(c.x, c.y), c.on);
        EXPECT_EQ(obj->State(), c.on ? States::Hover : States::Normal);
        EXPECT_EQ(rec.calls.size(), c.on ? 1u : 0u);
    }
    rec.calls.clear();
    EXPECT_TRUE(obj->MouseMove(20, 30));  // already hovering
    EXPECT_FALSE(obj->MouseMove(0, 0));   // off: the state stays for MouseExit
    EXPECT_EQ(obj->State(), States::Hover);
    EXPECT_TRUE(rec.calls.empty());
    // Leaving the hover state is the only change here, and it asks for one repaint of the whole
    // bounds.
    obj->MouseExit();
    EXPECT_EQ(obj->State(), States::Normal);
    EXPECT_EQ(rec.calls, (std::vector<Call>{at(10, 20, 30, 30, S)}));
}

TEST_F(DragableObjectTest, PickUpDragAndDropMoveThroughTheDragLayer) {
    // Pressing switches the layer first, which asks for the scrolling layer and then the drag
    // layer. It then asks once more in the drag layer for the new state.
    ASSERT_TRUE(obj->MouseDown(12.5, 25.5));
    EXPECT_EQ(obj->State(), States::Pressed);
    EXPECT_EQ(obj->Layer(), D);
    // The grip is the corner minus the press point: 10 - 12.5 = -2.5 and 20 - 25.5 = -5.5.
    EXPECT_DOUBLE_EQ(obj->gripX(), -2.5);
    EXPECT_DOUBLE_EQ(obj->gripY(), -5.5);
    EXPECT_EQ(rec.calls, (std::vector<Call>{at(10, 20, 30, 30, S), at(10, 20, 30, 30, D), at(10, 20, 30, 30, D)}));

    rec.calls.clear();
    // The new corner is the pointer plus the grip: 40.5 - 2.5 = 38 and 55.5 - 5.5 = 50. The one
    // request covers the union of (10, 20, 30, 30) and (38, 50, 30, 30), which is (10, 20, 58,
    // 60).
    obj->MouseDrag(40.5, 55.5);
    EXPECT_EQ(boundsOf(*obj), at(38, 50, 30, 30, D));
    EXPECT_EQ(rec.calls, (std::vector<Call>{at(10, 20, 58, 60, D)}));

    rec.calls.clear();
    obj->MouseDrag(40.5, 55.5);  // no move, no request
    EXPECT_TRUE(rec.calls.empty());

    // Release goes to Hover, not Normal, and back to the scrolling layer. The state request comes
    // in the drag layer, then the layer change asks for the old drag layer and the new scrolling
    // layer.
    obj->MouseUp(40, 55);
    EXPECT_EQ(obj->State(), States::Hover);
    EXPECT_EQ(obj->Layer(), S);
    EXPECT_EQ(rec.calls, (std::vector<Call>{at(38, 50, 30, 30, D), at(38, 50, 30, 30, D), at(38, 50, 30, 30, S)}));
}

TEST_F(DragableObjectTest, PressTestsThePointConvertedToInt32WithTheOpenTest) {
    EXPECT_FALSE(obj->MouseDown(20, 20));    // on the top edge
    EXPECT_FALSE(obj->MouseDown(10.9, 30));  // truncates onto the left edge
    EXPECT_EQ(obj->State(), States::Normal);
}

TEST_F(DragableObjectTest, StaticLayerObjectStaysInItsLayerThroughPressAndRelease) {
    obj->setLayer(T);
    rec.calls.clear();
    ASSERT_TRUE(obj->MouseDown(20, 30));
    obj->MouseDrag(25, 30);
    obj->MouseUp(25, 30);
    EXPECT_EQ(obj->Layer(), T);
    EXPECT_EQ(obj->State(), States::Hover);
    for (const Call& c : rec.calls) EXPECT_EQ(c.layer, T);
}

TEST_F(DragableObjectTest, HandlersReceiveInt32CoordinatesAndMayTakePressAndDrag) {
    std::vector<std::pair<int, int>> seen;
    bool take = true;
    // Handlers see the sender and truncated coordinates: (12.7, 25.9) arrives as (12, 25), and
    // (30.2, 40.8) as (30, 40).
    obj->events.MouseDown = [&](DragableObject& sender, std::int32_t x, std::int32_t y) {
        EXPECT_EQ(&sender, obj.get());
        seen.push_back({x, y});
        return take;
    };
    obj->events.MouseDrag = [&](DragableObject&, std::int32_t x, std::int32_t y) {
        seen.push_back({x, y});
        return take;
    };
    // The MouseUp handler returns nothing, so it cannot take the release; it is still called.
    obj->events.MouseUp = [&](DragableObject&, std::int32_t x, std::int32_t y) { seen.push_back({x, y}); };

    EXPECT_TRUE(obj->MouseDown(12.7, 25.9));  // taken: answers true, changes nothing
    EXPECT_EQ(obj->State(), States::Normal);
    EXPECT_EQ(obj->Layer(), S);
    EXPECT_EQ(obj->gripX(), 0);
    obj->MouseDrag(30.2, 40.8);  // taken: no move
    EXPECT_EQ(obj->Bounds()->left(), 10);
    EXPECT_TRUE(rec.calls.empty());

    // With take false the handlers still run and record, but the base handling follows. A grip of
    // 10 - 15 = -5 moves left to 16 - 5 = 11.
    take = false;
    EXPECT_TRUE(obj->MouseDown(15, 25));
    EXPECT_EQ(obj->State(), States::Pressed);
    obj->MouseDrag(16, 25);
    EXPECT_EQ(obj->Bounds()->left(), 11);
    obj->MouseUp(16, 25);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{12, 25}, {30, 40}, {15, 25}, {16, 25}, {16, 25}}));
}

TEST_F(DragableObjectTest, BasePaintDrawsNothing) {
    auto pic = host::Picture::NewAlpha(4, 4);
    EXPECT_FALSE(obj->Paint(pic->Graphics(), nullptr, host::Rect(0, 0, 100, 100), 1, 0, 0));
}

}  // namespace
