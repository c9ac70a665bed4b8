// The built executable and its resources, as a user gets them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "demo/resources.h"
#include "host/color.h"

#ifndef DRIFTPANE_DEMO_EXECUTABLE
#error "DRIFTPANE_DEMO_EXECUTABLE must name the built driftpane-demo"
#endif

namespace {

// Path of the built demo, fixed when this test is compiled; the #error above stops the build when
// it is not defined, so every test here runs that same file.
const QString kExecutable = QStringLiteral(DRIFTPANE_DEMO_EXECUTABLE);

// The resources folder beside the built executable, which is where a user who takes the build
// finds it; tests that pass it need the demo built with its resources copied there.
std::filesystem::path builtResources() {
    return std::filesystem::path(DRIFTPANE_DEMO_EXECUTABLE).parent_path() / "resources";
}

}  // namespace

TEST(DemoExecutable, SavesAPictureOfTheWholeWindowWithoutADisplay) {
    struct Case {
        const char* what;
        bool screenshotArgument;
        bool platformGiven;  // QT_QPA_PLATFORM=offscreen, else no display variables at all
    };
    // The third case removes QT_QPA_PLATFORM as well as both display variables, so the demo must
    // still produce its picture with no platform named and no display reachable.
    for (Case c : {Case{"--screenshot, offscreen platform", true, true},
                   Case{"no arguments, offscreen platform", false, true},
                   Case{"no arguments, no display", false, false}}) {
        SCOPED_TRACE(c.what);
        // Asserting inside the loop stops the whole test at the first case when the executable is
        // missing, instead of failing three times.
        ASSERT_TRUE(QFileInfo(kExecutable).isExecutable()) << "build driftpane-demo first";
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Without --screenshot the demo is expected to write driftpane-demo.png into its working
        // directory, which is set to this temporary folder below, so both kinds of case end in a
        // file the QTemporaryDir deletes.
        const QString expected = QDir(dir.path()).absoluteFilePath(
            c.screenshotArgument ? QStringLiteral("shot.png") : QStringLiteral("driftpane-demo.png"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removing both display variables keeps the demo from reaching a real display even when
        // the tests run inside a desktop session.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (c.platformGiven)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        else
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        QProcess demo;
        demo.setProcessEnvironment(env);
        demo.setWorkingDirectory(dir.path());
        QStringList args;
        if (c.screenshotArgument) args << QStringLiteral("--screenshot") << expected;
        demo.start(kExecutable, args);
        // The 60 s limit turns a hang into a failure instead of a blocked test run.
        ASSERT_TRUE(demo.waitForFinished(60000)) << "the demo did not end";
        // The demo's stdout is trimmed and must equal the picture path in native separator form,
        // so on Windows it is compared with backslashes.
        const QString out = QString::fromLocal8Bit(demo.readAllStandardOutput()).trimmed();
        const QString err = QString::fromLocal8Bit(demo.readAllStandardError());
        // A crash makes the exit code meaningless, so the case stops here and shows stderr.
        ASSERT_EQ(demo.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(demo.exitCode(), 0) << err.toStdString();
        EXPECT_EQ(out, QDir::toNativeSeparators(expected));

        // Loading through QImage proves the file exists and is a readable picture, not just that
        // the path was printed.
        QImage shot(expected);
        ASSERT_FALSE(shot.isNull()) << "no picture at " << expected.toStdString();
        // The content area is 1078 x 822; the menu bar adds a row above it.
        EXPECT_EQ(shot.width(), 1078);
        // The height is a range because the menu bar's height depends on the platform style; up to
        // 80 rows above the 822 of content are allowed.
        EXPECT_GE(shot.height(), 822);
        EXPECT_LE(shot.height(), 822 + 80);
    }
}

TEST(DemoExecutable, ReportsAPictureThatCannotBeWritten) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess demo;
    demo.setProcessEnvironment(env);
    // The folder does not exist, so the save must fail with exit code 1 and a "cannot write"
    // message on stderr; only the platform is set here and any inherited DISPLAY is left in place.
    demo.start(kExecutable, {QStringLiteral("--screenshot"), QStringLiteral("/nonexistent-folder/shot.png")});
    ASSERT_TRUE(demo.waitForFinished(60000));
    EXPECT_EQ(demo.exitCode(), 1);
    EXPECT_TRUE(demo.readAllStandardError().contains("cannot write"));
}

// A real key press on a real display: Ctrl+Q typed into the demo quits it,
// also while no window manager has activated its window.
TEST(DemoExecutable, CtrlQTypedOnAnXServerQuits) {
    // findExecutable searches PATH; when either tool is absent the test is skipped, not failed.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfb.isEmpty() || xdotool.isEmpty()) GTEST_SKIP() << "needs Xvfb and xdotool";

    // An X server of its own, on the first free display it finds.
    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    // With -displayfd 1 Xvfb picks a free display number itself and writes it to its stdout, so
    // runs in parallel do not fight over a fixed number; -nolisten tcp keeps the server local.
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted(10000));
    QString display;
    // Polls up to 100 times at 100 ms, about 10 s in all, until the number has been printed.
    for (int i = 0; i < 100 && display.isEmpty(); ++i) {
        server.waitForReadyRead(100);
        display = QString::fromLatin1(server.readAllStandardOutput()).trimmed();
    }
    ASSERT_FALSE(display.isEmpty()) << "Xvfb gave no display";

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The printed number becomes the DISPLAY value, for example "1" gives ":1"; xcb forces the X11
    // platform plugin so the demo uses this server.
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess demo;
    demo.setProcessEnvironment(env);
    demo.start(kExecutable, {});
    ASSERT_TRUE(demo.waitForStarted(10000));

    // Runs one xdotool command in the same environment, so it talks to this Xvfb, waits up to 10 s
    // and returns its trimmed stdout.
    auto xdo = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, args);
        p.waitForFinished(10000);
        return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    };
    // Wait for the window, then type Ctrl+Q with the pointer over it.
    QString window;
    // Stops early once the demo has ended; the search matches visible windows of class "driftpane"
    // and keeps only the first line when several match.
    for (int i = 0; i < 100 && window.isEmpty() && demo.state() == QProcess::Running; ++i) {
        window = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                      QStringLiteral("driftpane")})
                     .section(QLatin1Char('\n'), 0, 0);
        // waitForFinished(100) serves as a 100 ms pause that also returns as soon as the demo
        // exits.
        if (window.isEmpty()) demo.waitForFinished(100);
    }
    // EXPECT rather than ASSERT lets the test go on to the cleanup below; when the demo has
    // already ended, the message adds its exit code and stderr.
    EXPECT_FALSE(window.isEmpty()) << "no demo window appeared"
                                   << (demo.state() == QProcess::Running
                                           ? QString()
                                           : QStringLiteral("; the demo ended with %1: ").arg(demo.exitCode()) +
                                                 QString::fromLocal8Bit(demo.readAllStandardError()))
                                          .toStdString();
    // The window asks for the keyboard when shown: wait until it has it.
    bool focused = false;
    for (int i = 0; i < 100 && !focused && demo.state() == QProcess::Running; ++i) {
        // getwindowfocus prints the focused window's id, which must equal the id found by the
        // search.
        focused = xdo({QStringLiteral("getwindowfocus")}) == window;
        if (!focused) demo.waitForFinished(100);
    }
    EXPECT_TRUE(focused) << "the demo window never got the keyboard";
    // These are screen coordinates on the 1280 x 1024 Xvfb screen.
    xdo({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("500")});
    xdo({QStringLiteral("key"), QStringLiteral("ctrl+q")});
    const bool quit = demo.waitForFinished(15000);
    EXPECT_TRUE(quit) << "Ctrl+Q did not quit the demo";
    // A demo still running after 15 s is killed so it does not outlive the test; the exit code is
    // checked only when it quit by itself.
    if (!quit) {
        demo.kill();
        demo.waitForFinished(5000);
    } else {
        EXPECT_EQ(demo.exitCode(), 0);
    }
    server.terminate();
    server.waitForFinished(5000);
}

TEST(DemoResources, TheBuiltPumpkinIsAnOrangePumpkinOnATransparentGround) {
    std::string error;
    // Looks the picture up by name in the built resources folder only; on failure it returns null
    // and fills error, which becomes the assertion message.
    host::PicturePtr p = LoadResourcePicture("PumpkinPicture", {builtResources()}, &error);
    ASSERT_NE(p, nullptr) << error;
    EXPECT_EQ(p->Width(), 200);
    EXPECT_EQ(p->Height(), 180);
    ASSERT_TRUE(p->HasAlphaChannel());

    auto& px = p->RGBSurface();
    // In this host's colour model Alpha 255 is fully transparent, so all four corners must be
    // clear ground.
    for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {0, 179}, {199, 179}}) EXPECT_EQ(px.Pixel(x, y).Alpha, 255);
    int orange = 0, green = 0;
    for (int y = 0; y < p->Height(); ++y) {
        for (int x = 0; x < p->Width(); ++x) {
            host::Color c = px.Pixel(x, y);
            // Only fully opaque pixels, Alpha 0, are counted.
            if (c.Alpha != 0) continue;
            // Orange means strong red well above green, with green above blue; for example (230,
            // 120, 20) counts, while (230, 200, 20) fails the 40 margin.
            if (c.Red > 150 && c.Red > c.Green + 40 && c.Green > c.Blue) ++orange;
            if (c.Green > c.Red && c.Green > c.Blue) ++green;
        }
    }
    EXPECT_GT(orange, 10000);  // the body fills most of the picture
    EXPECT_GT(green, 300);     // stem and leaf
}

TEST(DemoResources, AMissingOrUnreadablePictureGivesNothingAndSaysWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder holds only Broken.png, so looking up PumpkinPicture there must fail, and the
    // error must name both the missing file with its .png ending and the folder searched.
    const std::filesystem::path folder = dir.path().toStdString();
    {
        QFile broken(dir.filePath(QStringLiteral("Broken.png")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("this is no picture");
    }
    std::string error;
    EXPECT_EQ(LoadResourcePicture("PumpkinPicture", {folder}, &error), nullptr);
    EXPECT_NE(error.find("PumpkinPicture.png"), std::string::npos) << error;
    EXPECT_NE(error.find(folder.string()), std::string::npos) << error;

    error.clear();
    // Broken.png exists in the first folder but is not a picture, so the error is a read failure
    // rather than a missing file.
    EXPECT_EQ(LoadResourcePicture("Broken", {folder, builtResources()}, &error), nullptr);
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;

    // The first folder that has the file wins.
    EXPECT_NE(LoadResourcePicture("PumpkinPicture", {folder, builtResources()}), nullptr);
}

TEST(DemoResources, PumpkinPictureIsNilWithAMessageWhileTheFileIsMissing) {
    // This test program has no resources folder beside it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // PumpkinPicture() looks beside this test program, where there is no resources folder; two
        // calls check that each one returns null and prints the name again, not only the first.
        testing::internal::CaptureStderr();
        EXPECT_EQ(PumpkinPicture(), nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("PumpkinPicture"), std::string::npos) << err;
    }
}
