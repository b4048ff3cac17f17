#include "shell/widgets/ui_colors.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>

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

namespace {

// The face the system gives for a generic name ("serif", "monospace"); Qt passes over a name in
// a family list that no installed face carries, so the generic names are resolved first.
QString systemFaceFor(QFont::StyleHint hint, const QString& generic) {
    QFont probe(generic);
    probe.setStyleHint(hint);
    return QFontInfo(probe).family();
}

}  // namespace

QFont uiFont(double pixelSize, int weight) {
    const UiColors& c = uiColors();
    QFont font;
    QFont::StyleHint hint = QFont::SansSerif;
    QStringList families;
    for (const QString& family : QStringList{c.fontFamily} + c.fontFallbacks) {
        if (family == u"serif") {
            static const QString serif = systemFaceFor(QFont::Serif, family);
            families << serif;
            hint = QFont::Serif;
        } else if (family == u"monospace") {
            families << QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
            hint = QFont::Monospace;
        } else {
            families << family;
        }
    }
    families << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    font.setFamilies(families);
    font.setStyleHint(hint);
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

QPalette uiPalette() {
    const UiColors& c = uiColors();
    QPalette palette;
    palette.setColor(QPalette::Window, c.panel);
    palette.setColor(QPalette::WindowText, c.text);
    palette.setColor(QPalette::Base, c.sheet);
    palette.setColor(QPalette::AlternateBase, c.chrome);
    palette.setColor(QPalette::Text, c.text);
    palette.setColor(QPalette::Button, c.chrome);
    palette.setColor(QPalette::ButtonText, c.text);
    palette.setColor(QPalette::Highlight, c.accent);
    palette.setColor(QPalette::HighlightedText, c.onAccent);
    palette.setColor(QPalette::PlaceholderText, c.muted);
    palette.setColor(QPalette::ToolTipBase, c.panel);
    palette.setColor(QPalette::ToolTipText, c.text);
    palette.setColor(QPalette::Mid, c.border);
    palette.setColor(QPalette::Light, c.panel);
    palette.setColor(QPalette::Midlight, c.softBorder);
    palette.setColor(QPalette::Dark, c.border);
    return palette;
}

void paintPanel(QPainter& p, const QRect& rect) {
    const UiColors& c = uiColors();
    p.setRenderHint(QPainter::Antialiasing, c.radius > 0);
    p.setPen(c.border);
    p.setBrush(c.panel);
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (c.radius > 0) {
        p.drawRoundedRect(box, c.radius, c.radius);
    } else {
        p.drawRect(box);
    }
}

}  // namespace cellora
