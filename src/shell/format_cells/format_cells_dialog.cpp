/*
 * Builds the Format Cells form and the command that opens it in a dialog. The constructor takes
 * the selection's starting state, then lays out five tab buttons above a stacked pane whose pages
 * are added in the same order as TabIds, so button i shows page i. Each page writes its edits into
 * the form's state and calls changed(), which refreshes the number sample and repaints every
 * preview and border pad. When OK is pressed, the form's state is handed to applyFormatCells.
 */
#include "shell/format_cells/format_cells_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "shell/app.h"
#include "shell/format_cells/format_cells_widgets.h"
#include "shell/main_window.h"
#include "shell/widgets/dialog.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

constexpr int DialogWidth = 560;
constexpr int PaneHeight = 300;

// These two arrays are parallel. Their order must also match the order in which the constructor
// adds the pages, because showTab uses a tab's position as the page index.
const char* const TabIds[] = {"number", "alignment", "font", "border", "fill"};
const char* const TabLabels[] = {"Number", "Alignment", "Font", "Border", "Fill"};

// The pane under the tabs: the panel colour inside a border.
class Pane : public QStackedWidget {
  public:
    using QStackedWidget::QStackedWidget;

  protected:
    // The border is drawn one pixel in from the right and bottom so that all four lines fall
    // inside the widget's rect.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), uiColors().panel);
        p.setPen(uiColors().border);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

}  // namespace

FormatCellsForm::FormatCellsForm(App& a, const QString& tab)
    : app(a), state(FormatCellsState::forSelection(a)) {
    setObjectName(QStringLiteral("formatCells"));
    setPalette(uiPalette());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(2);
    for (int i = 0; i < 5; ++i) {
        const QString id = QString::fromLatin1(TabIds[i]);
        auto* button =
            new ToggleButton(QString::fromLatin1(TabLabels[i]), ToggleButton::Look::Tab, this);
        button->setObjectName(QStringLiteral("tab.") + id);
        connect(button, &QAbstractButton::clicked, this, [this, id] { showTab(id); });
        tabs_.emplace_back(id, button);
        tabRow->addWidget(button);
    }
    tabRow->addStretch(1);
    column->addLayout(tabRow);

    pages_ = new Pane(this);
    pages_->setMinimumHeight(PaneHeight);
    pages_->addWidget(numberPage());
    pages_->addWidget(alignmentPage());
    pages_->addWidget(fontPage());
    pages_->addWidget(borderPage());
    pages_->addWidget(fillPage());
    column->addWidget(pages_, 1);

    // The first page may set a code of its own (a rebuilt or listed one).
    chooseCategory(formatCategory(state.code()), true);
    showTab(tab);
}

void FormatCellsForm::showTab(const QString& id) {
    // An id that matches no tab leaves index at 0, so an unknown tab name opens the Number page.
    int index = 0;
    for (int i = 0; i < int(tabs_.size()); ++i) {
        if (tabs_[std::size_t(i)].first == id) index = i;
    }
    for (int i = 0; i < int(tabs_.size()); ++i)
        tabs_[std::size_t(i)].second->setChecked(i == index);
    pages_->setCurrentIndex(index);
}

void FormatCellsForm::changed() {
    // sample stays null until the number page creates it, so calls made before then only repaint
    // the previews.
    if (sample) sample->setText(state.previewText());
    for (QWidget* w : findChildren<PreviewBox*>()) w->update();
    for (QWidget* w : findChildren<BorderPadCell*>()) w->update();
}

void formatCellsCommand(App& app, const QVariant& arg) {
    QString tab = arg.toString();
    // An empty argument, or one that does not convert to a string, opens the Number tab.
    if (tab.isEmpty()) tab = QStringLiteral("number");
    auto* form = new FormatCellsForm(app, tab);
    DialogOptions options;
    options.title = QStringLiteral("Format Cells");
    options.width = DialogWidth;
    options.content = form;
    options.buttons = {
        {QStringLiteral("OK"), true,
         [&app, form] {
             // The state is read here, when OK is pressed, so it holds every edit made while the
             // dialog was open.
             applyFormatCells(app, form->state);
             return false;
         }},
        {QStringLiteral("Cancel"), false, {}},
    };
    showDialog(&app.window(), std::move(options));
}

}  // namespace cellora
