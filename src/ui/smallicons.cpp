#include "ui/smallicons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ludora::SmallIcons {

namespace {

// Every icon is drawn on a 16 x 16 grid; the painter is scaled to the wanted size.
void drawBall(QPainter& p, QPointF c, qreal r, QColor base)
{
    QRadialGradient g(c - QPointF(r * 0.35, r * 0.35), r * 1.3);
    g.setColorAt(0, Qt::white);
    g.setColorAt(0.35, base.lighter(130));
    g.setColorAt(1, base.darker(180));
    p.setPen(QPen(base.darker(220), 0.8));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

void drawStar(QPainter& p, QPointF c, qreal outer, qreal inner, QColor fill)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2) ? inner : outer;
        const qreal a = M_PI / 2 + i * M_PI / 5;
        const QPointF pt(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
        i ? path.lineTo(pt) : path.moveTo(pt);
    }
    path.closeSubpath();
    p.setPen(QPen(fill.darker(170), 0.8));
    p.setBrush(fill);
    p.drawPath(path);
}

void drawFolder(QPainter& p, bool open)
{
    const QColor body(232, 184, 66);
    p.setPen(QPen(body.darker(170), 0.8));
    p.setBrush(body.darker(115));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(body);
    if (open) {
        QPainterPath front;
        front.moveTo(3.5, 7.5);
        front.lineTo(15.5, 7.5);
        front.lineTo(13.5, 13.5);
        front.lineTo(1.5, 13.5);
        front.closeSubpath();
        p.drawPath(front);
    } else {
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
    }
}

void drawCalendar(QPainter& p)
{
    p.setPen(QPen(QColor(70, 70, 90), 0.8));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2, 3, 12, 11.5), 1.5, 1.5);
    p.setBrush(QColor(200, 50, 50));
    p.drawRect(QRectF(2, 3, 12, 3.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 110));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawRect(QRectF(4 + c * 3.2, 8 + r * 3, 1.8, 1.8));
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(4.5, 1.5, 1.2, 3));
    p.drawRect(QRectF(10.3, 1.5, 1.2, 3));
}

void drawIcon(QPainter& p, const QString& key)
{
    p.setRenderHint(QPainter::Antialiasing);
    if (key == QLatin1String("pinball")) {
        drawBall(p, {8, 8}, 6.3, QColor(150, 155, 170));
    } else if (key == QLatin1String("mame")) {
        // A chip: the ROM board VPinMAME emulates.
        p.setPen(QPen(QColor(30, 30, 30), 0.8));
        p.setBrush(QColor(40, 120, 70));
        p.drawRoundedRect(QRectF(3, 3, 10, 10), 1.2, 1.2);
        p.setPen(QPen(QColor(210, 180, 60), 1.2));
        for (int i = 0; i < 3; ++i) {
            const qreal x = 5 + i * 3;
            p.drawLine(QPointF(x, 0.8), QPointF(x, 3));
            p.drawLine(QPointF(x, 13), QPointF(x, 15.2));
            p.drawLine(QPointF(0.8, x), QPointF(3, x));
            p.drawLine(QPointF(13, x), QPointF(15.2, x));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 20, 20));
        p.drawRect(QRectF(5.5, 5.5, 5, 5));
    } else if (key == QLatin1String("favorite")) {
        drawStar(p, {8, 8.4}, 7.2, 3.0, QColor(250, 196, 30));
    } else if (key == QLatin1String("stop")) {
        QPainterPath oct;
        for (int i = 0; i < 8; ++i) {
            const qreal a = M_PI / 8 + i * M_PI / 4;
            const QPointF pt(8 + 7 * std::cos(a), 8 + 7 * std::sin(a));
            i ? oct.lineTo(pt) : oct.moveTo(pt);
        }
        oct.closeSubpath();
        p.setPen(QPen(QColor(120, 0, 0), 0.8));
        p.setBrush(QColor(215, 30, 30));
        p.drawPath(oct);
        p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
        p.drawLine(QPointF(10.7, 5.3), QPointF(5.3, 10.7));
    } else if (key == QLatin1String("notready")) {
        // A warning sign: the table will not play on the standalone simulator as it stands.
        QPainterPath sign;
        sign.moveTo(8, 1.5);
        sign.lineTo(14.8, 14);
        sign.lineTo(1.2, 14);
        sign.closeSubpath();
        p.setPen(QPen(QColor(120, 80, 0), 0.8));
        p.setBrush(QColor(245, 180, 20));
        p.drawPath(sign);
        p.setPen(QPen(QColor(30, 30, 30), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 5.5), QPointF(8, 9.8));
        p.drawPoint(QPointF(8, 12.2));
    } else if (key == QLatin1String("detail")) {
        p.setPen(QPen(QColor(90, 100, 120), 0.8));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setPen(QPen(QColor(70, 110, 180), 1.0));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(5.5, 4.5 + i * 2.6), QPointF(10.5, 4.5 + i * 2.6));
    } else if (key == QLatin1String("year")) {
        // An hourglass.
        p.setPen(QPen(QColor(110, 70, 30), 1.2));
        p.drawLine(QPointF(3.5, 1.8), QPointF(12.5, 1.8));
        p.drawLine(QPointF(3.5, 14.2), QPointF(12.5, 14.2));
        QPainterPath glass;
        glass.moveTo(4.5, 2.5);
        glass.lineTo(11.5, 2.5);
        glass.lineTo(8.8, 8);
        glass.lineTo(11.5, 13.5);
        glass.lineTo(4.5, 13.5);
        glass.lineTo(7.2, 8);
        glass.closeSubpath();
        p.setPen(QPen(QColor(80, 110, 150), 0.8));
        p.setBrush(QColor(210, 230, 250));
        p.drawPath(glass);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 170, 70));
        QPainterPath sand;
        sand.moveTo(5.6, 13.2);
        sand.lineTo(10.4, 13.2);
        sand.lineTo(8, 10);
        sand.closeSubpath();
        p.drawPath(sand);
    } else if (key == QLatin1String("company")) {
        // A factory.
        p.setPen(QPen(QColor(60, 60, 70), 0.8));
        p.setBrush(QColor(150, 120, 100));
        QPainterPath f;
        f.moveTo(1.5, 14.5);
        f.lineTo(1.5, 7);
        f.lineTo(5.5, 9.5);
        f.lineTo(5.5, 7);
        f.lineTo(9.5, 9.5);
        f.lineTo(9.5, 3);
        f.lineTo(12.5, 3);
        f.lineTo(12.5, 9.5);
        f.lineTo(14.5, 9.5);
        f.lineTo(14.5, 14.5);
        f.closeSubpath();
        p.drawPath(f);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 220, 120));
        p.drawRect(QRectF(3, 11, 2, 2));
        p.drawRect(QRectF(7, 11, 2, 2));
        p.drawRect(QRectF(11, 11, 2, 2));
    } else if (key == QLatin1String("author")) {
        p.setPen(QPen(QColor(40, 60, 110), 0.8));
        p.setBrush(QColor(90, 130, 210));
        p.drawEllipse(QPointF(8, 5), 3.2, 3.2);
        QPainterPath body;
        body.moveTo(2, 15);
        body.cubicTo(2, 9, 14, 9, 14, 15);
        body.closeSubpath();
        p.drawPath(body);
    } else if (key == QLatin1String("number")) {
        p.setPen(QPen(QColor(30, 80, 40), 0.8));
        p.setBrush(QColor(70, 170, 90));
        p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
        p.setPen(QPen(Qt::white, 1.2));
        QFont font;
        font.setPixelSize(8);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(1.5, 2.5, 13, 11), Qt::AlignCenter, QStringLiteral("#"));
    } else if (key == QLatin1String("closed")) {
        drawFolder(p, false);
    } else if (key == QLatin1String("open")) {
        drawFolder(p, true);
    } else if (key == QLatin1String("filedate")) {
        drawCalendar(p);
    } else if (key == QLatin1String("vp")) {
        // A flipper beside a ball: tables without the ROM add-on.
        p.setPen(QPen(QColor(40, 40, 120), 0.8));
        p.setBrush(QColor(60, 90, 200));
        QPainterPath flipper;
        flipper.moveTo(2.5, 10);
        flipper.lineTo(11, 13.3);
        flipper.lineTo(11, 14.7);
        flipper.lineTo(2.5, 13.8);
        flipper.closeSubpath();
        p.drawPath(flipper);
        p.drawEllipse(QPointF(3, 11.9), 2, 2);
        drawBall(p, {10.5, 5}, 3.6, QColor(160, 165, 180));
    }
}

} // namespace

const QStringList& keys()
{
    static const QStringList k = {
        QStringLiteral("mame"),   QStringLiteral("detail"),   QStringLiteral("favorite"), QStringLiteral("year"),
        QStringLiteral("stop"),   QStringLiteral("company"),  QStringLiteral("author"),   QStringLiteral("number"),
        QStringLiteral("closed"), QStringLiteral("filedate"), QStringLiteral("pinball"),  QStringLiteral("open"),
        QStringLiteral("vp"),     QStringLiteral("notready"),
    };
    return k;
}

bool contains(const QString& key)
{
    return keys().contains(key);
}

QPixmap pixmap(const QString& key, int size, qreal devicePixelRatio)
{
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.scale(size / 16.0, size / 16.0);
    drawIcon(p, key);
    return pm;
}

QIcon icon(const QString& key)
{
    static QHash<QString, QIcon> cache;
    if (!contains(key))
        return {};
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    QIcon ic;
    for (int size : {16, 24, 32, 48})
        ic.addPixmap(pixmap(key, size));
    ic.addPixmap(pixmap(key, 16, 2.0));
    return *cache.insert(key, ic);
}

} // namespace ludora::SmallIcons
