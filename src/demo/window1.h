#pragma once
#include <QMainWindow>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driftpane/driftpane.h"
#include "host/color.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QScrollBar;
class ColorWell;
class PanelSlider;

namespace Dragables {
enum class Layers : std::int32_t;
class DragableObject;
class DragableTextBox;
}  // namespace Dragables

// The demonstration window: a settings panel across the top (Canvas1,
// scrolled sideways by ScrollBar1) and the canvas control Driftpane1 below
// it, growing and shrinking with the window.
//
// Controls are placed at absolute positions in the window's content area and
// follow its size through their locks: a control locked left and right
// stretches with the width, one locked right only moves with the right edge;
// likewise top and bottom.
//
// Lifecycle: the constructor creates the controls with their design-time
// settings and then attaches their handlers; OpenControls() (also run before
// the window is first shown) raises the controls' Open events in creation
// order and then the window's own Open.
class Window1 : public QMainWindow {
public:
    // The line break of the status texts.
    static std::string EOL() { return "\n"; }
    static constexpr int kContentWidth = 1078;
    static constexpr int kContentHeight = 822;
    static constexpr int kMinimumSize = 64;
    static constexpr int kMaximumSize = 32000;

    explicit Window1(QWidget* parent = nullptr);
    ~Window1() override;

    // ---- Controls, by name (in creation order) ----
    std::unique_ptr<Driftpane> Driftpane1;
    QWidget* Canvas1 = nullptr;
    // The settings panel inside Canvas1. Every control's objectName is its
    // name here.
    QGroupBox* GroupBox2 = nullptr;  // "Scrolling"
    QLabel* Label16 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label14 = nullptr;
    PanelSlider* Slider6 = nullptr;  // scrolling area width / 10
    QLabel* Label13 = nullptr;
    QCheckBox* CheckBox8 = nullptr;  // CumulativeScrolling
    QCheckBox* CheckBox1 = nullptr;  // ScrollPast
    QLabel* Label1 = nullptr;
    std::unique_ptr<ColorWell> ImageWell1;  // scroller colours
    QLabel* Label3 = nullptr;
    QLabel* Label8 = nullptr;
    PanelSlider* Slider4 = nullptr;  // scroller border width
    QLabel* Label9 = nullptr;
    QCheckBox* CheckBox2 = nullptr;  // ScrollerBorders
    QLabel* Label2 = nullptr;
    PanelSlider* Slider2 = nullptr;  // scroller size
    QLabel* Label4 = nullptr;
    PanelSlider* Slider1 = nullptr;  // friction
    QLabel* Label5 = nullptr;
    QGroupBox* GroupBox3 = nullptr;  // "Layers"
    QCheckBox* CheckBox7 = nullptr;   // OverlayImage
    QCheckBox* CheckBox4 = nullptr;   // ScrollingImage
    QCheckBox* CheckBox3 = nullptr;   // BackDrop
    QCheckBox* CheckBox6 = nullptr;   // Dynamic Overlay
    QCheckBox* CheckBox5 = nullptr;   // Dynamic Scrolling Content
    QCheckBox* CheckBox12 = nullptr;  // Spinning Box
    QGroupBox* GroupBox1 = nullptr;   // "General"
    QLabel* Label11 = nullptr;
    QLabel* Label7 = nullptr;
    PanelSlider* Slider3 = nullptr;  // object count / 10
    QLabel* Label6 = nullptr;
    QCheckBox* CheckBox11 = nullptr;  // Interpolation
    PanelSlider* Slider5 = nullptr;   // zoom in percent
    QLabel* Label10 = nullptr;
    QCheckBox* CheckBox10 = nullptr;  // SimulateAlpha
    QCheckBox* CheckBox9 = nullptr;   // NativeScaling
    QComboBox* PopupMenu2 = nullptr;  // render mode
    QLabel* Label12 = nullptr;
    PanelSlider* Slider7 = nullptr;  // scrolling area height / 10
    QScrollBar* ScrollBar1 = nullptr;

    // The dialogs of the scroller colour well; tests replace them.
    // ShowMessage shows a message box; ChooseColor shows the colour picker
    // with a prompt and a starting colour and answers the chosen colour, or
    // nothing when the user cancels.
    std::function<void(const QString& message)> ShowMessage;
    std::function<std::optional<host::Color>(const QString& prompt, host::Color initial)> ChooseColor;

    // ---- The demonstration content (read-only views for inspection) ----
    const std::vector<std::shared_ptr<Dragables::DragableObject>>& Objects() const { return MyObjects; }
    const std::shared_ptr<Dragables::DragableTextBox>& Status() const { return StatusDisplay; }
    const std::shared_ptr<Dragables::DragableObject>& Hovered() const { return HoverObject; }
    // The object picked with the keyboard (Tab), drawn with a focus mark;
    // nullptr while none is.
    const std::shared_ptr<Dragables::DragableObject>& Picked() const { return PickedObject; }
    // What assistive tools call an object: "Box 3", "Image", "Spinning
    // box", "Text box: <its text>".
    std::string ObjectName(const Dragables::DragableObject& object) const;

    // ---- The content area (the window without its menu bar) ----
    int Width() const;
    int Height() const;
    // Resizes the window so that its content area gets this size (within the
    // window's minimum and maximum).
    void setContentSize(int width, int height);
    QWidget* Content() const { return content_; }

    // Raises the Open events of the controls and then the window's own Open,
    // once; later calls do nothing.
    void OpenControls();
    bool IsOpen() const { return opened_; }
    // Raises the controls' Close events, once.
    void CloseControls();

protected:
    // ---- The window's own handlers ----
    virtual void Open();
    virtual void Resizing();

    // ---- Content (window methods) ----
    // Discards all objects and, while "Dynamic Scrolling Content" is
    // checked, builds the demonstration objects.
    virtual void BuildScrollingLayer();
    // The refresh callback of every object: repaints `area` of `layer`.
    void refreshDragable(const Vantry::DoubleRectPtr& area, Dragables::Layers layer);
    // Shows a status message in the status box, when there is one.
    void TextBoxUpdate(const std::string& text);

    // ---- Canvas handlers ----
    virtual void Driftpane1_Open();
    void Driftpane1_ScrollPastX(bool atStart);
    void Driftpane1_ScrollPastY(bool atStart);
    bool Driftpane1_PaintScrollingLayer(host::Graphics& g, host::Graphics* mask, const Vantry::DoubleRectPtr& area,
                                        double scale, double originX, double originY);
    bool Driftpane1_PaintOverlayLayer(host::Graphics& g, host::Graphics* mask, const host::Rect& area);
    bool Driftpane1_PaintDragLayer(host::Graphics& g, host::Graphics* mask, const Vantry::DoubleRectPtr& area,
                                   double scale, double originX, double originY);
    void Driftpane1_Resized();
    void Driftpane1_Scrolled();
    void Driftpane1_ZoomChanged();
    bool Driftpane1_MouseDownOverlayLayer(std::int32_t X, std::int32_t Y);
    bool Driftpane1_MouseDownScrollingLayer(double X, double Y);
    void Driftpane1_MouseDragOverlayLayer(std::int32_t X, std::int32_t Y);
    void Driftpane1_MouseDragScrollingLayer(double X, double Y);
    bool Driftpane1_MouseMoveOverlayLayer(std::int32_t X, std::int32_t Y);
    bool Driftpane1_MouseMoveScrollingLayer(double X, double Y);
    void Driftpane1_MouseUpOverlayLayer(std::int32_t X, std::int32_t Y);
    void Driftpane1_MouseUpScrollingLayer(double X, double Y);
    void Driftpane1_DropObject(host::DragItem& obj, std::int32_t action);

    // ---- Panel handlers ----
    void Slider1_ValueChanged();
    void Slider2_ValueChanged();
    void Slider4_ValueChanged();
    void Slider3_ValueChanged();
    bool Slider3_MouseDown(int x, int y);
    void Slider3_MouseDrag(int x, int y);
    void Slider3_MouseUp(int x, int y);
    void Slider5_ValueChanged();
    bool Slider5_MouseDown(int x, int y);
    void Slider5_MouseDrag(int x, int y);
    void Slider5_MouseUp(int x, int y);
    void Slider6_ValueChanged();
    bool Slider6_MouseDown(int x, int y);
    void Slider6_MouseDrag(int x, int y);
    void Slider6_MouseUp(int x, int y);
    void Slider7_ValueChanged();
    bool Slider7_MouseDown(int x, int y);
    void Slider7_MouseDrag(int x, int y);
    void Slider7_MouseUp(int x, int y);
    void CheckBox1_Action();
    void CheckBox2_Action();
    void CheckBox3_Action();
    void CheckBox4_Action();
    void CheckBox5_Action();
    void CheckBox6_Action();
    void CheckBox7_Action();
    void CheckBox8_Action();
    void CheckBox9_Action();
    void CheckBox10_Action();
    void CheckBox11_Action();
    void CheckBox12_Action();
    void PopupMenu2_Change();
    bool ImageWell1_MouseDown(int x, int y);
    void ImageWell1_Paint(host::Graphics& g);
    virtual void ScrollBar1_Open();
    virtual void ScrollBar1_ValueChanged();

    // ---- Keyboard picking and assistive tools (window1_access.cpp) ----
    // Tab and Shift+Tab pick the next or previous object in view (in
    // reading order, round); false when none is in view (the key then moves
    // the focus on). Ctrl+Tab and Ctrl+Shift+Tab put the object down and
    // move the focus on.
    bool CycleObjects(bool forward);
    // Picks an object: scrolls to show it, draws its focus mark and tells
    // assistive tools.
    void PickObject(const std::shared_ptr<Dragables::DragableObject>& object);
    // Puts the picked object down where it is.
    void PutObjectDown();
    // Moves the picked object by (dx, dy) content pixels within the content.
    void MovePickedObject(double dx, double dy);
    // Arrows move the picked object (Shift: larger steps); Enter and Escape
    // put it down. False for other keys, or with nothing picked.
    bool PickedObjectKey(const host::KeyInput& key);
    // Draws the focus mark of the picked object in a scrolling-layer paint.
    void PaintFocusMark(host::Graphics& g, host::Graphics* mask, double scale, double originX, double originY);
    // The objects were built, dropped, discarded or reordered: numbers the
    // new boxes and tells assistive tools.
    void ObjectsChanged();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ScrollBar1's range: it never falls below its minimum of 0, so a window
    // wider than the panel keeps the panel at its left edge.
    void setScrollBar1Maximum(int maximum);

    struct Lock {
        QWidget* widget;
        bool left, top, right, bottom;
        int rightGap, bottomGap;  // distance to the content's right and bottom edge
    };
    void lock(QWidget* widget, bool left, bool top, bool right, bool bottom);
    void contentResized(QSize size);
    int menuBarHeight() const;

    void createDriftpane1();
    void createCanvas1();
    void createScrollingGroup();
    void createLayersGroup();
    void createGeneralGroup();
    void createSlider7();
    void createScrollBar1();
    void attachPanelHandlers();
    void attachCanvasHandlers();
    // Names the panel's sliders for assistive tools and attaches the
    // canvas's keyboard picking and its description of the objects.
    void attachAccessibility();
    // Repaints the focus mark around the picked object's place.
    void refreshFocusMark();

    bool DraggableTextClick(Dragables::DragableTextBox& box, std::int32_t x, std::int32_t y);
    // Makes a layer picture, or reports why it cannot and answers nullptr.
    host::PicturePtr makeLayerPicture(int width, int height, const char* what);
    // Closes and forgets every demonstration object.
    void discardObjects();

    QWidget* content_ = nullptr;
    std::vector<Lock> locks_;
    QSize laidOut_{kContentWidth, kContentHeight};
    bool opened_ = false;
    bool closed_ = false;

    // The demonstration objects of the canvas in painting order (index 0
    // first, the last on top).
    std::vector<std::shared_ptr<Dragables::DragableObject>> MyObjects;
    // The status text box of the dynamic overlay; nullptr while that layer is off.
    std::shared_ptr<Dragables::DragableTextBox> StatusDisplay;
    // The object under the pointer in the scrolling layer, or nullptr.
    std::shared_ptr<Dragables::DragableObject> HoverObject;
    // The object picked with the keyboard, or nullptr.
    std::shared_ptr<Dragables::DragableObject> PickedObject;
    // The number of each box in its name, by creation (1 first); boxes of
    // earlier builds are forgotten with them. Empty at first.
    std::map<const Dragables::DragableObject*, int> BoxNumbers;
};
