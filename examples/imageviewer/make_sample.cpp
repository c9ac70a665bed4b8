// Draws the image viewer's sample picture: a landscape of hills under a
// sky with a sun, made of gradients and shapes (no outside artwork).
//
//     driftpane-make-sample OUT.png
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    const int width = 1600, height = 1000;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, height * 0.7);
    sky.setColorAt(0, QColor(30, 60, 140));
    sky.setColorAt(1, QColor(250, 180, 120));
    p.fillRect(image.rect(), sky);

    QRadialGradient sun(width * 0.72, height * 0.38, 90);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(0.6, QColor(255, 210, 120));
    sun.setColorAt(1, QColor(255, 210, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(width * 0.72, height * 0.38), 90, 90);

    // Five ranges of hills, darker towards the front.
    for (int layer = 0; layer < 5; ++layer) {
        QPainterPath hills;
        const double base = height * (0.5 + 0.1 * layer);
        hills.moveTo(0, height);
        for (int x = 0; x <= width; x += 8) {
            const double y = base - 40 * std::sin(x / (130.0 + 40 * layer) + layer * 1.7) -
                             18 * std::sin(x / (37.0 + 11 * layer) + layer);
            hills.lineTo(x, y);
        }
        hills.lineTo(width, height);
        hills.closeSubpath();
        const int shade = 150 - 28 * layer;
        p.setBrush(QColor(shade / 3, shade, shade / 2));
        p.drawPath(hills);
    }
    // A fine grid in one corner shows the pixels at high zoom.
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    for (int i = 0; i <= 16; ++i) {
        p.drawLine(20 + 4 * i, 20, 20 + 4 * i, 84);
        p.drawLine(20, 20 + 4 * i, 84, 20 + 4 * i);
    }
    p.end();
    return image.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
