// The Themes page: a theme from one colour (ten quick colours, any colour, light or dark, a
// surprise), the user's saved themes, and the built-in themes by group.

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "appearance/colors.h"
#include "appearance/themes.h"
#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/theme_studio/studio_cards.h"
#include "shell/theme_studio/studio_controls.h"
#include "shell/theme_studio/theme_studio.h"
#include "shell/widgets/icons.h"
#include "shell/widgets/push_button.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

// Ten colour strings, each shown as one dot that builds a theme from that colour.
constexpr const char* QuickColors[] = {"#217346", "#2f6fd0", "#0a84c6", "#14a98a", "#7048e8",
                                       "#c678dd", "#d6336c", "#f2643d", "#e0a100", "#607080"};
constexpr int Dot = 22;
constexpr int CardGap = 6;

// A grid of cards, two to a row.
QWidget* cardGrid(QWidget* parent, const std::vector<QWidget*>& cards) {
    // Cards are handed to the grid and placed two to a row: card 5 lands at row 5 / 2 = 2, column
    // 5 % 2 = 1.
    auto* grid = new QWidget(parent);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(CardGap);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        cards[i]->setParent(grid);
        layout->addWidget(cards[i], int(i / 2), int(i % 2), Qt::AlignLeft | Qt::AlignTop);
    }
    return grid;
}

}  // namespace

QWidget* ThemeStudio::buildThemesPage() {
    auto* page = new QWidget;
    QVBoxLayout* column = pageLayout(page);
    // Read once at build time and captured by the dot and colour handlers, so a theme built from a
    // colour uses the light or dark mode that was current when the page was built.
    const bool dark = isDarkLook(app_.look);

    auto* quick = new StudioSection(QStringLiteral("Make it yours in one click"), true, page);
    auto* dots = new QWidget(quick);
    auto* dotRow = new QHBoxLayout(dots);
    dotRow->setContentsMargins(0, 0, 0, 0);
    dotRow->setSpacing(5);
    for (const char* color : QuickColors) {
        const QString hex = QLatin1String(color);
        auto* dot = new FaceButton(
            QSize(Dot, Dot),
            [hex](QPainter& p, const QRect& r, bool hovered) {
                // A dot has no outline unless hovered.
                p.setPen(hovered ? QPen(uiColors().text, 1.5) : QPen(Qt::NoPen));
                p.setBrush(toColor(hex));
                p.drawEllipse(QRectF(r).adjusted(1, 1, -1, -1));
            },
            dots);
        dot->setToolTip(QStringLiteral("Build a theme from this color"));
        dot->setAccessibleName(hex);
        connect(dot, &QAbstractButton::clicked, this, [this, hex, dark] { fromColor(hex, dark); });
        dotRow->addWidget(dot);
    }
    auto* any = new FaceButton(
        QSize(Dot, Dot),
        [](QPainter& p, const QRect& r, bool hovered) {
            // Seven stops at hues 0, 60 through 360, where 360 % 360 gives hue 0 again, so the
            // wheel ends on the colour it starts with.
            QConicalGradient wheel(QRectF(r).center(), 0);
            for (int i = 0; i <= 6; ++i)
                wheel.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 200, 230));
            p.setPen(hovered ? QPen(uiColors().text, 1.5) : QPen(Qt::NoPen));
            p.setBrush(wheel);
            p.drawEllipse(QRectF(r).adjusted(1, 1, -1, -1));
        },
        dots);
    any->setToolTip(QStringLiteral("Any color"));
    any->setAccessibleName(QStringLiteral("Any color"));
    connect(any, &QAbstractButton::clicked, this, [this, dark] {
        // The chooser starts at the current accent and deletes itself when closed; open() returns
        // at once, and only a selected colour reaches fromColor.
        auto* chooser = new QColorDialog(toColor(app_.look.c.accent), &app_.window());
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        connect(chooser, &QColorDialog::colorSelected, this,
                [this, dark](const QColor& c) { fromColor(toHex(c), dark, false); });
        chooser->open();
    });
    dotRow->addWidget(any);
    dotRow->addStretch(1);
    quick->add(dots);

    auto* modeRow = new QWidget(quick);
    auto* modeLayout = new QHBoxLayout(modeRow);
    modeLayout->setContentsMargins(0, 4, 0, 0);
    modeLayout->setSpacing(8);
    auto* mode =
        new Segmented({QStringLiteral("Light"), QStringLiteral("Dark")}, dark ? 1 : 0, modeRow);
    // Light or Dark goes straight to the app's theme switch instead of through edit.
    connect(mode, &Segmented::chosen, this, [this](int index) { app_.setTheme(index == 1); });
    modeLayout->addWidget(mode, 1);
    auto* surpriseButton = new PushButton(QStringLiteral("Surprise me"), false, modeRow);
    surpriseButton->setToolTip(QStringLiteral("Generate a random color theme"));
    connect(surpriseButton, &QAbstractButton::clicked, this, &ThemeStudio::surprise);
    modeLayout->addWidget(surpriseButton);
    quick->add(modeRow);
    column->addWidget(quick);

    // Two cards and one gap fill the content width: a ContentWidth of 400 gives (400 - 6) / 2 =
    // 197.
    const int cardWidth = (ContentWidth - CardGap) / 2;
    const std::vector<Look> saved = savedThemes();
    // My themes appears only when at least one theme has been saved. Each card is marked when its
    // id matches the current look, and its delete handler captures only the id.
    if (!saved.empty()) {
        auto* mine = new StudioSection(QStringLiteral("My themes"), false, page);
        std::vector<QWidget*> cards;
        for (const Look& theme : saved) {
            cards.push_back(themeCard(
                theme, theme.id == app_.look.id, cardWidth, nullptr, [this, theme] { pick(theme); },
                [this, id = theme.id] { deleteSavedTheme(id); }));
        }
        mine->add(cardGrid(mine, cards));
        column->addWidget(mine);
    }

    // Built-in groups are shown in this fixed order. Each one filters builtinThemes() by group
    // name, so a group with no entries still gets a section with an empty grid.
    for (const char* group : {"Animated", "Gradient", "Dark", "Light"}) {
        auto* section = new StudioSection(QLatin1String(group), false, page);
        std::vector<QWidget*> cards;
        for (const ThemeEntry& entry : builtinThemes()) {
            // qstrcmp compares the group names by their characters, not by their pointers.
            if (qstrcmp(entry.group, group) != 0) continue;
            const Look& theme = entry.look;
            cards.push_back(themeCard(theme, theme.id == app_.look.id, cardWidth, nullptr,
                                      [this, theme] { pick(theme); }));
        }
        section->add(cardGrid(section, cards));
        column->addWidget(section);
    }
    column->addStretch(1);
    return page;
}

}  // namespace cellora
