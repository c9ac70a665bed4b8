// The canvas boundary and the framework services: callbacks reached through
// real Qt events, exceptions kept out of the event loop, commands run
// without a shell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <stdexcept>

#include "host/canvas.h"
#include "host/services.h"

namespace {

class RecordingCanvas : public host::Canvas {
public:
    bool answerDown = true;
    bool throwOnDown = false;
    std::vector<std::string> calls;
    bool MouseDown(std::int32_t x, std::int32_t y) override {
        calls.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        if (throwOnDown) throw std::runtime_error("handler failed");
        return answerDown;
    }
    void MouseDrag(std::int32_t x, std::int32_t y) override {
        calls.push_back("drag " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseUp(std::int32_t x, std::int32_t y) override {
        calls.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseMove(std::int32_t x, std::int32_t y) override {
        calls.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
};

void mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST(Canvas, DragsAndReleaseFollowOnlyAPressTheControlWanted) {
    for (bool wanted : {true, false}) {
        RecordingCanvas c;
        c.setSize(100, 80);
        c.answerDown = wanted;
        QWidget* w = c.widget();
        mouse(w, QEvent::MouseMove, {5, 6}, Qt::NoButton, Qt::NoButton);
        mouse(w, QEvent::MouseButtonPress, {10, 12}, Qt::LeftButton, Qt::LeftButton);
        mouse(w, QEvent::MouseMove, {20, 22}, Qt::NoButton, Qt::LeftButton);
        mouse(w, QEvent::MouseButtonRelease, {20, 22}, Qt::LeftButton, Qt::NoButton);
        std::vector<std::string> expected{"move 5,6", "down 10,12"};
        if (wanted) expected.insert(expected.end(), {"drag 20,22", "up 20,22"});
        EXPECT_EQ(c.calls, expected) << "press wanted: " << wanted;
    }
}

TEST(Canvas, AnExceptionInACallbackIsReportedAndDoesNotReachTheEventLoop) {
    RecordingCanvas c;
    c.setSize(100, 80);
    c.throwOnDown = true;
    testing::internal::CaptureStderr();
    mouse(c.widget(), QEvent::MouseButtonPress, {1, 2}, Qt::LeftButton, Qt::LeftButton);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("handler failed"), std::string::npos);
    // The press counts as not wanted: no drag follows.
    mouse(c.widget(), QEvent::MouseMove, {3, 3}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(c.calls.size(), 1u);
}

TEST(Canvas, PlatformInvalidateToleratesAreasFarOutsideTheControl) {
    RecordingCanvas c;
    c.setSize(100, 80);
    c.PlatformInvalidate(INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX, false);
    c.PlatformInvalidate(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, false);
    c.PlatformInvalidate(10, 10, -5, 3, false);
    SUCCEED();
}

TEST(Services, CommandsRunWithoutAShellAndAMissingProgramGivesNothing) {
    using namespace std::chrono_literals;
    auto& s = host::services();
    // Shell syntax in an argument stays literal text.
    EXPECT_EQ(s.RunCommand("echo", {"$HOME;", "`true`"}, 5000ms), "$HOME; `true`\n");
    EXPECT_EQ(s.RunCommand("/nonexistent/program", {}, 5000ms), "");
    // A program that does not finish in time gives nothing.
    EXPECT_EQ(s.RunCommand("sleep", {"5"}, 100ms), "");
}

TEST(Services, RandomIntStaysInItsRange) {
    for (int i = 0; i < 200; ++i) {
        int v = host::RandomInt(3, 5);
        EXPECT_GE(v, 3);
        EXPECT_LE(v, 5);
        double d = host::RandomDouble();
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
}

// What a paint has drawn can be read back, pixel for pixel, from a paint on
// a widget placed inside its window (the paint's pixels lie in the window's
// image) and from a picture; pixels that do not line up are refused.
TEST(CanvasPaint, WhatAPaintDrewIsCopiedOutPixelForPixel) {
    struct Reading : host::Canvas {
        host::PicturePtr copy = host::Picture::NewAlpha(20, 10);
        bool copied = false, misaligned = true;
        void Paint(host::Graphics& g, const std::vector<host::Rect>&) override {
            g.setForeColor(host::Color(0, 0, 255));
            g.FillRect(0, 0, Width(), Height());
            g.setForeColor(host::Color(255, 0, 0));
            g.FillRect(12, 6, 3, 2);
            copied = g.CopyAreaTo(host::Rect(10, 5, 20, 10), *copy, 0, 0);
            auto other = host::Picture::NewAlpha(4, 4, 2);  // another device pixel ratio
            misaligned = g.CopyAreaTo(host::Rect(0, 0, 4, 4), *other, 0, 0);
        }
    };
    QWidget window;
    window.resize(120, 80);
    Reading canvas;
    canvas.widget()->setParent(&window);
    canvas.widget()->setGeometry(13, 7, 60, 40);
    window.show();
    QApplication::processEvents();
    canvas.copied = false;
    canvas.widget()->repaint();
    ASSERT_TRUE(canvas.copied);
    EXPECT_FALSE(canvas.misaligned);
    const host::Color red(255, 0, 0), blue(0, 0, 255);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inRed = x >= 2 && x < 5 && y >= 1 && y < 3;
            ASSERT_EQ(canvas.copy->RGBSurface().Pixel(x, y), inRed ? red : blue) << x << "," << y;
        }

    // From a picture at a ratio of 2, into another place of the copy.
    auto picture = host::Picture::NewAlpha(30, 20, 2);
    picture->Graphics().setForeColor(red);
    picture->Graphics().FillRect(3, 4, 1, 1);
    auto copy = host::Picture::NewAlpha(10, 10, 2);
    ASSERT_TRUE(picture->Graphics().CopyAreaTo(host::Rect(2, 3, 4, 4), *copy, 5, 5));
    // Device pixels: logical (6, 6) is red, (5, 5) transparent (nothing was there).
    EXPECT_EQ(copy->RGBSurface().Pixel(12, 13), red);
    EXPECT_EQ(copy->RGBSurface().Pixel(11, 11).Alpha, 255);
}
