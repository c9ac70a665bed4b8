// The example programs run offscreen, render their window and quit: the
// picture shows content, not an empty control. The image viewer refuses
// files it cannot show with a message and keeps its picture.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdlib>
#include <string>

namespace {

struct ExampleRun {
    int exitCode = -1;  // the program's exit code; -1 when it did not finish
    QString errors;     // what it wrote on stderr
    QImage screenshot;  // the picture it saved; null when none
};

ExampleRun runExample(const QString& program, const QStringList& arguments, const QString& screenshot) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(program, QStringList(arguments) << "--screenshot" << screenshot);
    ExampleRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    run.screenshot.load(screenshot);
    return run;
}

// Distinct colours in the picture's middle part (where the control is), in
// steps of 4 pixels.
int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; y += 4) {
        for (int x = image.width() / 4; x < image.width() * 3 / 4; x += 4) colours.insert(image.pixel(x, y));
    }
    return int(colours.size());
}

class Examples : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

TEST_F(Examples, EachRendersItsContent) {
    const struct {
        const char* program;
        int leastColours;  // a blank or single-coloured control has one or two
    } cases[] = {
        {DRIFTPANE_EXAMPLE_IMAGEVIEWER, 50},
        {DRIFTPANE_EXAMPLE_BIGCANVAS, 8},
        {DRIFTPANE_EXAMPLE_DOCUMENTVIEW, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const ExampleRun run = runExample(QString::fromUtf8(c.program), {}, path("shot.png"));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        ASSERT_FALSE(run.screenshot.isNull());
        EXPECT_GE(run.screenshot.width(), 400);
        EXPECT_GE(distinctColours(run.screenshot), c.leastColours);
        QFile::remove(path("shot.png"));
    }
}

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The start of a PNG file that says it holds `width` x `height` pixels,
// without the pixels (a picture too large to show, as a small file).
QByteArray pngHeader(quint32 width, quint32 height) {
    QByteArray ihdr("IHDR");
    QByteArray field(4, '\0');
    qToBigEndian(width, field.data());
    ihdr += field;
    qToBigEndian(height, field.data());
    ihdr += field;
    ihdr += QByteArray("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, no interlacing
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    qToBigEndian(quint32(13), field.data());
    png += field + ihdr;
    qToBigEndian(crc32(ihdr), field.data());
    png += field;
    // An empty IDAT chunk: the reader learns the size before any pixel.
    qToBigEndian(quint32(0), field.data());
    png += field + "IDAT";
    qToBigEndian(crc32("IDAT"), field.data());
    return png + field;
}

TEST_F(Examples, ImageViewerRefusesWhatItCannotShow) {
    const ExampleRun before = runExample(DRIFTPANE_EXAMPLE_IMAGEVIEWER, {}, path("before.png"));
    ASSERT_EQ(before.exitCode, 0) << before.errors.toStdString();

    QFile sample(DRIFTPANE_EXAMPLE_SAMPLE);
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray png = sample.readAll();
    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"notes.txt", "These are notes, not a picture.\n", "not a picture"},
        {"damaged.png", png.left(png.size() / 3), "damaged"},
        {"huge.png", pngHeader(100000, 100000), "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(path(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const ExampleRun run = runExample(DRIFTPANE_EXAMPLE_IMAGEVIEWER, {file.fileName()}, path("after.png"));
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(c.says)) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(c.name)) << run.errors.toStdString();
        // The sample stays on show as it was.
        EXPECT_TRUE(run.screenshot == before.screenshot);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
