#pragma once
// Colour arithmetic of the looks. Colours are "#" and six hexadecimal digits; anything else is
// not a colour. Luminance and contrast follow the usual accessibility definitions.

#include <QColor>
#include <QString>

namespace cellora {

bool isHexColor(const QString& text);
QColor toColor(const QString& hex);
QString toHex(const QColor& color);
// Each channel a + (b − a) × t, rounded.
QString mixColor(const QString& a, const QString& b, double t);
// The colour with that opacity (kept to three decimals); opaque from 1 up.
QColor withAlpha(const QString& color, double alpha);
double luminance(const QString& color);
double contrastRatio(const QString& a, const QString& b);
// "#ffffff" when white contrasts with the background at least as well as "#1a1a1a" does.
QString textColorOn(const QString& background);
// The colour, moved towards black or white in tenths until it reads at 3.6:1 on the background.
QString readableOn(const QString& color, const QString& background);

}  // namespace cellora
