#pragma once
#include <QSlider>
#include <functional>

// A horizontal slider whose presses are offered to a MouseDown handler
// first. When the handler answers true, the slider does no tracking of its
// own for that press: the following moves go to MouseDrag and the release
// to MouseUp, with x and y measured from the slider's top-left corner.
// Otherwise the slider tracks the pointer as usual.
class PanelSlider : public QSlider {
public:
    explicit PanelSlider(QWidget* parent = nullptr);

    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseDrag;
    std::function<void(int x, int y)> MouseUp;

    // Whether the current press is tracked by the handlers.
    bool OwnTracking() const { return ownTracking_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool ownTracking_ = false;
};
