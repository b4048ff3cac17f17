// The Style page: the interface font and its size, the rounding of corners.

#include <QPainter>
#include <QVBoxLayout>

#include "shell/app.h"
#include "shell/theme_studio/studio_controls.h"
#include "shell/theme_studio/theme_studio.h"
#include "shell/widgets/icons.h"
#include "shell/widgets/menu.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

// The face of the font drop-down: the current font's label and a chevron, like a field.
void paintDropDown(QPainter& p, const QRect& r, bool hovered, const QString& label) {
    // The field's corners are held between 2 and 7 pixels, and its outline turns to the accent
    // colour on hover.
    const UiColors& ui = uiColors();
    const double radius = std::clamp(ui.radius, 2, 7);
    p.setPen(hovered ? ui.accent : ui.border);
    p.setBrush(ui.input);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setFont(uiFont());
    p.setPen(ui.text);
    // The label keeps 8 pixels on the left and 24 on the right for the chevron, and is elided to
    // the width that is left.
    const QRect text = r.adjusted(8, 0, -24, 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(label, Qt::ElideRight, text.width()));
    paintIcon(p, QStringLiteral("chevron"), QRectF(r.right() - 20, r.top(), 16, r.height()), 12);
}

}  // namespace

QWidget* ThemeStudio::buildStylePage() {
    auto* page = new QWidget;
    QVBoxLayout* column = pageLayout(page);
    const Look& look = app_.look;

    auto* text = new StudioSection(QStringLiteral("Text"), true, page);
    // If the stored font matches no entry, the first font's label is shown. When several ids
    // match, the last one wins.
    QString current = QLatin1String(interfaceFonts().front().label);
    for (const InterfaceFont& f : interfaceFonts()) {
        if (look.font == QLatin1String(f.id)) current = QLatin1String(f.label);
    }
    auto* font = new FaceButton(
        QSize(150, 26),
        [current](QPainter& p, const QRect& r, bool hovered) {
            paintDropDown(p, r, hovered, current);
        },
        nullptr);
    font->setAccessibleName(QStringLiteral("Interface font"));
    font->setObjectName(QStringLiteral("interfaceFont"));
    // The menu is rebuilt from app_.look on each click, so its check mark follows the current font
    // even while the field still shows the old label.
    connect(font, &QAbstractButton::clicked, this, [this, font] {
        std::vector<MenuItem> items;
        for (const InterfaceFont& f : interfaceFonts()) {
            MenuItem item;
            item.label = QLatin1String(f.label);
            item.checked = app_.look.font == QLatin1String(f.id);
            item.cmd = [this, id = QString::fromLatin1(f.id)] {
                edit([&](Look& l) { l.font = id; }, true);
            };
            items.push_back(std::move(item));
        }
        showMenuBelow(font, std::move(items));
    });
    text->add(new ControlRow(QStringLiteral("Interface font"), font, text));
    // Text size runs from 11 to 14 pixels in whole steps.
    auto* size = new SliderRow(QStringLiteral("Text size"), 11, 14, 1, look.fontSize,
                               QStringLiteral("px"), text);
    connect(size, &SliderRow::moved, this,
            [this](double v) { edit([v](Look& l) { l.fontSize = v; }); });
    text->add(size);
    column->addWidget(text);

    auto* shape = new StudioSection(QStringLiteral("Shape"), false, page);
    // Rounding runs from 0 to 12 pixels; the drop-down above still clamps its own corners to
    // between 2 and 7.
    auto* radius = new SliderRow(QStringLiteral("Rounded corners"), 0, 12, 1, look.radius,
                                 QStringLiteral("px"), shape);
    connect(radius, &SliderRow::moved, this,
            [this](double v) { edit([v](Look& l) { l.radius = v; }); });
    shape->add(radius);
    column->addWidget(shape);

    auto* note = new StudioText(QStringLiteral("Appearance belongs to this copy of Cellora. It is "
                                               "never saved into your spreadsheets."),
                                StudioText::Role::Muted, page);
    note->setWrapping(true);
    column->addSpacing(14);
    column->addWidget(note);
    column->addStretch(1);
    return page;
}

}  // namespace cellora
