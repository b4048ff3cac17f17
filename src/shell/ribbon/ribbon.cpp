/*
 * Builds the ribbon from its tab descriptions. A tab row sits on top of a scroll area without
 * scroll bars. Each tab's panel is a row of group frames, and each group's blocks hold buttons,
 * checks, combos and number-format boxes. Every control's action goes through run to runCommand.
 * Controls that mirror app state push a closure onto updaters_, which refresh replays. Only the
 * current panel is shown, and showTab switches it and refreshes. The closures keep pointers to the
 * RibbonControl descriptions, which must live as long as the ribbon.
 */
#include "shell/ribbon/ribbon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "grid/grid_widget.h"
#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/ribbon/ribbon_controls.h"
#include "shell/ribbon/ribbon_menus.h"
#include "shell/ribbon/ribbon_tip.h"
#include "shell/widgets/color_picker.h"
#include "shell/widgets/menu.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

using namespace ribbon_size;

namespace {

// A group: its controls over its label in the muted colour, a separator line on its right.
class GroupFrame : public QWidget {
  public:
    GroupFrame(const QString& label, QWidget* parent = nullptr) : QWidget(parent), label_(label) {
        setAccessibleName(label);
    }
    QSize minimumSizeHint() const override {
        QSize hint = QWidget::minimumSizeHint();
        // The minimum width fits the label in the 11-point UI font plus 12 pixels, plus the
        // launcher and 4 more pixels when there is one. For example, a 60-pixel label with a
        // launcher needs 60 + 12 + Launcher + 4.
        const int labelWidth =
            QFontMetrics(uiFont(11)).horizontalAdvance(label_) + 12 + (launcher ? Launcher + 4 : 0);
        return {std::max(hint.width(), labelWidth), hint.height()};
    }
    QSize sizeHint() const override { return minimumSizeHint(); }
    QWidget* launcher = nullptr;

  protected:
    // The label is drawn in the strip below the body, narrowed so it stays clear of the launcher.
    // The separator runs down the frame's last pixel column.
    void paintEvent(QPaintEvent*) override {
        const UiColors& ui = uiColors();
        QPainter p(this);
        p.setFont(uiFont(11));
        p.setPen(ui.muted);
        const QRect labelBox(0, Body, width() - (launcher ? Launcher + 2 : 0), GroupLabel);
        p.drawText(labelBox, Qt::AlignCenter, label_);
        p.setPen(ui.softBorder);
        p.drawLine(width() - 1, 3, width() - 1, Body + GroupLabel - 4);
    }
    void resizeEvent(QResizeEvent*) override {
        // The launcher is moved on every resize, so it keeps to the right end of the label strip,
        // centred in its height.
        if (launcher) launcher->move(width() - Launcher - 4, Body + (GroupLabel - Launcher) / 2);
    }

  private:
    QString label_;
};

// Holds the panels side by side; only the shown one takes room.
class PanelHost : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), uiColors().ribbon);
    }
};

// The tab row's background and the line under it.
class TabStrip : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), uiColors().chrome);
    }
};

}  // namespace

Ribbon::Ribbon(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName(QStringLiteral("ribbon"));
    // The default forwards to the app; code outside may replace runCommand, and run does nothing
    // when it is empty.
    runCommand = [this](const QString& id, const QVariant& arg) { app_.run(id, arg); };
    tips_ = new RibbonTips(parent ? parent->window() : this);
    // The height is fixed: the tab row plus the panel area.
    setFixedHeight(TabRow + Area);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTabRow());

    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("ribbonArea"));
    area_->setFrameShape(QFrame::NoFrame);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setWidgetResizable(true);
    area_->setFixedHeight(Area);
    area_->setFocusPolicy(Qt::NoFocus);
    // The viewport's events are filtered so the wheel can scroll sideways; see eventFilter.
    area_->viewport()->installEventFilter(this);
    host_ = new PanelHost;
    auto* row = new QHBoxLayout(host_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const RibbonTab& tab : ribbonTabs()) {
        QWidget* panel = buildPanel(tab);
        // Every panel starts hidden; setCurrent shows one of them.
        panel->hide();
        panels_.insert(tab.id, panel);
        row->addWidget(panel);
    }
    // The trailing stretch keeps the shown panel packed to the left.
    row->addStretch(1);
    area_->setWidget(host_);
    auto* areaRow = new QHBoxLayout;
    areaRow->setContentsMargins(0, 0, 0, 0);
    areaRow->setSpacing(0);
    areaRow->addWidget(area_, 1);
    // The spacer starts at width 0; setRightInset widens it to leave room at the right of the
    // panel area.
    inset_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    areaRow->addSpacerItem(inset_);
    column->addLayout(areaRow);

    buildIndex();
    // The controls are brought up to date by the controller's first refresh.
    setCurrent(QStringLiteral("home"));
}

// ---- Building ------------------------------------------------------------------------------

QWidget* Ribbon::buildTabRow() {
    auto* bar = new TabStrip(this);
    bar->setFixedHeight(TabRow);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto* file = new RibbonTabButton(QStringLiteral("File"), true, bar);
    file->setObjectName(QStringLiteral("tab.file"));
    // File opens the backstage instead of a panel, and it is kept out of tabButtons_, so it is
    // never marked active.
    connect(file, &QAbstractButton::clicked, this,
            [this] { run(QStringLiteral("backstage"), QStringLiteral("info")); });
    row->addWidget(file);
    row->addSpacing(4);
    for (const RibbonTab& tab : ribbonTabs()) {
        auto* button = new RibbonTabButton(tab.label, false, bar);
        button->setObjectName(QStringLiteral("tab.") + tab.id);
        connect(button, &QAbstractButton::clicked, this, [this, id = tab.id] { showTab(id); });
        tabButtons_.insert(tab.id, button);
        row->addWidget(button);
    }
    row->addStretch(1);
    return bar;
}

QWidget* Ribbon::buildPanel(const RibbonTab& tab) {
    auto* panel = new QWidget(host_);
    panel->setObjectName(QStringLiteral("panel.") + tab.id);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(2, Top, 2, 0);
    row->setSpacing(0);
    for (const RibbonGroup& g : tab.groups) row->addWidget(buildGroup(g));
    return panel;
}

QWidget* Ribbon::buildGroup(const RibbonGroup& g) {
    auto* frame = new GroupFrame(g.label);
    frame->setObjectName(QStringLiteral("group.") + g.label);
    auto* column = new QVBoxLayout(frame);
    // The bottom margin leaves room for the label that the frame paints itself.
    column->setContentsMargins(2, 0, 2, GroupLabel);
    column->setSpacing(0);
    auto* body = new QWidget(frame);
    body->setFixedHeight(Body);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (const RibbonBlock& block : g.blocks) row->addWidget(buildBlock(block));
    column->addWidget(body);
    // A launcher is added only when the group names a launcher tab; a click runs formatCells with
    // that tab as its argument.
    if (!g.launcher.isEmpty()) {
        auto* launcher = new GroupLauncher(frame);
        launcher->setObjectName(QStringLiteral("launcher.") + g.label);
        tips_->watch(launcher, {QStringLiteral("Format Cells"), QString(), QString()});
        connect(launcher, &QAbstractButton::clicked, this,
                [this, tab = g.launcher] { run(QStringLiteral("formatCells"), tab); });
        frame->launcher = launcher;
        launchers_.insert(g.label, launcher);
    }
    return frame;
}

QWidget* Ribbon::buildBlock(const RibbonBlock& block) {
    // A block made of one large control is centred vertically in the body, with a stretch below
    // it.
    if (block.lines.size() == 1 && block.lines[0].size() == 1 && block.lines[0][0].large) {
        QWidget* only = buildControl(block.lines[0][0]);
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, (Body - LargeHeight) / 2, 0, 0);
        column->addWidget(only);
        column->addStretch(1);
        return holder;
    }
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    // A two-line block that is not stacked gets a 6-pixel top margin and a 12-pixel gap; other
    // blocks get neither.
    const bool twoRows = !block.stacked && block.lines.size() == 2;
    column->setContentsMargins(0, twoRows ? 6 : 0, 0, 0);
    column->setSpacing(twoRows ? 12 : 0);
    std::vector<QWidget*> leftAligned;
    int widest = 0;
    for (const auto& line : block.lines) {
        auto* lineWidget = new QWidget(holder);
        auto* row = new QHBoxLayout(lineWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (const RibbonControl& c : line) {
            QWidget* w = buildControl(c);
            row->addWidget(w, 0, Qt::AlignVCenter);
            if (c.left) {
                leftAligned.push_back(w);
                widest = std::max(widest, w->sizeHint().width());
            }
        }
        row->addStretch(1);
        lineWidget->setFixedHeight(SmallHeight);
        column->addWidget(lineWidget);
    }
    column->addStretch(1);
    // Controls marked left take the widest of their build-time size hints, so they line up across
    // the block's lines.
    for (QWidget* w : leftAligned) w->setFixedWidth(widest);
    return holder;
}

QWidget* Ribbon::buildControl(const RibbonControl& c) {
    QWidget* w = nullptr;
    switch (c.kind) {
        case ControlKind::Check:
            w = buildCheck(c);
            break;
        case ControlKind::Combo:
            w = buildCombo(c);
            break;
        case ControlKind::NumberFormat:
            w = buildNumberBox(c);
            break;
        default:
            w = buildButton(c);
            break;
    }
    // Controls are found by id later; a repeated id replaces the earlier widget.
    controls_.insert(c.id, w);
    return w;
}

QWidget* Ribbon::buildButton(const RibbonControl& c) {
    auto* button = new RibbonButton(c);
    tips_->watch(button, tipOf(c));
    // The pointer outlives this call in the closures below.
    const RibbonControl* control = &c;
    switch (c.kind) {
        case ControlKind::Menu:
            // A Menu button opens its menu on the main part; a Split button runs its command there
            // and opens the menu from the caret.
            button->onMain = [this, control, button] { openMenu(*control, button); };
            break;
        case ControlKind::Split:
            button->onMain = [this, control] { run(control->cmd, control->arg); };
            button->onCaret = [this, control, button] { openMenu(*control, button); };
            break;
        case ControlKind::ColorSplit:
            // The main part reapplies the last colour picked, fill or font depending on the
            // command. The caret opens the picker, and the updater paints the strip with that
            // colour.
            button->onMain = [this, control] {
                applyColor(*control, control->cmd == u"fillColor" ? lastFill : lastFont);
            };
            button->onCaret = [this, control, button] { pickColor(*control, button); };
            updaters_.push_back([this, control, button] {
                button->setStrip(QColor(control->cmd == u"fillColor" ? lastFill : lastFont));
            });
            break;
        default:
            // A button without a command (Normal) does nothing.
            button->onMain = [this, control] {
                if (!control->cmd.isEmpty()) run(control->cmd, control->arg);
            };
            break;
    }
    // Buttons tied to a state get an updater that sets them on or off from the app.
    if (c.on != RibbonState::None) {
        updaters_.push_back(
            [this, button, state = c.on] { button->setOn(ribbonState(state, app_)); });
    }
    return button;
}

QWidget* Ribbon::buildCheck(const RibbonControl& c) {
    auto* box = new QCheckBox(c.label);
    box->setObjectName(c.id);
    box->setFocusPolicy(Qt::NoFocus);
    // No palette of its own: the application's follows the look, and the label with it.
    box->setFont(uiFont(12));
    box->setFixedHeight(SmallHeight);
    // After a click the check runs its command and hands the focus back to the grid.
    connect(box, &QCheckBox::clicked, this, [this, cmd = c.cmd] {
        run(cmd);
        focusGrid();
    });
    updaters_.push_back([this, box, state = c.on] {
        // Signals are blocked so that mirroring the state does not fire the box's own signals.
        const QSignalBlocker quiet(box);
        box->setChecked(ribbonState(state, app_));
        // When the UI font family changes, the box's font is reset to match it.
        if (box->font().family() != uiFont().family()) box->setFont(uiFont(12));
    });
    return box;
}

QWidget* Ribbon::buildCombo(const RibbonControl& c) {
    auto* combo = new RibbonCombo(c.width);
    combo->setObjectName(c.id);
    RibbonComboField& field = combo->field();
    field.setObjectName(c.id + QStringLiteral(".field"));
    field.setAccessibleName(c.tip.title);
    tips_->watch(&field, c.tip);
    tips_->watch(&combo->dropButton(), c.tip);
    const RibbonValue value = c.value;
    const QString cmd = c.cmd;
    // The setter: the size takes only a number above 0 and at most 409.
    const auto set = [this, value, cmd](const QString& text) {
        const QString typed = text.trimmed();
        if (value == RibbonValue::Size) {
            bool ok = false;
            const double points = typed.toDouble(&ok);
            // The size is accepted only when 0 < points ≤ 409. "abc", "0" and "500" are all
            // rejected; a NaN fails the "> 0" test as well.
            if (!ok || !(points > 0) || points > 409) return;
            run(cmd, points);
        } else if (!typed.isEmpty()) {
            run(cmd, typed);
        }
    };
    // After Enter the field shows the app's current value again, so a rejected entry such as "500"
    // snaps back to the real size.
    field.entered = [this, set, &field, value] {
        set(field.text());
        field.setText(ribbonValue(value, app_));
        focusGrid();
    };
    // Escape throws the typed text away and refocuses the grid.
    field.escaped = [this, &field, value] {
        field.setText(ribbonValue(value, app_));
        focusGrid();
    };
    connect(&combo->dropButton(), &QAbstractButton::clicked, this, [this, combo, value, set] {
        std::vector<MenuItem> items;
        for (const QString& choice : ribbonChoices(value)) {
            MenuItem item;
            item.label = choice;
            // The choice equal to the field's text is shown checked.
            item.checked = choice == combo->field().text();
            item.cmd = [set, choice] { set(choice); };
            items.push_back(std::move(item));
        }
        showMenuBelow(combo, std::move(items));
    });
    updaters_.push_back([this, &field, value] {
        // While the field has the focus it is left alone, so a refresh does not overwrite typing.
        if (!field.hasFocus()) field.setText(ribbonValue(value, app_));
    });
    return combo;
}

QWidget* Ribbon::buildNumberBox(const RibbonControl& c) {
    auto* box = new NumberFormatBox;
    box->setObjectName(c.id);
    tips_->watch(box, c.tip);
    const RibbonControl* control = &c;
    box->onClick = [this, control, box] { openMenu(*control, box); };
    updaters_.push_back([this, box] { box->setText(activeFormatName(app_)); });
    return box;
}

// ---- The command search index --------------------------------------------------------------

void Ribbon::buildIndex() {
    for (const RibbonControl* c : searchableControls()) {
        SearchEntry entry;
        entry.label = searchLabel(*c);
        entry.control = c;
        switch (c->kind) {
            case ControlKind::Menu:
                // Shows the tab whose id, followed by '.', starts the control's id, and scrolls
                // the control into view. The menu then opens through a 0-ms single shot, which
                // runs on a later pass of the event loop, after this call returns.
                entry.run = [this, c] {
                    // The menu opens at its control, on its tab.
                    for (const RibbonTab& tab : ribbonTabs()) {
                        if (c->id.startsWith(tab.id + u'.')) showTab(tab.id);
                    }
                    QWidget* at = control(c->id);
                    area_->ensureWidgetVisible(at);
                    QTimer::singleShot(0, this, [this, c, at] { openMenu(*c, at); });
                };
                break;
            case ControlKind::ColorSplit:
                // A search for a colour control applies the last colour picked; no picker opens.
                entry.run = [this, c] {
                    applyColor(*c, c->cmd == u"fillColor" ? lastFill : lastFont);
                };
                break;
            default:
                entry.run = [this, c] {
                    if (!c->cmd.isEmpty()) run(c->cmd, c->arg);
                };
                break;
        }
        index_.push_back(std::move(entry));
    }
}

// ---- Actions -------------------------------------------------------------------------------

void Ribbon::run(const QString& id, const QVariant& arg) {
    if (runCommand) runCommand(id, arg);
}

void Ribbon::focusGrid() {
    // The grid does not take the focus while a formula is being edited.
    if (!app_.formulaEditing()) app_.gridWidget().setFocus(Qt::OtherFocusReason);
}

namespace {

MenuItem toMenuItem(const RibbonMenuEntry& e, const std::function<void(QString, QVariant)>& run) {
    // Separators and headings become their own special rows. Other entries copy their fields, get
    // a command only when they name one, and convert submenus recursively.
    if (e.sep) return MenuItem::separator();
    if (!e.heading.isEmpty()) return MenuItem::headingRow(e.heading);
    MenuItem item;
    item.label = e.label;
    item.icon = e.icon;
    item.shortcut = e.shortcut;
    item.checked = e.checked;
    item.disabled = e.disabled;
    if (!e.cmd.isEmpty()) item.cmd = [run, cmd = e.cmd, arg = e.arg] { run(cmd, arg); };
    for (const RibbonMenuEntry& sub : e.submenu) item.submenu.push_back(toMenuItem(sub, run));
    return item;
}

}  // namespace

void Ribbon::openMenu(const RibbonControl& c, QWidget* under) {
    std::vector<MenuItem> items;
    const auto runner = [this](QString id, QVariant arg) { run(id, arg); };
    // The entries are fetched from the app at each opening, so checks and disabled states are
    // current.
    for (const RibbonMenuEntry& e : ribbonMenu(c.menu, app_))
        items.push_back(toMenuItem(e, runner));
    showMenuBelow(under, std::move(items));
}

void Ribbon::applyColor(const RibbonControl& c, const QString& color) {
    run(c.cmd, color);
}

void Ribbon::pickColor(const RibbonControl& c, QWidget* under) {
    const bool fill = c.cmd == u"fillColor";
    PickColorOptions options;
    options.noneLabel = fill ? QStringLiteral("No Fill") : QStringLiteral("Automatic");
    const RibbonControl* control = &c;
    // A colour picked is remembered, and refresh repaints the strips. The none choice applies an
    // empty string and keeps the last colour. For example, "No Fill" applies "" while lastFill
    // stays as it was.
    options.onPick = [this, control, fill](std::optional<QString> color) {
        if (color) {
            (fill ? lastFill : lastFont) = *color;
            refresh();
        }
        applyColor(*control, color.value_or(QString()));
    };
    cellora::pickColor(under, std::move(options));
}

// ---- Showing and mirroring ------------------------------------------------------------------

void Ribbon::setCurrent(const QString& id) {
    // setCurrent expects an id that is in panels_; showTab checks this, and the constructor passes
    // "home". The old panel is hidden only when the tab actually changes.
    if (!current_.isEmpty() && current_ != id) panels_.value(current_)->hide();
    current_ = id;
    panels_.value(id)->show();
    for (auto it = tabButtons_.begin(); it != tabButtons_.end(); ++it)
        it.value()->setActive(it.key() == id);
    // Each switch starts the new panel scrolled to its left end.
    area_->horizontalScrollBar()->setValue(0);
}

void Ribbon::setRightInset(int width) {
    inset_->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // The layout is invalidated so the new spacer width takes effect.
    layout()->invalidate();
}

void Ribbon::showTab(const QString& id) {
    if (!panels_.contains(id)) return;
    setCurrent(id);
    refresh();
}

void Ribbon::refresh() {
    for (const auto& update : updaters_) update();
}

bool Ribbon::eventFilter(QObject* watched, QEvent* event) {
    // No scroll bar is shown: the wheel moves a panel that is wider than the window sideways.
    if (watched == area_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        // The horizontal delta is used when there is one, else the vertical. Half of it is
        // subtracted, so a 120 step of the wheel moves the panel 60 pixels, and the event stops
        // here.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar* bar = area_->horizontalScrollBar();
        bar->setValue(bar->value() - step / 2);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cellora
