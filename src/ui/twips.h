#pragma once

class QWidget;

namespace ludora {

// Window sizes are stored in twips (1/1440 inch), converted with the screen's
// logical DPI.
constexpr double kTwipsPerInch = 1440.0;

double logicalDpiX(const QWidget* w = nullptr);
double logicalDpiY(const QWidget* w = nullptr);
int twipsToPixelsX(double twips, const QWidget* w = nullptr);
int twipsToPixelsY(double twips, const QWidget* w = nullptr);
double pixelsToTwipsX(int pixels, const QWidget* w = nullptr);
double pixelsToTwipsY(int pixels, const QWidget* w = nullptr);

} // namespace ludora
