// Code written against the earlier include root: "host/canvas.h" and the
// like compile as before, next to the documented <driftpane/...> forms.
#include "driftpane/driftpane.h"
#include "geometry/doublerect.h"
#include "host/canvas.h"
#include "host/color.h"
#include "host/picture.h"
#include "qt/driftpaneobject.h"
#include "scroller/scroller.h"
#include <driftpane/driftpane.h>
#include <driftpane/host/canvas.h>
#include <driftpane/qt/driftpanewidget.h>
#include <driftpane/version.h>

#include <QApplication>
#include <cstdio>

// Builds a Driftpane widget with headers reached both through the older quoted paths and through
// the <driftpane/...> forms, then checks values reachable through them: the pane's canvas width
// and zoom, a rectangle's right edge (left 1 plus width 3 gives 4), a 4 x 4 alpha picture's width,
// and the green byte of a hex color. The printed version line says ok or wrong, and the exit code
// is 0 only when every check holds.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    driftpane::DriftpaneWidget widget;
    host::Canvas& canvas = widget.pane();
    const Vantry::DoubleRect rect(1, 2, 3, 4);
    const host::PicturePtr picture = host::Picture::NewAlpha(4, 4);
    const bool ok = canvas.Width() >= 0 && rect.right() == 4 && picture->Width() == 4 &&
                    widget.pane().Zoom() == 1 && sizeof(Scroller) > 0 &&
                    host::Color::FromHex(0x102030).Green == 0x20;
    std::printf("Driftpane %s through the earlier include forms: %s\n", driftpane::version(), ok ? "ok" : "wrong");
    return ok ? 0 : 1;
}
