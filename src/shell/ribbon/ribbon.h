#pragma once
// The ribbon under the title bar: the tab row (File, then the tabs of the model) and one panel
// per tab of labelled groups, built once with every panel so the command search covers all
// tabs from the start. Every control ends in App::run (through `runCommand`) or opens a menu
// whose entries do. After each refresh the ribbon mirrors the active cell: pressed toggles, the
// font and size, the number format's category, the ticked check boxes.
//
// The area is 94 pixels high and scrolls sideways, without a visible scroll bar, when the window
// is narrower than the shown panel (the wheel moves it).

#include <QColor>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

#include "shell/ribbon/ribbon_model.h"

class QScrollArea;
class QSpacerItem;

namespace cellora {

class App;
class RibbonTabButton;
class RibbonTips;

// One entry of the command search index.
struct SearchEntry {
    QString label;
    std::function<void()> run;
    const RibbonControl* control = nullptr;
};

class Ribbon : public QWidget {
    Q_OBJECT
  public:
    Ribbon(App& app, QWidget* parent);

    // Puts that tab's panel into the ribbon, marks its tab active and brings the controls up
    // to date.
    void showTab(const QString& id);
    const QString& current() const noexcept { return current_; }
    // Brings every control up to date with the controller and the active cell.
    void refresh();
    // Leaves `width` pixels at the right of the controls free for a side panel; the tab row
    // keeps the whole width.
    void setRightInset(int width);

    const std::vector<SearchEntry>& index() const noexcept { return index_; }
    // The widget of a control by its id (a button, check box, combo box or number box).
    QWidget* control(const QString& id) const { return controls_.value(id); }
    RibbonTabButton* tabButton(const QString& id) const { return tabButtons_.value(id); }
    // The group launcher of the group with this label, when it has one.
    QWidget* launcher(const QString& group) const { return launchers_.value(group); }
    QScrollArea& area() const noexcept { return *area_; }
    RibbonTips& tips() const noexcept { return *tips_; }

    // The colours the two colour buttons apply.
    QString lastFill = QStringLiteral("#ffff00");
    QString lastFont = QStringLiteral("#ff0000");

    // Every command a control runs goes through here; App::run unless a test listens in.
    std::function<void(const QString& id, const QVariant& arg)> runCommand;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildTabRow();
    QWidget* buildPanel(const RibbonTab& tab);
    QWidget* buildGroup(const RibbonGroup& group);
    QWidget* buildBlock(const RibbonBlock& block);
    QWidget* buildControl(const RibbonControl& control);
    QWidget* buildButton(const RibbonControl& control);
    QWidget* buildCheck(const RibbonControl& control);
    QWidget* buildCombo(const RibbonControl& control);
    QWidget* buildNumberBox(const RibbonControl& control);
    void buildIndex();
    void setCurrent(const QString& id);
    void openMenu(const RibbonControl& control, QWidget* under);
    void pickColor(const RibbonControl& control, QWidget* under);
    void applyColor(const RibbonControl& control, const QString& color);
    void run(const QString& id, const QVariant& arg = {});
    void focusGrid();

    App& app_;
    QString current_;
    QScrollArea* area_ = nullptr;
    QSpacerItem* inset_ = nullptr;
    QWidget* host_ = nullptr;  // holds the panels; only the current one is shown
    QHash<QString, QWidget*> panels_;
    QHash<QString, RibbonTabButton*> tabButtons_;
    QHash<QString, QWidget*> controls_;
    QHash<QString, QWidget*> launchers_;
    std::vector<std::function<void()>> updaters_;
    std::vector<SearchEntry> index_;
    RibbonTips* tips_ = nullptr;
};

}  // namespace cellora
