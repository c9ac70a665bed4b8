#pragma once
// An opened demonstration window on fake services, and small helpers to
// drive its controls as a user would.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "demo/window1.h"
#include "support/fake_services.h"

namespace demotest {

struct OpenedWindow {
    testsupport::ScopedFakeServices services;
    Window1 window;
    OpenedWindow() { window.OpenControls(); }
    Driftpane& canvas() { return *window.Driftpane1; }
};

inline void sendMouse(QWidget* w, QEvent::Type type, int x, int y) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const QPointF local(x, y);
    QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace demotest
