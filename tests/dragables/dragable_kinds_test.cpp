// The four kinds of draggable object: painting at a scale and origin, state
// opacities, text box sizing, image hit testing and the spinning box timer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dragables/dragables.h"
#include "host/errors.h"
#include "host/graphics.h"
#include "host/int32.h"
#include "host/picture.h"
#include "host/timer.h"

using Dragables::DragableBox;
using Dragables::DragableImage;
using Dragables::DragableObject;
using Dragables::DragableSpinningBox;
using Dragables::DragableTextBox;
using Dragables::Layers;
using Dragables::States;
using host::Color;
using host::Picture;
using host::PicturePtr;
using Vantry::DoubleRect;

namespace {

// One repaint request stored as plain numbers plus the layer.
struct Call {
    double left, top, width, height;
    Layers layer;
    bool operator==(const Call&) const = default;
};

// Records every repaint request, copying the area as it was at the call.
struct Recorder {
    std::vector<Call> calls;
    // The lambda captures this, so the Recorder must outlive every object holding its delegate.
    DragableObject::RefreshDelegate delegate() {
        return [this](const Vantry::DoubleRectPtr& a, Layers l) {
            calls.push_back({a->left(), a->top(), a->width(), a->height(), l});
        };
    }
};

const Color kRed(255, 0, 0);
// In this host's colour model Alpha 255 is fully transparent; NewAlpha pictures start that way,
// which blank relies on to show nothing was drawn.
constexpr std::uint8_t kClearAlpha = 255;

std::uint8_t alphaAt(Picture& p, int x, int y) { return p.RGBSurface().Pixel(x, y).Alpha; }

bool blank(Picture& p) {
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            if (alphaAt(p, x, y) != kClearAlpha) return false;
    return true;
}

// A solid opaque picture; its 10 x 10 size becomes the image object's size.
PicturePtr opaqueAlphaPicture(int w, int h, Color c) {
    auto p = Picture::NewAlpha(w, h);
    p->Graphics().setForeColor(c);
    p->Graphics().FillRect(0, 0, w, h);
    return p;
}

// Every factory makes an object that shows a 10 x 10 square covering content
// (15, 15) - (25, 25) when idle and unrotated.
struct Kind {
    const char* name;
    std::function<std::shared_ptr<DragableObject>(Recorder&)> make;
};

// Built once and shared by the tests; each factory takes the test's own Recorder so repaint
// requests go to that test.
const std::vector<Kind>& shapeKinds() {
    static const std::vector<Kind> kinds = {
        {"box",
         [](Recorder& r) {
             return std::make_shared<DragableBox>(DoubleRect::New(15, 15, 10, 10), r.delegate(),
                                                  Layers::ScrollingLayer, kRed);
         }},
        {"spinning box",
         [](Recorder& r) {
             // Bounds double to (10, 10, 20, 20); the square turns about (20, 20).
             return std::make_shared<DragableSpinningBox>(DoubleRect::New(10, 10, 10, 10), r.delegate(),
                                                          Layers::ScrollingLayer, kRed);
         }},
        {"image",
         [](Recorder& r) {
             // The 99 x 99 asked for is replaced by the picture's 10 x 10.
             return std::make_shared<DragableImage>(DoubleRect::New(15, 15, 99, 99), r.delegate(),
                                                    Layers::ScrollingLayer, opaqueAlphaPicture(10, 10, kRed));
         }},
    };
    return kinds;
}

// ---------------------------------------------------------------- painting

TEST(DragableKinds, PaintPlacesTheObjectAtScaleTimesContentMinusOrigin) {
    for (const Kind& k : shapeKinds()) {
        SCOPED_TRACE(k.name);
        Recorder rec;
        auto obj = k.make(rec);
        auto pic = Picture::NewAlpha(60, 60);
        // Scale 2, origin (5, 5): content (15, 15) - (25, 25) lands on (20, 20) - (40, 40).
        ASSERT_TRUE(obj->Paint(pic->Graphics(), nullptr, host::Rect(0, 0, 100, 100), 2, 5, 5));
        for (auto [x, y] : {std::pair{21, 21}, {38, 38}, {30, 30}, {21, 38}})
            EXPECT_NE(alphaAt(*pic, x, y), kClearAlpha) << x << "," << y;
        // Points 2 pixels beyond each edge, plus one far outside, must stay clear.
        for (auto [x, y] : {std::pair{18, 30}, {42, 30}, {30, 18}, {30, 42}, {10, 10}})
            EXPECT_EQ(alphaAt(*pic, x, y), kClearAlpha) << x << "," << y;
    }
}

// fill is the shape's opacity in percent; the expected alpha is 255 x (1 - fill / 100), so Normal
// gives 76.5, Hover 51, Pressed 25.5, and the unknown state 7 gives 255, nothing drawn; the
// tolerance is 3.
TEST(DragableKinds, StateShowsAsShapeOpacity) {
    struct Case {
        States state;
        double fill;
    };
    for (const Kind& k : shapeKinds())
        for (const Case c : {Case{States::Normal, 70}, Case{States::Hover, 80}, Case{States::Pressed, 90},
                             Case{States(7), 0}}) {
            SCOPED_TRACE(testing::Message() << k.name << " state " << int(c.state));
            Recorder rec;
            auto obj = k.make(rec);
            obj->setState(c.state);
            auto pic = Picture::NewAlpha(40, 40);
            obj->Paint(pic->Graphics(), nullptr, host::Rect(0, 0, 40, 40), 1, 0, 0);
            EXPECT_NEAR(alphaAt(*pic, 20, 20), 255 * (1 - c.fill / 100), 3);
        }
}

TEST(DragableKinds, PaintSkipsAnAreaThatMissesTheBounds) {
    struct Case {
        host::Rect area;
        bool draws;
    };
    // Bounds (15, 15, 10, 10) for the box; the open test makes a touching
    // area a miss.
    for (const Case c : {Case{host::Rect(25, 15, 10, 10), false}, Case{host::Rect(0, 0, 15, 100), false},
                         Case{host::Rect(15, 25, 10, 10), false}, Case{host::Rect(24, 24, 10, 10), true}}) {
        Recorder rec;
        DragableBox box(DoubleRect::New(15, 15, 10, 10), rec.delegate(), Layers::ScrollingLayer, kRed);
        auto pic = Picture::NewAlpha(40, 40);
        // Paint's result says whether it drew, and blank confirms it against the pixels.
        EXPECT_EQ(box.Paint(pic->Graphics(), nullptr, c.area, 1, 0, 0), c.draws) << c.area.Left << "," << c.area.Top;
        EXPECT_EQ(blank(*pic), !c.draws);
    }
    // The text box uses the closed test: touching counts.
    Recorder rec;
    DragableTextBox text(DoubleRect::New(15, 15, 10, 10), rec.delegate(), Layers::ScrollingLayer, kRed, "");
    auto pic = Picture::NewAlpha(40, 40);
    // (25, 15) touches the right edge and counts for the text box; (26, 15) leaves a one-unit gap.
    EXPECT_TRUE(text.Paint(pic->Graphics(), nullptr, host::Rect(25, 15, 10, 10), 1, 0, 0));
    EXPECT_FALSE(text.Paint(pic->Graphics(), nullptr, host::Rect(26, 15, 10, 10), 1, 0, 0));
}

TEST(DragableKinds, MaskGraphicsGetsTheShapeInBlack) {
    for (const Kind& k : shapeKinds()) {
        SCOPED_TRACE(k.name);
        Recorder rec;
        auto obj = k.make(rec);
        obj->setState(States::Pressed);
        // In a 32-bit picture's mask white is transparent and black opaque; the mask is cleared to
        // white, Value 1.0, and the shape must appear dark at its centre while (35, 35) stays
        // white.
        auto pic = Picture::New32(40, 40);
        host::Graphics& mask = pic->Mask()->Graphics();
        mask.ClearRect(0, 0, 40, 40);  // all transparent
        ASSERT_TRUE(obj->Paint(pic->Graphics(), &mask, host::Rect(0, 0, 40, 40), 1, 0, 0));
        EXPECT_LT(pic->Mask()->RGBSurface().Pixel(20, 20).Value(), 0.2);
        EXPECT_DOUBLE_EQ(pic->Mask()->RGBSurface().Pixel(35, 35).Value(), 1.0);
    }
}

// ---------------------------------------------------------------- text box

// Measures like the text box does: at its text size for scale 1.
struct Measure {
    PicturePtr pic = Picture::New32(1, 1);
    // The text size is set before any measuring, so widths and heights match the box's own
    // measurement.
    Measure() { pic->Graphics().setTextSize(DragableTextBox::TextSizeAtScale1); }
    double width(const std::string& s) { return pic->Graphics().StringWidth(s); }
    double height(const std::string& s, double wrap) { return pic->Graphics().StringHeight(s, wrap); }
};

TEST(DragableTextBox, SizesItselfToItsTextKeepingCentreAndTop) {
    Measure m;
    Recorder rec;
    DragableTextBox box(DoubleRect::New(100, 50, 100, 100), rec.delegate(), Layers::StaticLayer, kRed, "Hello");
    // The width is the text width plus 20; the height is the text height at that width plus 10;
    // the centre 100 + 100 / 2 = 150 and the top 50 are kept.
    const double w = m.width("Hello") + 20;
    EXPECT_DOUBLE_EQ(box.Bounds()->width(), w);
    EXPECT_DOUBLE_EQ(box.Bounds()->height(), m.height("Hello", host::Int32(w)) + 10);
    EXPECT_DOUBLE_EQ(box.Bounds()->HorizontalCenter(), 150);
    EXPECT_DOUBLE_EQ(box.Bounds()->top(), 50);
    EXPECT_EQ(box.Layer(), Layers::StaticLayer);
    EXPECT_EQ(box.Text(), "Hello");
}

TEST(DragableTextBox, WidestLineSetsTheWidthAndAllLinesTheHeight) {
    Measure m;
    Recorder rec;
    // Four lines, one of them empty, so the height exceeds three single-line heights.
    const std::string text = "a\nmuch longer line\n\nb";
    DragableTextBox box(DoubleRect::New(0, 0, 10, 10), rec.delegate(), Layers::ScrollingLayer, kRed, text);
    EXPECT_DOUBLE_EQ(box.Bounds()->width(), m.width("much longer line") + 20);
    EXPECT_GT(box.Bounds()->height(), 3 * m.height("a", 0));
}

TEST(DragableTextBox, EmptyTextKeepsTheGivenSize) {
    Recorder rec;
    DragableTextBox box(DoubleRect::New(1, 2, 30, 40), rec.delegate(), Layers::ScrollingLayer, kRed, "");
    // Operator_Compare returns 0 when the rectangles are equal.
    EXPECT_EQ(box.Bounds()->Operator_Compare(DoubleRect::New(1, 2, 30, 40)), 0);
}

TEST(DragableTextBox, LongerTextGrowsAboutTheCentreAndADraggedBoxKeepsItsGrip) {
    Recorder rec;
    DragableTextBox box(DoubleRect::New(100, 50, 100, 100), rec.delegate(), Layers::ScrollingLayer, kRed, "ab");
    const auto before = box.Bounds()->Clone();
    // A press 3 units inside the left edge, at y 60, gives the grip offset used by the drag below.
    ASSERT_TRUE(box.MouseDown(before->left() + 3, 60));
    rec.calls.clear();

    box.setText("a much longer text than before");
    const auto after = box.Bounds()->Clone();
    const double grow = after->width() - before->width();
    EXPECT_GT(grow, 0);
    // The box grows equally on both sides, so its left edge moves by half the growth.
    EXPECT_DOUBLE_EQ(after->left(), before->left() - grow / 2);
    EXPECT_DOUBLE_EQ(after->top(), before->top());
    // The old place lies inside the new one, so the union equals the new bounds; the layer is
    // DragLayer because the pressed box has moved there.
    ASSERT_EQ(rec.calls.size(), 2u);  // the union of old and new place, then the box
    EXPECT_DOUBLE_EQ(rec.calls[0].left, after->left());
    EXPECT_DOUBLE_EQ(rec.calls[0].width, after->width());
    EXPECT_EQ(rec.calls[0].layer, Layers::DragLayer);

    // Dragging to the same pointer position keeps the shifted left, so the grip was updated with
    // the new bounds.
    box.MouseDrag(before->left() + 3, 60);  // the pointer has not moved
    EXPECT_DOUBLE_EQ(box.Bounds()->left(), after->left());

    rec.calls.clear();
    box.setText("a much longer text than before");
    // Setting the same text again asks for no repaint.
    EXPECT_TRUE(rec.calls.empty());
}

TEST(DragableTextBox, ClickHandlerMayChangeTheText) {
    Recorder rec;
    auto box = std::make_shared<DragableTextBox>(DoubleRect::New(0, 0, 100, 100), rec.delegate(),
                                                 Layers::ScrollingLayer, kRed, "");
    // A fractional press point reaches the handler truncated: 40.7 becomes 40 and 30.2 becomes 30.
    // The handler returns false, yet the press is still taken and the state becomes Pressed.
    box->events.MouseDown = [](DragableObject& sender, std::int32_t x, std::int32_t y) {
        static_cast<DragableTextBox&>(sender).setText("X: " + std::to_string(x) + " Y: " + std::to_string(y));
        return false;
    };
    ASSERT_TRUE(box->MouseDown(40.7, 30.2));
    EXPECT_EQ(box->Text(), "X: 40 Y: 30");
    EXPECT_EQ(box->State(), States::Pressed);
}

TEST(DragableTextBox, PaintsTheRoundedBoxWithTheStateAlphaAtTheScale) {
    struct Case {
        States state;
        int alpha;
    };
    // The text box uses its own alphas per state, not the shapes' opacities.
    for (const Case c : {Case{States::Normal, 120}, Case{States::Hover, 60}, Case{States::Pressed, 30}}) {
        SCOPED_TRACE(int(c.state));
        Recorder rec;
        DragableTextBox box(DoubleRect::New(15, 15, 30, 20), rec.delegate(), Layers::ScrollingLayer,
                            Color(200, 100, 0), "");
        box.setState(c.state);
        auto pic = Picture::NewAlpha(100, 70);
        // Scale 2, origin (5, 5): the box covers (20, 20) - (80, 60).
        ASSERT_TRUE(box.Paint(pic->Graphics(), nullptr, host::Rect(0, 0, 100, 100), 2, 5, 5));
        // The box (15, 15, 30, 20) at scale 2 from origin 5 spans x 20 to 80 and y 20 to 60; (78,
        // 40) is inside, x 82 and y 18 are outside, and y 22 is inside.
        const Color mid = pic->RGBSurface().Pixel(78, 40);
        EXPECT_NEAR(mid.Alpha, c.alpha, 3);
        EXPECT_EQ(alphaAt(*pic, 82, 40), kClearAlpha);
        EXPECT_EQ(alphaAt(*pic, 40, 18), kClearAlpha);
        EXPECT_NE(alphaAt(*pic, 40, 22), kClearAlpha);
        // Rounded corners of radius 15: the very corner stays clear.
        EXPECT_EQ(alphaAt(*pic, 20, 20), kClearAlpha);
        // Paint leaves the graphics' text size at the scaled size.
        EXPECT_DOUBLE_EQ(pic->Graphics().TextSize(), 20);
    }
}

TEST(DragableTextBox, DrawsItsTextInTheTextColour) {
    Recorder rec;
    DragableTextBox box(DoubleRect::New(0, 0, 10, 10), rec.delegate(), Layers::ScrollingLayer, Color(0, 0, 0),
                        "MMMM");
    box.setState(States::Pressed);
    box.TextColor = Color(0, 255, 0);
    auto pic = Picture::NewAlpha(200, 100);
    ASSERT_TRUE(box.Paint(pic->Graphics(), nullptr, host::Rect(0, 0, 200, 100), 2, 0, 0));
    int green = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const Color c = pic->RGBSurface().Pixel(x, y);
            // Green, nearly opaque pixels can only come from the text, since the box is black and
            // drawn at Pressed alpha 30.
            if (c.Green > 200 && c.Red < 50 && c.Alpha < 50) ++green;
        }
    EXPECT_GT(green, 10);
}

// ---------------------------------------------------------------- image

// 20 x 10 pictures, opaque on the left half and transparent on the right,
// through an alpha channel or through a mask.
PicturePtr halfAlpha() {
    // Only the left 10 columns are filled; the right half keeps the transparent start value.
    auto p = Picture::NewAlpha(20, 10);
    p->Graphics().setForeColor(kRed);
    p->Graphics().FillRect(0, 0, 10, 10);
    return p;
}

// The whole picture is red; a white mask over the right half makes that half transparent.
PicturePtr halfMasked() {
    auto p = Picture::New32(20, 10);
    p->Graphics().setForeColor(kRed);
    p->Graphics().FillRect(0, 0, 20, 10);
    host::Graphics& m = p->Mask()->Graphics();
    m.setForeColor(Color(255, 255, 255));
    m.FillRect(10, 0, 10, 10);
    return p;
}

TEST(DragableImage, TakesThePictureSizeAndNeedsAPicture) {
    Recorder rec;
    auto asked = DoubleRect::New(0, 0, 10, 10);
    DragableImage img(asked, rec.delegate(), Layers::DragLayer, Picture::NewAlpha(40, 30));
    EXPECT_EQ(img.Bounds()->Operator_Compare(DoubleRect::New(0, 0, 40, 30)), 0);
    // The constructor writes the picture's size into the rectangle it was given, so the caller's
    // object changes too.
    EXPECT_EQ(asked->width(), 40);  // the caller's rectangle is changed
    EXPECT_EQ(img.Layer(), Layers::DragLayer);
    // A null picture throws NilObjectException.
    EXPECT_THROW(DragableImage(DoubleRect::New(0, 0, 10, 10), rec.delegate(), Layers::ScrollingLayer, nullptr),
                 host::NilObjectException);
}

TEST(DragableImage, HoverFollowsTheOpaquePixels) {
    struct Case {
        int x, y;
        bool hit;
        States after;  // from Hover
    };
    // The picture is 20 x 10 at (100, 100). Inside the box but on a transparent pixel, the move
    // misses and resets the state to Normal; outside the box, the state is left as it was.
    const std::vector<Case> cases = {
        {105, 105, true, States::Hover},    // opaque
        {100, 100, true, States::Hover},    // corner: the box test is closed
        {115, 105, false, States::Normal},  // transparent pixel inside the box
        {120, 105, false, States::Normal},  // right edge: the column past the picture
        {105, 110, false, States::Normal},  // bottom edge
        {99, 105, false, States::Hover},    // outside: the state stays
        {105, 111, false, States::Hover},
    };
    for (auto [name, make] : {std::pair{"alpha", &halfAlpha}, {"masked", &halfMasked}})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << name << " " << c.x << "," << c.y);
            Recorder rec;
            DragableImage img(DoubleRect::New(100, 100, 1, 1), rec.delegate(), Layers::ScrollingLayer, make());
            img.setState(States::Hover);
            EXPECT_EQ(img.MouseMove(c.x, c.y), c.hit);
            EXPECT_EQ(img.State(), c.after);
        }
}

TEST(DragableImage, PictureWithoutMaskIsOpaqueEverywhere) {
    Recorder rec;
    // A 32-bit picture whose mask was never drawn on counts as opaque at (7, 7).
    DragableImage img(DoubleRect::New(0, 0, 1, 1), rec.delegate(), Layers::ScrollingLayer, Picture::New32(8, 8));
    EXPECT_TRUE(img.MouseMove(7, 7));
}

TEST(DragableImage, IntegerPressGoesThroughThePixelTestTheDoublePressDoesNot) {
    Recorder rec;
    DragableImage img(DoubleRect::New(100, 100, 1, 1), rec.delegate(), Layers::ScrollingLayer, halfAlpha());
    // The integer press tests the pixel: at the transparent (115, 105) it is refused and the layer
    // and state stay as they were; at the opaque (105, 105) it moves the image to DragLayer and
    // presses it.
    EXPECT_FALSE(img.MouseDown(std::int32_t(115), std::int32_t(105)));
    EXPECT_EQ(img.Layer(), Layers::ScrollingLayer);
    EXPECT_EQ(img.State(), States::Normal);

    EXPECT_TRUE(img.MouseDown(std::int32_t(105), std::int32_t(105)));
    EXPECT_EQ(img.Layer(), Layers::DragLayer);
    EXPECT_EQ(img.State(), States::Pressed);

    DragableImage other(DoubleRect::New(100, 100, 1, 1), rec.delegate(), Layers::ScrollingLayer, halfAlpha());
    // The double press tests only the rectangle, so the transparent point is accepted.
    EXPECT_TRUE(other.MouseDown(115.0, 105.0));  // rectangle only
}

// ---------------------------------------------------------------- spinning box

class SpinProbe : public DragableSpinningBox {
public:
    using DragableSpinningBox::DragableSpinningBox;
    // Exposes the protected rotation angle, in radians.
    double angle() const { return Rotation; }
};

TEST(DragableSpinningBox, DoublesItsBoundsWithoutRepaintAndTurnsAboutTheFarCorner) {
    Recorder rec;
    SpinProbe box(DoubleRect::New(100, 100, 40, 40), rec.delegate(), Layers::ScrollingLayer, kRed);
    EXPECT_EQ(box.Bounds()->Operator_Compare(DoubleRect::New(100, 100, 80, 80)), 0);
    // The only repaint has the original 40 x 40 rectangle; doubling the bounds asks for none.
    EXPECT_EQ(rec.calls, (std::vector<Call>{{100, 100, 40, 40, Layers::ScrollingLayer}}));

    // Unrotated, the 40 x 40 square covers (120, 120) - (160, 160).
    auto pic = Picture::NewAlpha(80, 80);
    // At scale 1 from origin 100, pixel = content - 100, so the square from 120 to 160 covers
    // pixels 20 to 60; 22 and 58 are inside, 17 and 66 outside.
    ASSERT_TRUE(box.Paint(pic->Graphics(), nullptr, host::Rect(100, 100, 80, 80), 1, 100, 100));
    EXPECT_NE(alphaAt(*pic, 22, 22), kClearAlpha);
    EXPECT_NE(alphaAt(*pic, 58, 58), kClearAlpha);
    EXPECT_EQ(alphaAt(*pic, 17, 40), kClearAlpha);
    EXPECT_EQ(alphaAt(*pic, 40, 66), kClearAlpha);
}

TEST(DragableSpinningBox, EveryTickTurnsAndRepaintsAndTheAngleWrapsAfter64Ticks) {
    Recorder rec;
    SpinProbe box(DoubleRect::New(100, 100, 40, 40), rec.delegate(), Layers::StaticLayer, kRed);
    rec.calls.clear();
    // One tick every 50 ms of virtual time: at 49 ms nothing happens, the 50th ms turns the box by
    // 0.1 rad and repaints the whole doubled 80 x 80 bounds on its layer.
    host::VirtualClock::Advance(49);
    EXPECT_TRUE(rec.calls.empty());
    host::VirtualClock::Advance(1);
    EXPECT_DOUBLE_EQ(box.angle(), 0.1);
    EXPECT_EQ(rec.calls, (std::vector<Call>{{100, 100, 80, 80, Layers::StaticLayer}}));

    // After 8 ticks the angle is 0.8 rad: the swung corner now covers pixel (40, 66) while the old
    // corner pixel (58, 58) is clear.
    host::VirtualClock::Advance(7 * 50);  // 0.8 rad: the corners swing out
    auto pic = Picture::NewAlpha(80, 80);
    box.Paint(pic->Graphics(), nullptr, host::Rect(100, 100, 80, 80), 1, 100, 100);
    EXPECT_NE(alphaAt(*pic, 40, 66), kClearAlpha);
    EXPECT_EQ(alphaAt(*pic, 58, 58), kClearAlpha);

    // After 63 ticks the angle is 6.3; the 64th tick gives exactly 0, not 6.4, and each tick made
    // one repaint.
    host::VirtualClock::Advance(55 * 50);  // 63 ticks
    EXPECT_NEAR(box.angle(), 6.3, 1e-9);
    EXPECT_LE(box.angle(), 6.3);
    host::VirtualClock::Advance(50);
    EXPECT_EQ(box.angle(), 0);
    EXPECT_EQ(rec.calls.size(), 64u);
}

TEST(DragableSpinningBox, StopStartAndClose) {
    Recorder rec;
    SpinProbe box(DoubleRect::New(0, 0, 10, 10), rec.delegate(), Layers::ScrollingLayer, kRed);
    rec.calls.clear();
    // A stopped box makes no repaint in 200 ms, four ticks' worth; after Start, 50 ms gives one.
    box.Stop();
    host::VirtualClock::Advance(200);
    EXPECT_TRUE(rec.calls.empty());
    box.Start();
    host::VirtualClock::Advance(50);
    EXPECT_EQ(rec.calls.size(), 1u);

    // Close drops the bounds without a repaint and stops the ticks; afterwards Paint, MouseMove
    // and Start throw NilObjectException, while Stop and a second Close do not.
    box.Close();
    EXPECT_EQ(box.Bounds(), nullptr);
    EXPECT_EQ(rec.calls.size(), 1u);  // no repaint for dropping the bounds
    host::VirtualClock::Advance(200);
    EXPECT_EQ(rec.calls.size(), 1u);
    auto pic = Picture::NewAlpha(4, 4);
    EXPECT_THROW(box.Paint(pic->Graphics(), nullptr, host::Rect(0, 0, 4, 4), 1, 0, 0), host::NilObjectException);
    EXPECT_THROW(box.MouseMove(1, 1), host::NilObjectException);
    EXPECT_THROW(box.Start(), host::NilObjectException);
    EXPECT_NO_THROW(box.Stop());
    EXPECT_NO_THROW(box.Close());
}

}  // namespace
