#include "ui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace ludora {

namespace {

QScreen* screenOf(const QWidget* w)
{
    if (w && w->screen())
        return w->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

double logicalDpiX(const QWidget* w)
{
    QScreen* s = screenOf(w);
    return s ? s->logicalDotsPerInchX() : 96.0;
}

double logicalDpiY(const QWidget* w)
{
    QScreen* s = screenOf(w);
    return s ? s->logicalDotsPerInchY() : 96.0;
}

int twipsToPixelsX(double twips, const QWidget* w)
{
    return int(std::lround(twips * logicalDpiX(w) / kTwipsPerInch));
}

int twipsToPixelsY(double twips, const QWidget* w)
{
    return int(std::lround(twips * logicalDpiY(w) / kTwipsPerInch));
}

double pixelsToTwipsX(int pixels, const QWidget* w)
{
    return std::round(pixels * kTwipsPerInch / logicalDpiX(w));
}

double pixelsToTwipsY(int pixels, const QWidget* w)
{
    return std::round(pixels * kTwipsPerInch / logicalDpiY(w));
}

} // namespace ludora
