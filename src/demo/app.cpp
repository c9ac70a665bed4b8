#include "demo/app.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QWindow>
#include <cstdio>

#include "demo/mainmenubar.h"
#include "demo/window1.h"

App::App(int& argc, char** argv) : QApplication(argc, argv) {}

App::~App() {
    window_.reset();
    MainMenuBar::DeleteShared();
}

App* App::Current() { return dynamic_cast<App*>(QCoreApplication::instance()); }

bool App::Headless() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void App::Start() {
    if (window_) return;
    // The shared menu bar first (File, then Edit), then the default window,
    // which shows it.
    MainMenuBar::Shared();
    window_ = std::make_unique<Window1>();
    window_->OpenControls();
    window_->show();
    // Ask for the keyboard: without a window manager (or before it acts) the
    // window is never activated, and then no shortcut such as Ctrl+Q works.
    window_->activateWindow();
}

int App::Run() {
    Start();
    return exec();
}

int App::Screenshot(const QString& path) {
    Start();
    // Wait until the window is on the screen, then give the pending layout,
    // paint and refresh-timer work a moment to run.
    QElapsedTimer clock;
    clock.start();
    while (!(window_->windowHandle() && window_->windowHandle()->isExposed()) && clock.elapsed() < 3000)
        processEvents(QEventLoop::AllEvents, 20);
    clock.restart();
    while (clock.elapsed() < 200) processEvents(QEventLoop::AllEvents, 20);

    const QPixmap picture = window_->grab();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (picture.isNull() || !picture.save(absolute, "PNG")) {
        std::fprintf(stderr, "driftpane-demo: cannot write the window picture to %s\n",
                     QDir::toNativeSeparators(absolute).toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", QDir::toNativeSeparators(absolute).toLocal8Bit().constData());
    std::fflush(stdout);
    return 0;
}
