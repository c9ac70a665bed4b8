#pragma once
#include <QApplication>
#include <QString>
#include <memory>
#include <string>

class Window1;

// The demonstration application. Start() creates the shared menu bar and the
// default window, opens the window's controls and then the window, and shows
// it; Run() then runs the event loop until the user quits.
class App : public QApplication {
public:
    App(int& argc, char** argv);
    ~App() override;

    // The line separator of every multi-line text of the demonstration: a
    // single line feed, whatever the system.

    // The running application; nullptr when the running application is not
    // an App.
    static App* Current();

    void Start();
    int Run();
    // Lets the shown window settle, saves a picture of the whole window as
    // PNG to `path`, prints the file's path and answers 0; on failure prints
    // why and answers 1.
    int Screenshot(const QString& path);

    Window1* DefaultWindow() const { return window_.get(); }

    // Whether Qt runs without a screen (the offscreen or minimal platform).
    static bool Headless();

private:
    std::unique_ptr<Window1> window_;
};
