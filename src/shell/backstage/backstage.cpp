/*
 * Shows a full-window file view over the main window, with a fixed side bar of pages on the left
 * and a scrolling column of page content on the right. The view watches its parent's resizes so it
 * keeps covering the window. A side entry or showPage sets page_ and calls draw, which builds a
 * fresh content widget for that page and hands it to the scroll area in place of the old one. Each
 * card's action goes through closeAndRun, which hides the view, lets the wallpaper animate again
 * and focuses the grid before the app command runs.
 */
#include "shell/backstage/backstage.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "appearance/wallpaper.h"
#include "core/workbook.h"
#include "grid/grid_widget.h"
#include "shell/app.h"
#include "shell/file_commands.h"
#include "shell/main_window.h"
#include "shell/recent_files.h"
#include "shell/widgets/icons.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

// One side-bar entry: the page id that draw matches, the shown label and the icon name.
struct PageEntry {
    const char* id;
    const char* label;
    const char* icon;
};

// The side-bar order; "save" is listed like the others but is turned into an action when clicked.
constexpr PageEntry Pages[] = {
    {"info", "Info", "info"},        {"new", "New", "newDoc"},
    {"open", "Open", "open"},        {"save", "Save", "save"},
    {"saveAs", "Save As", "saveAs"}, {"export", "Export", "exportIcon"},
    {"print", "Print", "print"},     {"options", "Options", "window"},
};

// The print dialog choice named in the Export and Print cards, in quotes.
const QString PdfHint = QStringLiteral("\"Print to File (PDF)\"");

// Groups digits with the English separator whatever the system locale: 12345 becomes "12,345".
QString usCount(int64_t n) {
    return QLocale(QLocale::English).toString(n);
}

// Plain-text format makes names that contain markup appear literally; the colour goes through the
// label's palette as WindowText.
QLabel* plainLabel(const QString& text, double pixels, int weight, QColor color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(uiFont(pixels, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A side-bar entry: an 18-pixel icon and a label in the bar's text colour; the current page
// sits on a darker band.
class SideEntry : public QAbstractButton {
  public:
    SideEntry(const QString& icon, const QString& label, QWidget* parent)
        : QAbstractButton(parent), icon_(icon) {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // With the 40-pixel height, the 18-pixel icon sits at y = (40 - 18) / 2 = 11.
        setFixedHeight(40);
    }
    void setCurrent(bool on) {
        current_ = on;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        const UiColors& ui = uiColors();
        QPainter p(this);
        if (current_ || underMouse()) {
            // The current page gets a black band at alpha 56 and a hovered entry gets alpha 28;
            // when both hold, the current band wins.
            p.fillRect(rect(), QColor(0, 0, 0, current_ ? 56 : 28));
        }
        paintIcon(p, icon_, QRectF(18, (height() - 18) / 2.0, 18, 18), 18, ui.barText);
        p.setPen(ui.barText);
        p.setFont(uiFont(14));
        // Text starts at x 48, clear of the icon, and ends 8 pixels before the right edge.
        p.drawText(QRect(48, 0, width() - 56, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

  private:
    QString icon_;
    bool current_ = false;
};

// The side bar's back arrow.
class BackButton : public QAbstractButton {
  public:
    explicit BackButton(QWidget* parent) : QAbstractButton(parent) {
        setToolTip(QStringLiteral("Back"));
        setAccessibleName(QStringLiteral("Back"));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFixedSize(44, 44);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Same faint hover band as the side entries, with no current state.
        if (underMouse()) p.fillRect(rect(), QColor(0, 0, 0, 28));
        paintIcon(p, QStringLiteral("left"), QRectF(12, 12, 20, 20), 20, uiColors().barText);
    }
};

// One labelled fact on the Info page: label on the left, value pushed to the right, and a thin
// rule below.
class InfoLine : public QWidget {
  public:
    InfoLine(const QString& label, const QString& value, bool path, QWidget* parent)
        : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 8, 0, 8);
        const UiColors& ui = uiColors();
        row->addWidget(plainLabel(label, 0, QFont::Normal, ui.text, this));
        row->addStretch(1);
        QLabel* shown =
            plainLabel(value, path ? 11 : 0, QFont::Normal, path ? ui.muted : ui.text, this);
        // Named after its label, so a value can be found among the children by the label it
        // belongs to.
        shown->setObjectName(label);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(shown);
        setMaximumWidth(BackstageCard::MaxWidth);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Draws only a one-pixel line along the bottom edge; the rest of the row stays unpainted.
        p.fillRect(QRect(0, height() - 1, width(), 1), uiColors().softBorder);
    }
};

}  // namespace

// ---- Card ----------------------------------------------------------------------------------

BackstageCard::BackstageCard(const QString& icon, const QString& title, const QString& description,
                             QWidget* parent)
    : QAbstractButton(parent), icon_(icon), title_(title), description_(description) {
    // The title doubles as object name and accessible name, so a card can be found by its title.
    setObjectName(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setMaximumWidth(MaxWidth);
    // Width grows up to MaxWidth while height stays at the 72 pixels from sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize BackstageCard::sizeHint() const {
    return {MaxWidth, 72};
}

void BackstageCard::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The rounded border and hover fill appear only while hovered or focused; otherwise the card
    // is flat.
    if (underMouse() || hasFocus()) {
        p.setPen(ui.border);
        p.setBrush(ui.hover);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ui.radius, ui.radius);
    }
    paintIcon(p, icon_, QRectF(16, (height() - 32) / 2.0, 32, 32), 32, ui.accentText);
    const int x = 64;
    p.setPen(ui.text);
    p.setFont(uiFont(14, QFont::DemiBold));
    p.drawText(QRect(x, 14, width() - x - 12, 22), Qt::AlignLeft | Qt::AlignVCenter, title_);
    p.setPen(ui.muted);
    p.setFont(uiFont());
    const QString shown =
        p.fontMetrics().elidedText(description_, Qt::ElideRight, width() - x - 12);
    p.drawText(QRect(x, 38, width() - x - 12, 20), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// ---- Recent row ----------------------------------------------------------------------------

RecentRow::RecentRow(const QString& name, const QString& path, const QString& date, QWidget* parent)
    : QAbstractButton(parent), name_(name), path_(path), date_(date) {
    setObjectName(path);
    // The full path appears as a tooltip, since the painted path may be shortened in the middle.
    setToolTip(path);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setMaximumWidth(BackstageCard::MaxWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RecentRow::sizeHint() const {
    return {BackstageCard::MaxWidth, 48};
}

void RecentRow::mousePressEvent(QMouseEvent* event) {
    // A right press asks for removal and does not reach the base class, so it never becomes a
    // click that opens the file.
    if (event->button() == Qt::RightButton) {
        emit removeRequested();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void RecentRow::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    if (underMouse()) p.fillRect(rect(), ui.hover);
    const QFont dateFont = uiFont();
    // The date's width plus 12 pixels is kept free on the right; the name and path share what is
    // left.
    const int dateWidth = QFontMetrics(dateFont).horizontalAdvance(date_) + 12;
    const QRect text(12, 0, width() - 24 - dateWidth, height());
    p.setPen(ui.text);
    p.setFont(uiFont(13));
    // Name in the upper half at 13 pixels, cut at the end.
    p.drawText(text.adjusted(0, 6, 0, -height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(name_, Qt::ElideRight, text.width()));
    p.setPen(ui.muted);
    p.setFont(uiFont(11));
    // Path in the lower half at 11 pixels, cut in the middle so both its start and the file name
    // stay visible.
    p.drawText(text.adjusted(0, height() / 2, 0, -6), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(path_, Qt::ElideMiddle, text.width()));
    p.setFont(dateFont);
    p.drawText(QRect(width() - dateWidth - 12, 0, dateWidth, height()),
               Qt::AlignRight | Qt::AlignVCenter, date_);
}

// ---- The view ------------------------------------------------------------------------------

Backstage::Backstage(App& app, QWidget* window) : QWidget(window), app_(app) {
    setObjectName(QStringLiteral("backstage"));
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    side_ = new QWidget(this);
    side_->setFixedWidth(SideWidth);
    side_->setAutoFillBackground(true);
    row->addWidget(side_);
    // Resizable content makes each page fill the scroll area's width, up to the cards' own
    // maximum.
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    row->addWidget(scroll_, 1);
    buildSideBar();
    // Watching the window's resizes keeps the view covering it; the view starts hidden.
    window->installEventFilter(this);
    hide();
}

void Backstage::buildSideBar() {
    auto* column = new QVBoxLayout(side_);
    column->setContentsMargins(0, 4, 0, 8);
    column->setSpacing(0);
    auto* back = new BackButton(side_);
    back->setObjectName(QStringLiteral("back"));
    // Back closes the view without running anything.
    connect(back, &QAbstractButton::clicked, this, [this] { hideView(); });
    column->addWidget(back);
    column->addSpacing(8);
    for (const PageEntry& e : Pages) {
        auto* entry =
            new SideEntry(QString::fromLatin1(e.icon), QString::fromLatin1(e.label), side_);
        const QString id = QString::fromLatin1(e.id);
        entry->setObjectName(id);
        connect(entry, &QAbstractButton::clicked, this, [this, id] {
            // "Save" is an action, not a page.
            if (id == QStringLiteral("save")) {
                // Save closes the view and runs the save command, leaving page_ as it was.
                closeAndRun([this] { app_.run(QStringLiteral("save")); });
                return;
            }
            page_ = id;
            draw();
        });
        column->addWidget(entry);
    }
    column->addStretch(1);
    auto* close = new SideEntry(QStringLiteral("close"), QStringLiteral("Close"), side_);
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QAbstractButton::clicked, this,
            [this] { closeAndRun([this] { app_.newWorkbook(); }); });
    column->addWidget(close);
}

bool Backstage::eventFilter(QObject* watched, QEvent* event) {
    // parentWidget is the window given to the constructor; each resize of it is matched so the
    // view always covers it exactly.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void Backstage::showPage(const QString& page) {
    page_ = page;
    // Geometry is set before showing, so the first frame already covers the whole window; raise
    // puts it above the other regions.
    setGeometry(parentWidget()->rect());
    draw();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    // The view covers the wallpaper: its animation holds still until the view goes.
    app_.wallpaper().setFrozen(true);
}

void Backstage::hideView() {
    // Returns early when already hidden, so the wallpaper and grid focus are only touched when the
    // view was showing.
    if (!isVisible()) return;
    hide();
    app_.wallpaper().setFrozen(false);
    app_.gridWidget().setFocus(Qt::OtherFocusReason);
}

// The view is hidden first, so a dialog or new workbook from action appears over the normal window
// with the grid focused.
void Backstage::closeAndRun(const std::function<void()>& action) {
    hideView();
    action();
}

void Backstage::draw() {
    const UiColors& ui = uiColors();
    QPalette sidePalette = side_->palette();
    // The side bar lies on the opaque view, so it takes the bar's colour without see-through.
    QColor bar = ui.bar;
    // Full alpha, since a translucent bar colour would let the view's own background show through.
    bar.setAlpha(255);
    sidePalette.setColor(QPalette::Window, bar);
    side_->setPalette(sidePalette);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ui.sheet);
    setPalette(palette);
    for (auto* entry : side_->findChildren<QAbstractButton*>()) {
        // Only side entries take the current mark; the back button is a button too, but the cast
        // skips it.
        if (auto* side = dynamic_cast<SideEntry*>(entry))
            side->setCurrent(entry->objectName() == page_);
    }

    // A fresh content widget is built on every draw, so a page reflects the workbook, recent list
    // and theme at that moment.
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("page"));
    content_->setAutoFillBackground(true);
    content_->setPalette(palette);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(44, 28, 44, 28);
    column_->setSpacing(6);
    if (page_ == QStringLiteral("new")) {
        newPage();
    } else if (page_ == QStringLiteral("open")) {
        openPage();
    } else if (page_ == QStringLiteral("saveAs")) {
        saveAsPage();
    } else if (page_ == QStringLiteral("export")) {
        exportPage();
    } else if (page_ == QStringLiteral("print")) {
        printPage();
    } else if (page_ == QStringLiteral("options")) {
        optionsPage();
    } else {
        // Any unknown page id falls back to Info, and page_ is rewritten to match.
        page_ = QStringLiteral("info");
        infoPage();
    }
    column_->addStretch(1);
    scroll_->setWidget(content_);  // the old page goes with it
}

void Backstage::addHeading(const QString& text) {
    QLabel* heading = plainLabel(text, 26, QFont::Light, uiColors().text, content_);
    heading->setObjectName(QStringLiteral("heading"));
    column_->addWidget(heading);
    column_->addSpacing(14);
}

BackstageCard* Backstage::addCard(const QString& icon, const QString& title,
                                  const QString& description) {
    auto* card = new BackstageCard(icon, title, description, content_);
    column_->addWidget(card);
    return card;
}

void Backstage::infoPage() {
    // Counts cells with content and formulas across every sheet; the bools add as 0 or 1.
    const DocRecord& doc = app_.doc;
    addHeading(doc.name);
    int64_t cells = 0;
    int64_t formulas = 0;
    const Workbook& wb = app_.wb();
    for (const Sheet* s : wb.sheets()) {
        s->cells.forEach([&](int32_t, int32_t, const CellRecord& rec) {
            cells += rec.hasContent();
            formulas += rec.hasFormula();
        });
    }
    const auto line = [this](const QString& label, const QString& value, bool path = false) {
        column_->addWidget(new InfoLine(label, value, path, content_));
    };
    // An unsaved workbook shows "Not saved yet" in normal type; a saved one shows its path in
    // small muted type.
    line(QStringLiteral("Location"), doc.path.value_or(QStringLiteral("Not saved yet")),
         doc.path.has_value());
    line(QStringLiteral("Sheets"), usCount(int64_t(wb.sheets().size())));
    line(QStringLiteral("Cells with data"), usCount(cells));
    line(QStringLiteral("Formulas"), usCount(formulas));
    line(QStringLiteral("Status"),
         doc.dirty ? QStringLiteral("Has unsaved changes") : QStringLiteral("Saved"));
}

void Backstage::newPage() {
    addHeading(QStringLiteral("New"));
    connect(addCard(QStringLiteral("newDoc"), QStringLiteral("Blank workbook"),
                    QStringLiteral("Start with an empty workbook.")),
            &QAbstractButton::clicked, this,
            [this] { closeAndRun([this] { app_.newWorkbook(); }); });
}

void Backstage::openPage() {
    addHeading(QStringLiteral("Open"));
    connect(addCard(QStringLiteral("open"), QStringLiteral("Browse…"),
                    QStringLiteral("Open an .xlsx, .csv or .cellora file from your computer.")),
            &QAbstractButton::clicked, this,
            [this] { closeAndRun([this] { app_.run(QStringLiteral("open")); }); });
    column_->addSpacing(18);
    column_->addWidget(
        plainLabel(QStringLiteral("Recent"), 14, QFont::DemiBold, uiColors().text, content_));
    const std::vector<RecentEntry> recent = recentList();
    // With no recent files a placeholder label stands in, and no rows are added.
    if (recent.empty()) {
        QLabel* none = plainLabel(QStringLiteral("No recent files"), 0, QFont::Normal,
                                  uiColors().muted, content_);
        none->setObjectName(QStringLiteral("noRecent"));
        column_->addWidget(none);
        return;
    }
    for (const RecentEntry& e : recent) {
        // Entry time is milliseconds since the epoch, shown as a short date in the system locale.
        const QString date = QLocale().toString(
            QDateTime::fromMSecsSinceEpoch(qint64(e.time)).date(), QLocale::ShortFormat);
        auto* row = new RecentRow(e.name, e.path, date, content_);
        column_->addWidget(row);
        const QString path = e.path;
        connect(row, &QAbstractButton::clicked, this,
                [this, path] { closeAndRun([this, path] { app_.openPath(path); }); });
        // Drawn again once the press that asked has finished with the row.
        connect(row, &RecentRow::removeRequested, this, [this, path] {
            removeRecent(path);
            // draw replaces the content widget and so deletes this row; queuing it lets the row's
            // press handler return first.
            QMetaObject::invokeMethod(
                this, [this] { draw(); }, Qt::QueuedConnection);
        });
    }
}

void Backstage::saveAsPage() {
    addHeading(QStringLiteral("Save As"));
    // Each format's kind is what saveAs receives; the other two fields fill the card.
    struct Format {
        const char* kind;
        const char* title;
        const char* description;
    };
    static constexpr Format Formats[] = {
        {"xlsx", "XLSX Workbook (.xlsx)",
         "Values, formulas, formatting, sheet names and column widths."},
        {"csv", "CSV (Comma delimited) (.csv)", "The active sheet as plain text."},
        {"cellora", "Cellora Workbook (.cellora)", "Keeps everything Cellora supports."},
    };
    for (const Format& f : Formats) {
        const QString kind = QString::fromLatin1(f.kind);
        connect(addCard(QStringLiteral("save"), QString::fromLatin1(f.title),
                        QString::fromLatin1(f.description)),
                &QAbstractButton::clicked, this,
                [this, kind] { closeAndRun([this, kind] { app_.saveAs(kind); }); });
    }
}

void Backstage::exportPage() {
    addHeading(QStringLiteral("Export"));
    connect(addCard(QStringLiteral("exportIcon"), QStringLiteral("Export as CSV"),
                    QStringLiteral("Save the active sheet as a .csv file.")),
            &QAbstractButton::clicked, this,
            [this] { closeAndRun([this] { app_.run(QStringLiteral("exportCsv")); }); });
    connect(addCard(QStringLiteral("pdf"), QStringLiteral("Create PDF"),
                    QStringLiteral("Choose ") + PdfHint + QStringLiteral(" in the print dialog.")),
            &QAbstractButton::clicked, this,
            [this] { closeAndRun([this] { app_.run(QStringLiteral("exportPdf")); }); });
}

void Backstage::printPage() {
    addHeading(QStringLiteral("Print"));
    connect(addCard(QStringLiteral("print"), QStringLiteral("Print the active sheet"),
                    QStringLiteral("Opens the print dialog. Choose ") + PdfHint +
                        QStringLiteral(" to save a PDF.")),
            &QAbstractButton::clicked, this,
            [this] { closeAndRun([this] { app_.run(QStringLiteral("print")); }); });
}

void Backstage::optionsPage() {
    addHeading(QStringLiteral("Options"));
    connect(addCard(QStringLiteral("palette"), QStringLiteral("Appearance"),
                    QStringLiteral("Themes, colors, gradients, textures and animated "
                                   "backgrounds.")),
            &QAbstractButton::clicked, this,
            [this] { closeAndRun([this] { app_.run(QStringLiteral("appearance")); }); });
    // Icon and wording are chosen when the page is drawn, from the current dark flag.
    connect(addCard(app_.dark ? QStringLiteral("sun") : QStringLiteral("moon"),
                    app_.dark ? QStringLiteral("Switch to the light theme")
                              : QStringLiteral("Switch to the dark theme"),
                    QStringLiteral("Change the color scheme of Cellora.")),
            &QAbstractButton::clicked, this, [this] {
                // This card keeps the view open: it switches the theme, then redraws after the
                // click has finished so the card offers the opposite switch in the new colours.
                app_.run(QStringLiteral("theme"));
                QMetaObject::invokeMethod(
                    this, [this] { draw(); }, Qt::QueuedConnection);
            });
    connect(addCard(QStringLiteral("info"), QStringLiteral("About Cellora"),
                    QStringLiteral("Version and license information.")),
            &QAbstractButton::clicked, this,
            [this] { closeAndRun([this] { app_.run(QStringLiteral("about")); }); });
}

}  // namespace cellora
