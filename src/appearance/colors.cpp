/*
 * Converts "#rrggbb" strings to QColors and back, blends them channel by channel, and measures
 * relative luminance and contrast so callers can choose readable colours. Every function parses
 * through toColor, so malformed input counts as white everywhere. luminance feeds contrastRatio,
 * and readableOn combines mixColor with contrastRatio.
 */
#include "appearance/colors.h"

#include <algorithm>
#include <cmath>

namespace cellora {

namespace {

// Undoes the sRGB curve for one 0–255 channel: 0 gives 0 and 255 gives 1.
double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

bool isHexColor(const QString& text) {
    // Only the seven-character form passes, so a short form like "#fff" is rejected.
    if (text.size() != 7 || text[0] != u'#') return false;
    return std::all_of(text.begin() + 1, text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

QColor toColor(const QString& hex) {
    // Invalid input becomes opaque white rather than an invalid QColor.
    return isHexColor(hex) ? QColor(hex) : QColor(Qt::white);
}

QString toHex(const QColor& color) {
    return color.name(QColor::HexRgb).toLower();
}

QString mixColor(const QString& a, const QString& b, double t) {
    const QColor x = toColor(a), y = toColor(b);
    const auto mix = [t](int p, int q) {
        // t is not limited to 0–1, so the clamp keeps extrapolated channels in range. For example,
        // black to white at t 0.5 gives 127.5, which rounds to 128, producing "#808080".
        return std::clamp(int(std::lround(p + (q - p) * t)), 0, 255);
    };
    return toHex(QColor(mix(x.red(), y.red()), mix(x.green(), y.green()), mix(x.blue(), y.blue())));
}

QColor withAlpha(const QString& color, double alpha) {
    QColor c = toColor(color);
    // At 1 or more the colour stays opaque. Negative values become 0, and 0.5555 rounds to 0.556.
    if (alpha < 1) c.setAlphaF(float(std::round(std::max(0.0, alpha) * 1000) / 1000));
    return c;
}

double luminance(const QString& color) {
    const QColor c = toColor(color);
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double contrastRatio(const QString& a, const QString& b) {
    const double x = luminance(a), y = luminance(b);
    // Symmetric in its arguments: white on black gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QString textColorOn(const QString& background) {
    const QString white = QStringLiteral("#ffffff"), ink = QStringLiteral("#1a1a1a");
    // A tie goes to white.
    return contrastRatio(white, background) >= contrastRatio(ink, background) ? white : ink;
}

QString readableOn(const QString& color, const QString& background) {
    const QString target =
        luminance(background) > 0.3 ? QStringLiteral("#000000") : QStringLiteral("#ffffff");
    // Step 0 tests the colour unchanged and step 10 is the target itself. If even that fails
    // 3.6:1, the target is returned anyway.
    for (int step = 0; step <= 10; ++step) {
        const QString mixed = mixColor(color, target, step / 10.0);
        if (contrastRatio(mixed, background) >= 3.6) return mixed;
    }
    return target;
}

}  // namespace cellora
