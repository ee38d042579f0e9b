#include "ui/palettecolours.h"

namespace ludora {

bool isDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Base).lightnessF() < 0.5;
}

QColor tinted(const QColor& base, const QColor& tint, qreal amount)
{
    const auto mix = [amount](float a, float b) { return a + (b - a) * float(amount); };
    return QColor::fromRgbF(mix(base.redF(), tint.redF()), mix(base.greenF(), tint.greenF()),
                            mix(base.blueF(), tint.blueF()));
}

QColor warningText(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? QColor(255, 120, 110) : QColor(200, 0, 0);
}

QColor rootText(const QPalette& palette)
{
    return palette.color(QPalette::Link);
}

} // namespace ludora
