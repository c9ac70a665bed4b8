#pragma once
#include <QMainWindow>
#include <QSize>
#include <memory>
#include <vector>

#include "driftpane/driftpane.h"

class QScrollBar;

namespace Dragables {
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
    static constexpr int kContentWidth = 1078;
    static constexpr int kContentHeight = 822;
    static constexpr int kMinimumSize = 64;
    static constexpr int kMaximumSize = 32000;

    explicit Window1(QWidget* parent = nullptr);
    ~Window1() override;

    // ---- Controls, by name (in creation order) ----
    std::unique_ptr<Driftpane> Driftpane1;
    QWidget* Canvas1 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;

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

    // ---- Control handlers ----
    virtual void Driftpane1_Open();
    virtual void ScrollBar1_Open();
    virtual void ScrollBar1_ValueChanged();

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
    void createScrollBar1();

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
};
