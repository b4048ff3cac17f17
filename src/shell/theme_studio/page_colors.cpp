// The Colors page: every palette role by its group, with the gradients of the top bar and the
// ribbon at the end of their groups.

#include <QVBoxLayout>

#include "appearance/colors.h"
#include "shell/app.h"
#include "shell/theme_studio/studio_controls.h"
#include "shell/theme_studio/theme_studio.h"

namespace cellora {

namespace {

// The end colour and direction of a gradient, indented under its switch.
QWidget* gradientBlock(QWidget* parent, const Gradient& gradient, ThemeStudio& studio,
                       Gradient Look::*which) {
    // Builds the end colour and direction controls for either gradient, given as a pointer to a
    // member of Look, so one function serves both the top bar and the ribbon.
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    // The 16-pixel left margin indents the block under its switch.
    column->setContentsMargins(16, 0, 0, 0);
    column->setSpacing(8);
    auto* end = new ColorControl(gradient.to);
    column->addWidget(new ControlRow(QStringLiteral("End color"), end, block));
    // The studio is captured by reference and the member pointer by value. Each change writes only
    // the chosen gradient's end colour or angle.
    QObject::connect(end, &ColorControl::changed, &studio, [&studio, which](const QString& c) {
        studio.edit([&](Look& look) { (look.*which).to = c; });
    });
    auto* angle = new SliderRow(QStringLiteral("Direction"), 0, 360, 5, gradient.angle,
                                QStringLiteral("°"), block);
    column->addWidget(angle);
    QObject::connect(angle, &SliderRow::moved, &studio, [&studio, which](double v) {
        studio.edit([&](Look& look) { (look.*which).angle = v; });
    });
    return block;
}

}  // namespace

// Walks paletteRoles() in order and starts a new section whenever the group name changes. Roles of
// one group must be adjacent, or that group gets a second section with the same title.
QWidget* ThemeStudio::buildColorsPage() {
    auto* page = new QWidget;
    QVBoxLayout* column = pageLayout(page);
    const Look& look = app_.look;
    StudioSection* section = nullptr;
    QString group;
    // Closes the current section: the Top bar and Toolbars groups get their gradient switch, plus
    // the end colour and direction when that gradient is on. Before the first section exists it
    // does nothing.
    const auto endGroup = [&] {
        if (!section) return;
        if (group == u"Top bar") {
            auto* toggle = new SwitchRow(QStringLiteral("Gradient"), look.barGrad.on, section);
            connect(toggle, &SwitchRow::toggled, this,
                    [this](bool on) { edit([on](Look& l) { l.barGrad.on = on; }, true); });
            section->add(toggle);
            if (look.barGrad.on)
                section->add(gradientBlock(section, look.barGrad, *this, &Look::barGrad));
        } else if (group == u"Toolbars") {
            auto* toggle =
                new SwitchRow(QStringLiteral("Ribbon gradient"), look.ribbonGrad.on, section);
            connect(toggle, &SwitchRow::toggled, this,
                    [this](bool on) { edit([on](Look& l) { l.ribbonGrad.on = on; }, true); });
            section->add(toggle);
            if (look.ribbonGrad.on)
                section->add(gradientBlock(section, look.ribbonGrad, *this, &Look::ribbonGrad));
        }
        column->addWidget(section);
    };
    for (const PaletteRole& role : paletteRoles()) {
        if (group != QLatin1String(role.group)) {
            endGroup();
            group = QLatin1String(role.group);
            // Only the first section is built with true, since section is still null at that
            // point.
            section = new StudioSection(group, section == nullptr, page);
        }
        // Each role reads and writes its own colour in the look's palette through the role's
        // member pointer.
        auto* control = new ColorControl(look.c.*role.field);
        control->setObjectName(QLatin1String(role.id));
        section->add(new ControlRow(QLatin1String(role.label), control, section));
        const QString id = QLatin1String(role.id);
        connect(control, &ColorControl::changed, this,
                [this, field = role.field, id](const QString& c) {
                    edit([&](Look& l) {
                        l.c.*field = c;
                        // A plain bar keeps its text readable on its own.
                        if (id == u"bar" && !l.barGrad.on) l.c.barText = textColorOn(c);
                    });
                });
    }
    // The loop only closes a group when the next one starts, so the last group is closed here.
    endGroup();
    column->addStretch(1);
    return page;
}

}  // namespace cellora
