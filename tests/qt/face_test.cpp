// The Qt face: signals chained with the host's own handlers, properties
// that QObject and QPropertyAnimation can drive, slots for scrolling.
#include <gtest/gtest.h>

#include <QMetaProperty>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "host/timer.h"
#include "qt/driftpaneobject.h"
#include "support/driftpane_probe.h"
#include "support/fake_services.h"

using driftpane::DriftpaneObject;
using testsupport::DriftpaneProbe;
using testsupport::ScopedFakeServices;

namespace {

// Each test gets fake services and a probe control opened at 400x300. giveContent sets a 3000x2000
// scrolling layer, and the slots test shows scrolling does nothing without one.
class Face : public ::testing::Test {
protected:
    void SetUp() override {
        pane.setSize(400, 300);
        pane.OpenControl();
    }
    void giveContent() { pane.setScrollingLayerSize(std::make_shared<host::Size>(3000, 2000)); }
    // Declared before the pane, so the services are constructed first and destroyed after it.
    ScopedFakeServices services;
    DriftpaneProbe pane;
    std::vector<std::string> log;
};

}  // namespace

// Handlers set before the face exist are kept, and each signal is emitted right after its handler.
// setZoom(2) causes a scroll and then a zoom change, logged as 20 through int(z * 10).
TEST_F(Face, HandlersSetBeforeTheFaceAndItsSignalsBothRun) {
    pane.events.Scrolled = [&] { log.push_back("handler scrolled"); };
    pane.events.ZoomChanged = [&] { log.push_back("handler zoom"); };
    DriftpaneObject* face = DriftpaneObject::of(pane);
    QObject::connect(face, &DriftpaneObject::scrolled, [&] { log.push_back("signal scrolled"); });
    QObject::connect(face, &DriftpaneObject::zoomChanged, [&](double z) { log.push_back("signal zoom " + std::to_string(int(z * 10))); });
    giveContent();
    // Cleared so the events caused by giving content are not counted.
    log.clear();
    pane.setZoom(2);
    pane.scrollTo(100, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"handler scrolled", "signal scrolled", "handler zoom", "signal zoom 20",
                                             "handler scrolled", "signal scrolled"}));
}

// Here the handler is assigned after the face exists. The test expects it to be chained once
// something connects, so that it runs before the signal.
TEST_F(Face, AHandlerSetAfterTheFaceIsChainedWhenSomethingConnects) {
    DriftpaneObject* face = DriftpaneObject::of(pane);
    pane.events.Scrolled = [&] { log.push_back("handler"); };
    QObject::connect(face, &DriftpaneObject::scrolled, [&] { log.push_back("signal"); });
    giveContent();
    log.clear();
    pane.scrollTo(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"handler", "signal"}));
    // Chaining again wraps nothing twice.
    face->chainEvents();
    // Two more calls must not wrap the handler again: each scroll still logs one handler and one
    // signal.
    face->chainEvents();
    log.clear();
    pane.scrollTo(20, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"handler", "signal"}));
}

TEST_F(Face, TheHandlerOutlivesTheFace) {
    pane.events.Scrolled = [&] { log.push_back("handler"); };
    QPointer<DriftpaneObject> face = DriftpaneObject::of(pane);
    // of returns the same face on every call. The face is a child of the control's widget, so Qt
    // deletes it with the widget.
    EXPECT_EQ(DriftpaneObject::of(pane), face.data());  // one face per control
    EXPECT_EQ(face->parent(), pane.widget());
    // Deleting the face leaves the handler assigned before it in place.
    delete face.data();
    giveContent();
    log.clear();
    pane.scrollTo(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"handler"}));
}

TEST_F(Face, ReportingEventsBecomeSignals) {
    DriftpaneObject* face = DriftpaneObject::of(pane);
    std::vector<QSize> sizes, contents;
    std::vector<std::pair<Qt::Orientation, bool>> past;
    QObject::connect(face, &DriftpaneObject::resized, [&](const QSize& s) { sizes.push_back(s); });
    QObject::connect(face, &DriftpaneObject::contentSizeChanged, [&](const QSize& s) { contents.push_back(s); });
    QObject::connect(face, &DriftpaneObject::scrolledPastEdge,
                     [&](Qt::Orientation o, bool atStart) { past.emplace_back(o, atStart); });
    int lost = 0;
    QObject::connect(face, &DriftpaneObject::focusLost, [&] { ++lost; });

    giveContent();
    pane.setSize(500, 350);
    EXPECT_EQ(sizes.back(), QSize(500, 350));
    EXPECT_EQ(contents, (std::vector<QSize>{QSize(3000, 2000)}));

    // A wheel step up at the top runs past the top edge, reported once.
    pane.MouseWheel(10, 10, 0, -20);
    for (int i = 0; i < 100; ++i) host::VirtualClock::Advance(10);
    ASSERT_EQ(past.size(), 1u);
    EXPECT_EQ(past[0].first, Qt::Vertical);
    EXPECT_TRUE(past[0].second);

    pane.LostFocus();
    EXPECT_EQ(lost, 1);
}

TEST_F(Face, PropertiesReadAndWriteTheControl) {
    giveContent();
    DriftpaneObject* face = DriftpaneObject::of(pane);
    // Each property must exist, have a notify signal, accept the value and read it back equal.
    struct Case {
        const char* name;
        QVariant value;
    };
    const Case cases[] = {
        {"zoom", 1.5},
        {"renderMode", QVariant::fromValue(DriftpaneObject::RenderMode::Raster)},
        {"friction", 35.0},
        {"scrollPast", false},
        {"scrollBarSize", 14},
        {"scrollBarColor", QColor(10, 20, 30)},
        {"scrollBarBorderColor", QColor(200, 100, 50, 128)},
        {"scrollPosition", QPointF(300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QMetaProperty p = face->metaObject()->property(face->metaObject()->indexOfProperty(c.name));
        ASSERT_TRUE(p.isValid());
        ASSERT_TRUE(p.hasNotifySignal());
        EXPECT_TRUE(face->setProperty(c.name, c.value));
        EXPECT_EQ(face->property(c.name), c.value);
    }
    EXPECT_EQ(pane.Zoom(), 1.5);
    EXPECT_EQ(pane.renderMode(), Driftpane::Mode::Raster);
    EXPECT_EQ(pane.Friction, 35.0);
    EXPECT_FALSE(pane.ScrollPast);
    EXPECT_EQ(pane.ScrollBarSize(), 14);
    EXPECT_EQ(pane.ScrollbarColor(), host::Color(10, 20, 30));
    EXPECT_EQ(pane.ScrollbarBorderColor(), host::Color(200, 100, 50, 127));
    // Content x 300 at zoom 1.5 is 450 view units, so the bounds start at -450.
    EXPECT_EQ(pane.scrollBounds()->left(), -450);  // content point 300 at zoom 1.5

    // Without a change to report: drawing on workers, and whether the
    // screen is sharp (read only).
    EXPECT_TRUE(face->setProperty("paintOnWorkers", true));
    EXPECT_TRUE(pane.PaintOnWorkers());
    EXPECT_EQ(face->property("sharp").toBool(), pane.Sharp());
    // sharp is read only, so setProperty reports false.
    EXPECT_FALSE(face->setProperty("sharp", false));
}

// Each setter is called twice with the same value, and only the first call may signal.
TEST_F(Face, SettersSignalChangesOnly) {
    DriftpaneObject* face = DriftpaneObject::of(pane);
    int friction = 0, size = 0, colour = 0;
    QObject::connect(face, &DriftpaneObject::frictionChanged, [&] { ++friction; });
    QObject::connect(face, &DriftpaneObject::scrollBarSizeChanged, [&] { ++size; });
    QObject::connect(face, &DriftpaneObject::scrollBarColorChanged, [&] { ++colour; });
    face->setFriction(30);
    face->setFriction(30);
    face->setScrollBarSize(12);
    face->setScrollBarSize(12);
    face->setScrollBarColor(Qt::red);
    face->setScrollBarColor(Qt::red);
    EXPECT_EQ(friction, 1);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(colour, 1);
}

TEST_F(Face, APropertyAnimationDrivesZoomAndScrollPosition) {
    giveContent();
    DriftpaneObject* face = DriftpaneObject::of(pane);
    QPropertyAnimation zoom(face, "zoom");
    zoom.setStartValue(1.0);
    zoom.setEndValue(2.0);
    zoom.setDuration(100);
    zoom.start();
    zoom.setCurrentTime(50);
    EXPECT_NEAR(pane.Zoom(), 1.5, 0.01);
    zoom.setCurrentTime(100);
    EXPECT_NEAR(pane.Zoom(), 2.0, 0.01);

    QPropertyAnimation scroll(face, "scrollPosition");
    scroll.setStartValue(QPointF(0, 0));
    scroll.setEndValue(QPointF(400, 200));
    scroll.setDuration(100);
    scroll.start();
    scroll.setCurrentTime(50);
    EXPECT_NEAR(face->scrollPosition().x(), 200, 0.5);
    scroll.setCurrentTime(100);
    EXPECT_NEAR(face->scrollPosition().x(), 400, 0.5);
    EXPECT_NEAR(face->scrollPosition().y(), 200, 0.5);
}

// Without content the slots do nothing, throw nothing and leave the scroll bounds null. With
// content, at zoom 1, the right edge is 1000 + 10 + 5 = 1015; minus the 400 width this is 615. y
// stays 50 because that rect is already visible.
TEST_F(Face, SlotsScrollAndDoNothingWithoutContent) {
    DriftpaneObject* face = DriftpaneObject::of(pane);
    face->scrollTo(QPointF(10, 10));  // no content size yet: nothing, nothing thrown
    face->glideTo(QPointF(10, 10));
    face->ensureVisible(QRectF(0, 0, 5, 5));
    EXPECT_FALSE(pane.scrollBounds());
    giveContent();
    face->scrollTo(QPointF(100, 50));
    EXPECT_EQ(face->scrollPosition(), QPointF(100, 50));
    face->ensureVisible(QRectF(1000, 50, 10, 10), QMarginsF(5, 0, 5, 0));
    EXPECT_EQ(face->scrollPosition(), QPointF(615, 50));
}

// A negative zoom is refused: the zoom stays 1.0, no signal is emitted and nothing is thrown.
TEST_F(Face, ARefusedZoomIsReportedNotThrown) {
    DriftpaneObject* face = DriftpaneObject::of(pane);
    int changed = 0;
    QObject::connect(face, &DriftpaneObject::zoomChanged, [&] { ++changed; });
    face->setZoom(-3);
    EXPECT_EQ(pane.Zoom(), 1.0);
    EXPECT_EQ(changed, 0);
}
