// The built executable and its resources, as a user gets them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "demo/resources.h"
#include "host/color.h"

#ifndef DRIFTPANE_DEMO_EXECUTABLE
#error "DRIFTPANE_DEMO_EXECUTABLE must name the built driftpane-demo"
#endif

namespace {

const QString kExecutable = QStringLiteral(DRIFTPANE_DEMO_EXECUTABLE);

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
    for (Case c : {Case{"--screenshot, offscreen platform", true, true},
                   Case{"no arguments, offscreen platform", false, true},
                   Case{"no arguments, no display", false, false}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFileInfo(kExecutable).isExecutable()) << "build driftpane-demo first";
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString expected = QDir(dir.path()).absoluteFilePath(
            c.screenshotArgument ? QStringLiteral("shot.png") : QStringLiteral("driftpane-demo.png"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
        ASSERT_TRUE(demo.waitForFinished(60000)) << "the demo did not end";
        const QString out = QString::fromLocal8Bit(demo.readAllStandardOutput()).trimmed();
        const QString err = QString::fromLocal8Bit(demo.readAllStandardError());
        ASSERT_EQ(demo.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(demo.exitCode(), 0) << err.toStdString();
        EXPECT_EQ(out, QDir::toNativeSeparators(expected));

        QImage shot(expected);
        ASSERT_FALSE(shot.isNull()) << "no picture at " << expected.toStdString();
        // The content area is 1078 x 822; the menu bar adds a row above it.
        EXPECT_EQ(shot.width(), 1078);
        EXPECT_GE(shot.height(), 822);
        EXPECT_LE(shot.height(), 822 + 80);
    }
}

TEST(DemoExecutable, ReportsAPictureThatCannotBeWritten) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess demo;
    demo.setProcessEnvironment(env);
    demo.start(kExecutable, {QStringLiteral("--screenshot"), QStringLiteral("/nonexistent-folder/shot.png")});
    ASSERT_TRUE(demo.waitForFinished(60000));
    EXPECT_EQ(demo.exitCode(), 1);
    EXPECT_TRUE(demo.readAllStandardError().contains("cannot write"));
}

TEST(DemoResources, TheBuiltPumpkinIsAnOrangePumpkinOnATransparentGround) {
    std::string error;
    host::PicturePtr p = LoadResourcePicture("PumpkinPicture", {builtResources()}, &error);
    ASSERT_NE(p, nullptr) << error;
    EXPECT_EQ(p->Width(), 200);
    EXPECT_EQ(p->Height(), 180);
    ASSERT_TRUE(p->HasAlphaChannel());

    auto& px = p->RGBSurface();
    for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {0, 179}, {199, 179}}) EXPECT_EQ(px.Pixel(x, y).Alpha, 255);
    int orange = 0, green = 0;
    for (int y = 0; y < p->Height(); ++y) {
        for (int x = 0; x < p->Width(); ++x) {
            host::Color c = px.Pixel(x, y);
            if (c.Alpha != 0) continue;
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
    EXPECT_EQ(LoadResourcePicture("Broken", {folder, builtResources()}, &error), nullptr);
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;

    // The first folder that has the file wins.
    EXPECT_NE(LoadResourcePicture("PumpkinPicture", {folder, builtResources()}), nullptr);
}

TEST(DemoResources, PumpkinPictureIsNilWithAMessageWhileTheFileIsMissing) {
    // This test program has no resources folder beside it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(PumpkinPicture(), nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("PumpkinPicture"), std::string::npos) << err;
    }
}
