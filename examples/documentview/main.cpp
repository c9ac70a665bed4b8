// A document view: pages of text laid out by Qt's text classes
// (QTextDocument paginates, QTextLayout sets the lines) and painted into the
// control's scrolling layer with a QPainter through driftpane::QtPainting.
// Only the pages in the area the control asks for are painted.
//
//     driftpane-documentview [--screenshot OUT.png]
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTextDocument>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <driftpane/driftpane.h>
#include <driftpane/qt/qtinterop.h>

namespace {

constexpr double kPageWidth = 794;   // A4 at 96 pixels per inch, content pixels
constexpr double kPageHeight = 1123;
constexpr double kGap = 24;          // between the pages and around them, content pixels

// Some chapters of generated text: the same words in a shuffled order.
QString sampleText(int chapters) {
    static const char* const words[] = {
        "surface", "layer", "glide", "edge", "zoom", "picture", "content", "view", "pixel", "motion",
        "friction", "scroll", "page", "line", "text", "paint", "region", "timer", "overlay", "drift",
        "the", "a", "of", "and", "moves", "rests", "shows", "keeps", "draws", "slowly", "again", "every"};
    constexpr unsigned count = sizeof(words) / sizeof(words[0]);
    unsigned seed = 7;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    QString html;
    for (int c = 1; c <= chapters; ++c) {
        html += QString("<h1>Chapter %1</h1>").arg(c);
        for (int p = 0; p < 6; ++p) {
            QString paragraph;
            const int sentences = 3 + int(next() % 5);
            for (int s = 0; s < sentences; ++s) {
                QString sentence;
                const int length = 6 + int(next() % 10);
                for (int w = 0; w < length; ++w) sentence += QString(w ? " " : "") + words[next() % count];
                sentence[0] = sentence[0].toUpper();
                paragraph += sentence + (next() % 4 ? ". " : "! ");
            }
            html += (p == 2 ? "<p><i>" : "<p>") + paragraph + (p == 2 ? "</i></p>" : "</p>");
        }
    }
    return html;
}

int saveScreenshot(QWidget& window, const QString& path) {
    window.show();
    QElapsedTimer clock;
    clock.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    clock.restart();
    while (clock.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!window.grab().save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption screenshot("screenshot", "Save a picture of the window to <out> and quit.", "out");
    parser.addOption(screenshot);
    parser.process(app);

    // The document, paginated: its height is pageCount() pages.
    QTextDocument document;
    document.setDefaultFont(QFont("DejaVu Serif", 12));
    document.setDocumentMargin(72);
    document.setPageSize(QSizeF(kPageWidth, kPageHeight));
    document.setHtml(sampleText(8));
    const int pages = document.pageCount();

    auto* pane = new driftpane::Driftpane();  // a top-level control: deleted at the end of main
    QWidget* window = pane->widget();
    window->setWindowTitle(QString("A document of %1 pages").arg(pages));
    pane->events.Open = [pane, pages] {
        pane->setScrollingLayerSize(std::make_shared<host::Size>(
            int(kPageWidth + 2 * kGap), int(pages * (kPageHeight + kGap) + kGap)));
    };
    pane->events.PaintScrollingLayer = [&document, pages](host::Graphics& g, host::Graphics* /*mask*/,
                                                          const Vantry::DoubleRectPtr& area, double scale,
                                                          double originX, double originY) {
        if (!area) return false;
        driftpane::QtPainting qp(g);
        if (!qp) return false;
        QPainter& p = qp.painter();
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Content point (x, y) goes to ((x - originX) * scale, (y - originY) * scale).
        p.scale(scale, scale);
        p.translate(-originX, -originY);
        p.fillRect(QRectF(area->left(), area->top(), area->width(), area->height()), QColor(90, 94, 100));
        const int first = std::max(0, int(std::floor((area->top() - kGap) / (kPageHeight + kGap))));
        const int last = std::min(pages - 1, int(std::floor(area->bottom() / (kPageHeight + kGap))));
        for (int i = first; i <= last; ++i) {
            const QRectF page(kGap, kGap + i * (kPageHeight + kGap), kPageWidth, kPageHeight);
            p.fillRect(page.translated(3, 3), QColor(0, 0, 0, 80));  // shadow
            p.fillRect(page, Qt::white);
            p.save();
            // The document's page i lies at y = i * kPageHeight in its own coordinates.
            p.translate(page.left(), page.top() - i * kPageHeight);
            document.drawContents(&p, QRectF(0, i * kPageHeight, kPageWidth, kPageHeight));
            p.restore();
        }
        return true;
    };

    window->resize(900, 700);
    if (parser.isSet(screenshot)) {
        const int result = saveScreenshot(*window, parser.value(screenshot));
        delete pane;
        return result;
    }
    window->show();
    const int result = app.exec();
    delete pane;
    return result;
}
