#include "browser/ui/detailspicture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace ludora {

namespace {

// One flipper: a tapered bar from its pivot (wide end) to its tip.
QPainterPath flipperPath(QPointF pivot, QPointF tip, qreal pivotRadius, qreal tipRadius)
{
    const QLineF axis(pivot, tip);
    const QLineF normal = axis.normalVector().unitVector();
    const QPointF n(normal.dx(), normal.dy());
    QPainterPath path;
    path.moveTo(pivot + n * pivotRadius);
    path.lineTo(tip + n * tipRadius);
    path.lineTo(tip - n * tipRadius);
    path.lineTo(pivot - n * pivotRadius);
    path.closeSubpath();
    path.addEllipse(pivot, pivotRadius, pivotRadius);
    path.addEllipse(tip, tipRadius, tipRadius);
    path.setFillRule(Qt::WindingFill);
    return path.simplified();
}

void drawSpacedText(QPainter& p, const QString& text, const QFont& font, qreal centreX, qreal baseline)
{
    const QFontMetricsF fm(font);
    const qreal width = fm.horizontalAdvance(text);
    p.setFont(font);
    p.drawText(QPointF(centreX - width / 2, baseline), text);
}

} // namespace

QImage paintDefaultPicture(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Drawn on a 325 x 295 canvas and scaled, so the logo keeps its proportions.
    p.scale(size.width() / 325.0, size.height() / 295.0);

    // Night-blue cabinet glass.
    QLinearGradient bg(0, 0, 0, 295);
    bg.setColorAt(0.0, QColor(0x26, 0x33, 0x80));
    bg.setColorAt(0.55, QColor(0x14, 0x1b, 0x4a));
    bg.setColorAt(1.0, QColor(0x08, 0x0b, 0x24));
    p.fillRect(QRectF(0, 0, 325, 295), bg);

    // A soft glow behind the ball.
    QRadialGradient glow(QPointF(162.5, 92), 130);
    glow.setColorAt(0.0, QColor(88, 208, 255, 70));
    glow.setColorAt(1.0, QColor(88, 208, 255, 0));
    p.fillRect(QRectF(0, 0, 325, 295), glow);

    // Playfield lanes: two guide rails converging toward the flippers.
    p.setPen(QPen(QColor(120, 150, 255, 60), 1.5));
    p.drawLine(QPointF(22, 30), QPointF(68, 226));
    p.drawLine(QPointF(303, 30), QPointF(257, 226));

    // The orbit arc above the ball.
    QPen arcPen(QColor(0x58, 0xd0, 0xff), 6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(arcPen);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(72, 22, 181, 120), 30 * 16, 120 * 16);

    // Three small insert lights on the arc's ends and crown.
    p.setPen(Qt::NoPen);
    for (const QPointF c : {QPointF(92, 52), QPointF(162.5, 26), QPointF(233, 52)}) {
        QRadialGradient light(c, 7);
        light.setColorAt(0.0, QColor(255, 240, 200));
        light.setColorAt(0.5, QColor(255, 176, 46));
        light.setColorAt(1.0, QColor(255, 176, 46, 0));
        p.setBrush(light);
        p.drawEllipse(c, 7, 7);
    }

    // The steel ball, with its shadow on the glass.
    const QPointF ballCentre(162.5, 96);
    const qreal ballRadius = 44;
    QRadialGradient shadow(ballCentre + QPointF(8, 48), 46);
    shadow.setColorAt(0.0, QColor(0, 0, 0, 110));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setBrush(shadow);
    p.drawEllipse(ballCentre + QPointF(8, 48), 46, 12);

    QRadialGradient steel(ballCentre + QPointF(-15, -16), ballRadius * 1.45);
    steel.setColorAt(0.0, QColor(255, 255, 255));
    steel.setColorAt(0.22, QColor(0xdd, 0xe1, 0xec));
    steel.setColorAt(0.65, QColor(0x8a, 0x92, 0xa8));
    steel.setColorAt(1.0, QColor(0x3a, 0x40, 0x55));
    p.setBrush(steel);
    p.setPen(QPen(QColor(0x1c, 0x20, 0x30), 2));
    p.drawEllipse(ballCentre, ballRadius, ballRadius);
    // The window's reflection on the lower half.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 45));
    p.drawEllipse(QRectF(ballCentre.x() - 26, ballCentre.y() + 14, 52, 18));

    // The name.
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(40);
    title.setWeight(QFont::Black);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 5);
    p.setPen(QColor(0, 0, 0, 140));
    drawSpacedText(p, QStringLiteral("LUDORA"), title, 164.5, 190);
    QLinearGradient chrome(0, 158, 0, 190);
    chrome.setColorAt(0.0, QColor(255, 255, 255));
    chrome.setColorAt(0.6, QColor(0xe4, 0xe8, 0xf4));
    chrome.setColorAt(1.0, QColor(0xa8, 0xb4, 0xd8));
    p.setPen(QPen(QBrush(chrome), 1));
    drawSpacedText(p, QStringLiteral("LUDORA"), title, 162.5, 188);

    QFont tagline(QStringLiteral("DejaVu Sans"));
    tagline.setPixelSize(10);
    tagline.setWeight(QFont::DemiBold);
    tagline.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setPen(QColor(0x58, 0xd0, 0xff));
    drawSpacedText(p, QStringLiteral("VISUAL PINBALL FRONT END"), tagline, 162.5, 208);

    // The flippers at rest, tips toward the drain.
    QLinearGradient flip(0, 0, 325, 0);
    flip.setColorAt(0.0, QColor(0xff, 0x4d, 0x3a));
    flip.setColorAt(0.5, QColor(0xff, 0xb0, 0x2e));
    flip.setColorAt(1.0, QColor(0xff, 0x4d, 0x3a));
    p.setBrush(flip);
    p.setPen(QPen(QColor(0x5a, 0x14, 0x0c), 1.5));
    p.drawPath(flipperPath(QPointF(82, 238), QPointF(146, 262), 11, 5));
    p.drawPath(flipperPath(QPointF(243, 238), QPointF(179, 262), 11, 5));
    p.setBrush(QColor(0xff, 0xe0, 0x9a));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(82, 238), 4, 4);
    p.drawEllipse(QPointF(243, 238), 4, 4);

    // A thin bezel so the logo reads as a picture, not as a hole in the window.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    p.drawRect(QRectF(1, 1, 323, 293));
    p.end();
    return image;
}

const QImage& DefaultPicture()
{
    static const QImage picture = paintDefaultPicture(QSize(325, 295)).convertToFormat(QImage::Format_RGB888);
    return picture;
}

} // namespace ludora
