/*
 * Runs the Appearance side panel: a header with a close button, a row of page tabs, a scrolling
 * page and a footer with Undo, Reset and Save as theme. Changes to the look go through edit, pick,
 * undo and reset, which keep earlier looks on a bounded history and hand the new look to the App.
 * After most changes redraw throws the page widget away and builds it again, keeping the scroll
 * position unless the page itself changed. Opening installs the panel as the main window's side
 * panel and slides it in. A separate shadow widget inside the window follows the panel's left edge
 * through its move, resize, show and hide events.
 */
#include "shell/theme_studio/theme_studio.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>

#include "appearance/colors.h"
#include "appearance/look_store.h"
#include "appearance/themes.h"
#include "appearance/wallpaper.h"
#include "grid/grid_widget.h"
#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/settings_store.h"
#include "shell/theme_studio/studio_controls.h"
#include "shell/widgets/dialog.h"
#include "shell/widgets/icons.h"
#include "shell/widgets/notice.h"
#include "shell/widgets/push_button.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

// id is matched against page_ and the tab ids; label is the tab's text.
struct PageEntry {
    const char* id;
    const char* label;
};
// Order here is the tab order, and open() takes a page id only if it appears in this list.
constexpr PageEntry Pages[] = {{"themes", "Themes"},
                               {"colors", "Colors"},
                               {"background", "Background"},
                               {"animation", "Motion"},
                               {"style", "Style"}};

// The slide-in takes 180 ms and starts 24 pixels to the right of the panel's place.
constexpr int SlideMs = 180;
constexpr int SlideFrom = 24;

// "#rrggbb" of a hue (degrees), saturation and lightness (fractions), by the usual conversion.
QString hslColor(double hue, double saturation, double lightness) {
    // The hue is wrapped into [0, 360): -30 becomes 330 and 400 becomes 40.
    hue = std::fmod(std::fmod(hue, 360) + 360, 360);
    // c is the chroma, x the second-largest component and m the lightness offset; the 60-degree
    // sector below chooses which channels get c and x. Hue 0, saturation 1 and lightness 0.5 give
    // c = 1, x = 0 and m = 0, which is pure red.
    const double c = (1 - std::abs(2 * lightness - 1)) * saturation;
    const double x = c * (1 - std::abs(std::fmod(hue / 60, 2) - 1));
    const double m = lightness - c / 2;
    double r = 0, g = 0, b = 0;
    if (hue < 60) {
        r = c, g = x;
    } else if (hue < 120) {
        r = x, g = c;
    } else if (hue < 180) {
        g = c, b = x;
    } else if (hue < 240) {
        g = x, b = c;
    } else if (hue < 300) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    return toHex(QColor(int(std::lround((r + m) * 255)), int(std::lround((g + m) * 255)),
                        int(std::lround((b + m) * 255))));
}

}  // namespace

// A page tab: a share of the row by the width of its label, the current one in the readable accent
// over a 2-pixel accent line.
class PageTab : public QAbstractButton {
  public:
    PageTab(const QString& id, const QString& label, QWidget* parent)
        : QAbstractButton(parent), id(id) {
        setText(label);
        setFixedHeight(30);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QString id;
    // Set by redraw for the tab whose id matches page_.
    bool current = false;

  protected:
    void paintEvent(QPaintEvent*) override {
        const UiColors& ui = uiColors();
        QPainter p(this);
        // Only tabs that are not current get the hover fill.
        if (underMouse() && !current) p.fillRect(rect(), ui.hover);
        // A wide face may still want more room than the row has: the label steps down a pixel
        // or two before it would be cut.
        QFont font = uiFont(0, current ? QFont::DemiBold : QFont::Normal);
        // Shrinks the font one pixel at a time until the label fits in width - 6, never below 10
        // pixels; a label still too wide is then elided.
        for (double px = font.pixelSize(); px > 10; --px) {
            if (QFontMetrics(font).horizontalAdvance(text()) <= width() - 6) break;
            font.setPixelSize(int(px) - 1);
        }
        p.setFont(font);
        p.setPen(current ? ui.accentText : ui.text);
        p.drawText(rect(), Qt::AlignCenter,
                   p.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 4));
        // The current tab gets a 2-pixel accent line along its bottom edge.
        if (current) p.fillRect(QRect(0, height() - 2, width(), 2), ui.accent);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// The panel's shadow over the grid at its left: transparent for the pointer.
class PanelShadow : public QWidget {
  public:
    // Width in pixels of the shadow strip.
    static constexpr int Blur = 14;
    explicit PanelShadow(QWidget* parent) : QWidget(parent) {
        // Mouse events pass through the strip to whatever lies under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // A horizontal fade, clear at the left and the full shadow colour at the right, where it
        // meets the panel.
        QLinearGradient fade(0, 0, width(), 0);
        QColor shadow = uiColors().shadow;
        fade.setColorAt(1, shadow);
        shadow.setAlpha(0);
        fade.setColorAt(0, shadow);
        p.fillRect(rect(), fade);
    }
};

ThemeStudio::ThemeStudio(App& app, QWidget* window) : QWidget(window), app_(app) {
    // recordHistory and saveTheme read the time through this callable, in milliseconds since the
    // epoch.
    clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole rect with the panel colour, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Hidden until open() shows it.
    hide();

    auto* column = new QVBoxLayout(this);
    // The 1-pixel left margin keeps the children off the border line that paintEvent draws at x =
    // 0.
    column->setContentsMargins(1, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 10, 8, 6);
    headerRow->addWidget(new StudioText(QStringLiteral("Appearance"), StudioText::Role::Title), 1);
    auto* closeButton = new CloseButton(header);
    closeButton->setToolTip(QStringLiteral("Close (Esc)"));
    closeButton->setAccessibleName(QStringLiteral("Close"));
    headerRow->addWidget(closeButton);
    connect(closeButton, &QAbstractButton::clicked, this, &ThemeStudio::close);
    column->addWidget(header);

    auto* tabRow = new QWidget(this);
    auto* tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    for (const PageEntry& entry : Pages) {
        auto* tab = new PageTab(QLatin1String(entry.id), QLatin1String(entry.label), tabRow);
        tabLayout->addWidget(tab, 1);
        tabs_.push_back(tab);
        // The tab is captured to read its id when clicked; the page then opens through showPage.
        connect(tab, &QAbstractButton::clicked, this, [this, tab] { showPage(tab->id); });
    }
    column->addWidget(tabRow);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The page is resized to the viewport's width and scrolls only vertically.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport is not filled, so the panel colour painted by paintEvent shows behind the page.
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    auto* footer = new QWidget(this);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(12, 10, 12, 12);
    footerRow->setSpacing(8);
    auto* undo = new PushButton(QStringLiteral("Undo"), false, footer);
    undo->setToolTip(QStringLiteral("Undo the last appearance change"));
    // Kept so updateFooter can enable or disable it with the history.
    undoButton_ = undo;
    auto* resetButton = new PushButton(QStringLiteral("Reset"), false, footer);
    resetButton->setToolTip(QStringLiteral("Go back to the default Cellora look"));
    auto* save = new PushButton(QStringLiteral("Save as theme"), true, footer);
    footerRow->addWidget(undo);
    footerRow->addWidget(resetButton);
    footerRow->addStretch(1);
    footerRow->addWidget(save);
    connect(undo, &QAbstractButton::clicked, this, &ThemeStudio::undo);
    connect(resetButton, &QAbstractButton::clicked, this, &ThemeStudio::reset);
    connect(save, &QAbstractButton::clicked, this, &ThemeStudio::saveTheme);
    column->addWidget(footer);

    // A child of the window rather than of the panel, because it lies outside the panel's rect, to
    // its left.
    shadow_ = new PanelShadow(window);
    shadow_->hide();
    // History starts empty, so Undo starts disabled.
    updateFooter();
}

// ---- Opening and pages ------------------------------------------------------------------------

void ThemeStudio::open(const QString& page) {
    // An empty or unknown page id leaves page_ unchanged.
    if (!page.isEmpty()) {
        for (const PageEntry& entry : Pages) {
            if (page == QLatin1String(entry.id)) page_ = page;
        }
    }
    const bool wasOpen = open_;
    open_ = true;
    // Redraws on every call, also when already open, so the page reflects the current look.
    redraw();
    // Only an opening from closed installs the side panel, shows, raises and slides in.
    if (!wasOpen) {
        app_.window().setSidePanel(this, Width, Top);
        show();
        raise();
        slideIn();
    }
    setFocus(Qt::OtherFocusReason);
    // ribbonRefresh is called only when set.
    if (app_.ribbonRefresh) app_.ribbonRefresh();
}

void ThemeStudio::close() {
    // Closing a closed panel does nothing.
    if (!open_) return;
    open_ = false;
    hide();
    app_.window().setSidePanel(nullptr, 0, 0);
    if (app_.ribbonRefresh) app_.ribbonRefresh();
    // Keyboard focus goes back to the grid.
    app_.gridWidget().setFocus(Qt::OtherFocusReason);
}

void ThemeStudio::toggle() {
    if (open_) {
        close();
    } else {
        open();
    }
}

void ThemeStudio::refresh() {
    if (open_) redraw();
}

void ThemeStudio::showPage(const QString& page) {
    if (page != page_) {
        page_ = page;
        // The first reset makes redraw keep 0 as the scroll position for the new page; the second
        // sets 0 again once the new page is in place.
        scroll_->verticalScrollBar()->setValue(0);
        redraw();
        scroll_->verticalScrollBar()->setValue(0);
    } else {
        // The same page is rebuilt at its current scroll position.
        redraw();
    }
}

void ThemeStudio::redraw() {
    // Read before the page is replaced and restored afterwards; QScrollBar clamps it if the new
    // page is shorter.
    const int kept = scroll_->verticalScrollBar()->value();
    QWidget* page = nullptr;
    if (page_ == u"colors") {
        page = buildColorsPage();
    } else if (page_ == u"background") {
        page = buildBackgroundPage();
    } else if (page_ == u"animation") {
        page = buildMotionPage();
    } else if (page_ == u"style") {
        page = buildStylePage();
    } else {
        // Any other page_ value shows the Themes page.
        page = buildThemesPage();
    }
    page->setAutoFillBackground(false);
    // The old page may be the sender of the click that asked for this one: it goes later.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    scroll_->setWidget(page);
    // Sized before the scroll value is restored, so the scroll range matches the new page.
    scroll_->widget()->adjustSize();
    scroll_->verticalScrollBar()->setValue(kept);
    // The row is shared out by the labels' widths in the look's font, so "Background" keeps
    // its whole word beside the short ones.
    auto* row = static_cast<QHBoxLayout*>(tabs_.front()->parentWidget()->layout());
    const QFontMetrics metrics(uiFont(0, QFont::DemiBold));
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        PageTab* tab = tabs_[i];
        tab->current = tab->id == page_;
        row->setStretch(int(i), metrics.horizontalAdvance(tab->text()) + 14);
        tab->update();
    }
    updateFooter();
    update();
}

void ThemeStudio::updateFooter() {
    // Undo is enabled only while the history has an entry.
    undoButton_->setEnabled(!history_.empty());
}

void ThemeStudio::slideIn() {
    // No slide when interface motion is off or the wallpaper reports reduced motion; the panel
    // then simply appears in place.
    if (!uiColors().motion || app_.wallpaper().reducedMotion()) return;
    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(SlideMs);
    // The slide starts 24 pixels right of the final position and eases into it; the animation
    // deletes itself when it stops, and each step's move event re-places the shadow.
    slide->setStartValue(pos() + QPoint(SlideFrom, 0));
    slide->setEndValue(pos());
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void ThemeStudio::placeShadow() {
    // A strip Blur (14) pixels wide, just left of the panel and as tall as it.
    shadow_->setGeometry(x() - PanelShadow::Blur, y(), PanelShadow::Blur, height());
    shadow_->setVisible(isVisible());
    // Raised so it is drawn above the grid it falls on.
    if (isVisible()) shadow_->raise();
}

void ThemeStudio::moveEvent(QMoveEvent*) {
    placeShadow();
}
void ThemeStudio::resizeEvent(QResizeEvent*) {
    placeShadow();
}
void ThemeStudio::showEvent(QShowEvent*) {
    placeShadow();
}
void ThemeStudio::hideEvent(QHideEvent*) {
    shadow_->hide();
}

void ThemeStudio::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    p.fillRect(rect(), ui.panel);
    // 1-pixel border down the left edge.
    p.fillRect(QRect(0, 0, 1, height()), ui.border);
}

void ThemeStudio::keyPressEvent(QKeyEvent* event) {
    // Keys inside the panel are the panel's: none reaches the grid or the shortcuts.
    event->accept();
    // Escape closes the panel; every key is accepted whether or not it is Escape.
    if (event->key() == Qt::Key_Escape) close();
}

// ---- Changes and history ----------------------------------------------------------------------

void ThemeStudio::recordHistory(bool force) {
    const qint64 now = clock();
    // A change makes a new undo step only when forced, or when more than StepMs have passed since
    // the previous edit. A run of closer edits shares one entry, holding the look from before the
    // run; the gap is measured from the last edit, not from the first.
    if (force || !lastEdit_ || now - *lastEdit_ > StepMs) {
        history_.push_back(app_.look);
        while (int(history_.size()) > HistoryLimit) history_.pop_front();
    }
    // Updated on every call, forced ones included.
    lastEdit_ = now;
}

void ThemeStudio::edit(const std::function<void(Look&)>& change, bool redrawPage) {
    recordHistory(false);
    // The change is applied to a copy; the App's look is replaced only through setLook.
    Look next = app_.look;
    change(next);
    // Any edited look becomes the "custom" look, whatever theme it started from.
    if (next.id != u"custom") {
        next.id = QStringLiteral("custom");
        next.name = QStringLiteral("Custom");
    }
    app_.setLook(next);
    // With redrawPage false the page widgets stay as they are and only the Undo button's state is
    // refreshed.
    if (redrawPage) {
        redraw();
    } else {
        updateFooter();
    }
}

void ThemeStudio::pick(const Look& theme) {
    // Picking a theme is always an undo step of its own.
    recordHistory(true);
    app_.setLook(theme);
    redraw();
}

void ThemeStudio::undo() {
    if (history_.empty()) return;
    const Look previous = history_.back();
    history_.pop_back();
    app_.setLook(previous);
    // Forgets the last edit time, so the next edit starts a new undo step instead of merging into
    // the step just undone.
    lastEdit_.reset();
    redraw();
}

void ThemeStudio::reset() {
    // Goes back to the built-in dark or classic look, chosen by whether the current look is dark;
    // since it goes through pick, it can be undone.
    pick(builtinLook(isDarkLook(app_.look) ? QStringLiteral("dark") : QStringLiteral("classic")));
}

void ThemeStudio::applySeeThroughDefaults(Look& look) {
    // Only fully opaque values (100 or more) are lowered; an alpha already under 100 is kept.
    if (look.sheetAlpha >= 100) look.sheetAlpha = 78;
    if (look.uiAlpha >= 100) look.uiAlpha = 86;
}

void ThemeStudio::fromColor(const QString& color, bool dark, bool redrawPage,
                            std::optional<QString> end) {
    edit(
        [&](Look& look) {
            // The palette is built from the colour, light or dark, with 0.09 passed as its third
            // argument.
            look.c = paletteFor(color, dark, 0.09);
            // With an end colour the bar gradient is switched on at 90 degrees, ending at that
            // colour. Without one, only its end is set, to the bar colour mixed 25% toward black,
            // and its on flag stays as it was.
            if (end) {
                look.barGrad = Gradient{true, *end, 90};
            } else {
                look.barGrad.to = mixColor(look.c.bar, QStringLiteral("#000000"), 0.25);
            }
            // The bar's text reads against the middle of the bar's gradient.
            if (look.barGrad.on)
                look.c.barText = textColorOn(mixColor(look.c.bar, look.barGrad.to, 0.5));
            // The ribbon gradient's end is the ribbon colour moved 12% toward the chosen colour.
            look.ribbonGrad.to = mixColor(look.c.ribbon, color, 0.12);
        },
        redrawPage);
}

void ThemeStudio::surprise() {
    QRandomGenerator& random = *QRandomGenerator::global();
    // A random hue, and a coin toss between a dark and a light palette.
    const double hue = random.bounded(360.0);
    const bool dark = random.generateDouble() < 0.5;
    // The bar gradient's end hue lies 35 to 85 degrees past the start; hslColor wraps hues past
    // 360.
    fromColor(hslColor(hue, 0.62, 0.46), dark, true,
              hslColor(hue + 35 + random.bounded(50.0), 0.68, 0.42));
}

// ---- Saved themes -----------------------------------------------------------------------------

std::vector<Look> ThemeStudio::savedThemes() const {
    // Saved themes are one JSON string under a single settings key; a missing key reaches the
    // parser as an empty string.
    return savedLooksFromJson(
        settingsStore().value(QStringLiteral("cellora.look.saved")).toString().toStdString());
}

void ThemeStudio::writeSavedThemes(const std::vector<Look>& looks) {
    settingsStore().setValue(QStringLiteral("cellora.look.saved"),
                             QString::fromStdString(savedLooksToJson(looks)));
}

void ThemeStudio::deleteSavedTheme(const QString& id) {
    std::vector<Look> looks = savedThemes();
    // Removes every saved look with this id.
    std::erase_if(looks, [&](const Look& l) { return l.id == id; });
    writeSavedThemes(looks);
    redraw();
}

void ThemeStudio::saveTheme() {
    const std::optional<QString> name =
        showPrompt(&app_.window(), QStringLiteral("Save theme"), QStringLiteral("Theme name"),
                   QStringLiteral("My theme"), [](const QString& text) -> std::optional<QString> {
                       // The prompt refuses a name that is empty after trimming.
                       if (text.trimmed().isEmpty()) return QStringLiteral("Enter a name.");
                       return std::nullopt;
                   });
    // Nothing is saved if the prompt was cancelled or the name is blank.
    if (!name || name->trimmed().isEmpty()) return;
    Look saved = app_.look;
    // The id is "my-" followed by the clock's milliseconds in base 36: a clock of 36 gives
    // "my-10".
    saved.id = QStringLiteral("my-") + QString::number(clock(), 36);
    // Trimmed and cut to at most 40 characters.
    saved.name = name->trimmed().left(40);
    std::vector<Look> looks = savedThemes();
    // Newest first; trimming to MaxSavedLooks drops the oldest from the end.
    looks.insert(looks.begin(), saved);
    if (int(looks.size()) > MaxSavedLooks) looks.resize(MaxSavedLooks);
    writeSavedThemes(looks);
    // The saved copy becomes the current look without adding an undo step.
    app_.setLook(saved);
    // Opens the Themes page, where the new theme is listed.
    showPage(QStringLiteral("themes"));
    showToast(&app_.window(), QStringLiteral("Theme saved"));
}

}  // namespace cellora
