#pragma once
// The Format Cells dialog: five tabs (Number, Alignment, Font, Border, Fill) over the dialog's
// state, with a live preview. Each page is built by a function of its own; they share the form,
// which owns the state and tells every preview when it changes. Controls carry object names so
// tests and automation can find them.

#include <QString>
#include <QVariant>
#include <QWidget>
#include <vector>

#include "shell/format_cells/format_cells_state.h"
#include "shell/format_cells/number_codes.h"

class QLabel;
class QListWidget;
class QStackedWidget;
class QVBoxLayout;

namespace cellora {

class App;
class ToggleButton;

// The command: opens the dialog on the tab given ("number" by default).
void formatCellsCommand(App& app, const QVariant& arg);

// The dialog's body.
class FormatCellsForm : public QWidget {
    Q_OBJECT
  public:
    FormatCellsForm(App& app, const QString& tab);

    App& app;
    FormatCellsState state;

    // Shows a tab by its id ("number", "alignment", "font", "border", "fill").
    void showTab(const QString& id);
    // Every preview and sample redraws from the state.
    void changed();

    // ---- Number page (number_page.cpp) ----
    NumberCategory category = NumberCategory::General;
    NumberOptions options;
    QListWidget* categoryList = nullptr;
    QLabel* sample = nullptr;
    QWidget* optionsHost = nullptr;
    QVBoxLayout* optionsLayout = nullptr;
    // Shows a category's options; `initial` when the dialog opens on it.
    void chooseCategory(NumberCategory chosen, bool initial = false);

  private:
    QWidget* numberPage();
    QWidget* alignmentPage();
    QWidget* fontPage();
    QWidget* borderPage();
    QWidget* fillPage();
    void buildNumberOptions(bool initial);
    void rebuildCode(bool initial = false);

    QStackedWidget* pages_ = nullptr;
    std::vector<std::pair<QString, ToggleButton*>> tabs_;
    std::vector<QWidget*> previews_;
};

}  // namespace cellora
