#include "shell/widgets/ui_colors.h"

#include <QFontDatabase>

namespace cellora {

namespace {

UiColors& current() {
    static UiColors colors;
    return colors;
}

}  // namespace

const UiColors& uiColors() {
    return current();
}

void setUiColors(const UiColors& colors) {
    current() = colors;
}

QFont uiFont(double pixelSize, int weight) {
    const UiColors& c = uiColors();
    QFont font;
    font.setFamilies(
        {c.fontFamily, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
    font.setStyleHint(QFont::SansSerif);
    const double size = pixelSize > 0 ? pixelSize : c.fontSize;
    // Pixel sizes are whole numbers in Qt; a half-pixel size (11.5) goes through points, which
    // are 3/4 of a pixel at the interface's logical 96 dots per inch.
    if (size == static_cast<int>(size)) {
        font.setPixelSize(static_cast<int>(size));
    } else {
        font.setPointSizeF(size * 0.75);
    }
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

}  // namespace cellora
