// Draws the demonstration's pumpkin picture and writes it as a PNG with a
// transparent background:
//
//     make_pumpkin OUTPUT.png
//
// The build runs it to put resources/PumpkinPicture.png next to the demo.
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 180;

// One lobe of the body: an upright ellipse shaded from a light centre to a
// deep orange rim, outlined by a darker ridge.
void drawLobe(QPainter& p, const QRectF& r, double light) {
    QRadialGradient fill(r.center() + QPointF(-r.width() * 0.12, -r.height() * 0.18), r.width() * 0.75);
    fill.setColorAt(0.0, QColor::fromHsvF(0.085, 0.78, std::min(1.0, 1.0 * light)));
    fill.setColorAt(0.55, QColor::fromHsvF(0.070, 0.90, 0.93 * light));
    fill.setColorAt(1.0, QColor::fromHsvF(0.055, 0.95, 0.62 * light));
    p.setBrush(fill);
    p.setPen(QPen(QColor(150, 62, 8), 2.0));
    p.drawEllipse(r);
}

void drawPumpkin(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);

    // Body: five lobes from the outside in, so that the middle one is in
    // front; the overlapping rims form the ridges.
    const double top = 42, bottom = 176;
    const double h = bottom - top;
    drawLobe(p, QRectF(6, top + 10, 92, h - 14), 0.86);
    drawLobe(p, QRectF(102, top + 10, 92, h - 14), 0.86);
    drawLobe(p, QRectF(30, top + 3, 78, h - 5), 0.94);
    drawLobe(p, QRectF(92, top + 3, 78, h - 5), 0.94);
    drawLobe(p, QRectF(62, top, 76, h), 1.0);

    // Faint grooves down the middle lobe.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(170, 70, 10, 140), 1.6, Qt::SolidLine, Qt::RoundCap));
    QPainterPath groove;
    groove.moveTo(100, top + 10);
    groove.cubicTo(92, top + 45, 92, bottom - 45, 100, bottom - 8);
    p.drawPath(groove);

    // A soft highlight on the front lobe.
    QRadialGradient shine(QPointF(86, top + 38), 20);
    shine.setColorAt(0.0, QColor(255, 255, 230, 150));
    shine.setColorAt(1.0, QColor(255, 255, 230, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(QPointF(86, top + 38), 20, 26);

    // Stem: a slightly bent, tapering stalk, darker at the bottom.
    QPainterPath stem;
    stem.moveTo(90, top + 8);
    stem.cubicTo(92, top - 12, 96, top - 26, 110, top - 36);
    stem.lineTo(119, top - 30);
    stem.cubicTo(108, top - 20, 106, top - 6, 110, top + 8);
    stem.quadTo(100, top + 14, 90, top + 8);
    QLinearGradient stemFill(QPointF(90, top), QPointF(118, top - 34));
    stemFill.setColorAt(0.0, QColor(52, 88, 24));
    stemFill.setColorAt(1.0, QColor(112, 160, 56));
    p.setBrush(stemFill);
    p.setPen(QPen(QColor(36, 64, 18), 1.5));
    p.drawPath(stem);
    // The cut end of the stalk.
    p.setBrush(QColor(176, 200, 120));
    p.setPen(QPen(QColor(36, 64, 18), 1.2));
    p.drawEllipse(QPointF(114.5, top - 33), 5.5, 3.2);

    // A leaf and a curling tendril beside the stem.
    QPainterPath leaf;
    leaf.moveTo(104, top + 2);
    leaf.cubicTo(120, top - 22, 146, top - 20, 160, top - 10);
    leaf.cubicTo(146, top + 4, 122, top + 10, 104, top + 2);
    QLinearGradient leafFill(QPointF(104, top), QPointF(160, top - 10));
    leafFill.setColorAt(0.0, QColor(60, 120, 30));
    leafFill.setColorAt(1.0, QColor(120, 180, 60));
    p.setBrush(leafFill);
    p.setPen(QPen(QColor(36, 80, 18), 1.2));
    p.drawPath(leaf);
    p.setPen(QPen(QColor(48, 96, 24), 1.2));
    p.drawLine(QPointF(108, top + 1), QPointF(152, top - 10));

    QPainterPath tendril;
    tendril.moveTo(92, top + 2);
    tendril.cubicTo(74, top - 8, 62, top - 20, 70, top - 30);
    tendril.cubicTo(78, top - 38, 88, top - 28, 80, top - 22);
    tendril.cubicTo(74, top - 18, 70, top - 26, 75, top - 28);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(70, 130, 40), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(tendril);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);

    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        drawPumpkin(p);
    }

    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
