// driftpane-demo: the demonstration of the Driftpane canvas control.
//
//     driftpane-demo [--screenshot FILE]
//
// Without a display (no DISPLAY or WAYLAND_DISPLAY, or Qt's offscreen or
// minimal platform) the window is rendered offscreen into a PNG file
// (./driftpane-demo.png unless --screenshot names another) and the program
// ends. --screenshot does the same with a display: show, settle, save, quit.
#include <QCommandLineParser>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "demo/app.h"

int main(int argc, char** argv) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
#endif
    App app(argc, argv);
    App::setApplicationName(QStringLiteral("driftpane-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Demonstration of the Driftpane canvas control."));
    parser.addHelpOption();
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Show the window, save a picture of it as PNG to <file> and quit."),
                                  QStringLiteral("file"));
    parser.addOption(screenshot);
    parser.process(app);

    if (parser.isSet(screenshot)) return app.Screenshot(parser.value(screenshot));
    if (App::Headless()) {
        std::fprintf(stderr, "driftpane-demo: no screen to show the window on, saving a picture of it instead\n");
        return app.Screenshot(QStringLiteral("driftpane-demo.png"));
    }
    return app.Run();
}
