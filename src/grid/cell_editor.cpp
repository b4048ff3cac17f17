/*
 * Keeps one formula text in step between the in-cell field and an optional formula bar, colours
 * its references, and shows suggestions and an argument hint below whichever field is being typed
 * in. start() fills both fields while syncing_ is set, so neither copy counts as an edit. Each
 * later edit in either field goes through fieldEdited, which copies the text to the other field,
 * and then afterChange recomputes refs_, highlighting, the box geometry and the pop-ups, in that
 * order. text_ is the single copy every method reads. active_ and syncing_ gate the signal
 * handlers, and lastInBar_ remembers which field was last typed in once neither has the focus.
 */
#include "grid/cell_editor.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "grid/editor_box.h"
#include "grid/editor_popups.h"

namespace cellora {

namespace {

// The list and the hint outlive a lost focus this long, so that a press on a row still lands.
constexpr int HideAfterFocusLossMs = 120;

// Measures a line with each tab counted as four spaces, so every tab widens the box by four space
// widths.
QString tabsAsSpaces(QString line) {
    return line.replace(u'\t', QStringLiteral("    "));
}

// Point sizes convert at 96/72, so 12pt gives 16 pixels. A result of 0 means neither size is set,
// and layout then uses a 15-pixel line height.
double pixelSizeOf(const QFont& font) {
    if (font.pixelSize() > 0) return font.pixelSize();
    if (font.pointSizeF() > 0) return font.pointSizeF() * 4 / 3;
    return 0;
}

}  // namespace

// The pop-ups are children of the window rather than the grid area, so they can reach past the
// grid's edges.
CellEditor::CellEditor(QWidget* gridArea, Host host)
    : gridArea_(gridArea),
      host_(std::move(host)),
      box_(new EditorBox(gridArea)),
      list_(new SuggestionPopup(gridArea->window())),
      hintPopup_(new HintPopup(gridArea->window())),
      hideTimer_(new QTimer(this)) {
    // Gives the highlighters no references while inactive, so the colours go away once stop()
    // rehighlights.
    const auto source = [this]() -> const std::vector<ColouredRef>* {
        return active_ ? &refs_ : nullptr;
    };
    cellHighlighter_ = new ReferenceHighlighter(box_->field().document(), source);
    QPlainTextEdit* cell = &box_->field();
    // The same handler serves the bar in attachBar: it receives the field that changed, so it can
    // copy the text to the other one.
    connect(cell, &QPlainTextEdit::textChanged, this, [this, cell] { fieldEdited(cell); });
    connect(cell, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // Skipped while syncing_ so that moving the caret of the copied field does not rebuild the
        // suggestions halfway through a copy.
        if (active_ && !syncing_) refresh();
    });
    cell->installEventFilter(this);
    connect(list_.data(), &SuggestionPopup::rowPressed, this, &CellEditor::acceptSuggestion);
    hideTimer_->setSingleShot(true);
    hideTimer_->setInterval(HideAfterFocusLossMs);
    // Hides only if neither field has the focus back when the timer fires, so focus moving from
    // the cell to the bar keeps the pop-ups.
    connect(hideTimer_, &QTimer::timeout, this, [this] {
        const bool focused = cellField().hasFocus() || (bar_ && bar_->hasFocus());
        if (!focused) hidePopups();
    });
}

CellEditor::~CellEditor() {
    // The pop-ups live in the window, which may outlive the grid; the highlighters live in the
    // fields' documents and read this editor's references.
    delete list_.data();
    delete hintPopup_.data();
    delete barHighlighter_.data();
    delete cellHighlighter_;
}

QWidget& CellEditor::box() const {
    return *box_;
}

QPlainTextEdit& CellEditor::cellField() const {
    return box_->field();
}

QPlainTextEdit* CellEditor::bar() const {
    return bar_.data();
}

SuggestionPopup& CellEditor::suggestionPopup() const {
    return *list_;
}

HintPopup& CellEditor::hintPopup() const {
    return *hintPopup_;
}

// Wires the bar exactly like the cell field: a highlighter reading the same refs_, both signal
// handlers, and this editor's focus filter.
void CellEditor::attachBar(QPlainTextEdit* bar) {
    bar_ = bar;
    barHighlighter_ = new ReferenceHighlighter(
        bar->document(),
        [this]() -> const std::vector<ColouredRef>* { return active_ ? &refs_ : nullptr; });
    connect(bar, &QPlainTextEdit::textChanged, this, [this, bar] { fieldEdited(bar); });
    connect(bar, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (active_ && !syncing_) refresh();
    });
    bar->installEventFilter(this);
}

void CellEditor::setTheme(const GridTheme& theme) {
    theme_ = theme;
    box_->setTheme(theme);
    list_->setTheme(theme);
    hintPopup_->setTheme(theme);
}

bool CellEditor::typingInBar() const {
    return typingField() == bar_.data() && bar_;
}

// The focused field wins. With neither focused, for example while a pop-up is pressed, the field
// last typed in is used, so the caret is still read from the right place.
QPlainTextEdit* CellEditor::typingField() const {
    if (bar_ && bar_->hasFocus()) return bar_;
    if (cellField().hasFocus()) return &cellField();
    return lastInBar_ && bar_ ? bar_.data() : &cellField();
}

// ---- Opening and closing -------------------------------------------------------------------

void CellEditor::start(int32_t r, int32_t c, const QString& text, EditMode mode, const QFont& font,
                       double zoom, bool caretToEnd, bool inBar) {
    // State is set before the fields are filled so that afterChange works on the new cell, mode
    // and font.
    active_ = true;
    r_ = r;
    c_ = c;
    mode_ = mode;
    font_ = font;
    zoom_ = zoom;
    pointSpan_.reset();
    dismissed_.reset();
    suggIdx_ = 0;
    text_ = text;
    // Only counts as the bar when a bar is attached.
    lastInBar_ = inBar && bar_;
    box_->field().setEditorFont(font);
    syncing_ = true;
    const qsizetype caret = caretToEnd ? text.size() : 0;
    setFieldText(&cellField(), text, caret);
    // When editing starts in the bar, the bar's caret is left where it is.
    if (bar_) setFieldText(bar_, text, inBar ? std::nullopt : std::optional(caret));
    syncing_ = false;
    box_->show();
    box_->raise();
    if (!lastInBar_) cellField().setFocus(Qt::OtherFocusReason);
    afterChange();
}

// The field is cleared under syncing_ so that emptying it is not taken as an edit. Rehighlighting
// after active_ is false makes the source return nothing, which removes the colours.
void CellEditor::stop() {
    if (!active_) return;
    active_ = false;
    hideTimer_->stop();
    box_->hide();
    syncing_ = true;
    cellField().clear();
    syncing_ = false;
    text_.clear();
    refs_.clear();
    pointSpan_.reset();
    dismissed_.reset();
    hidePopups();
    rehighlight();
}

// ---- The text ------------------------------------------------------------------------------

qsizetype CellEditor::caret() const {
    const QPlainTextEdit* field = typingField();
    if (!field) return text_.size();
    // Clamped because a field can briefly report a caret past text_.
    return std::min<qsizetype>(field->textCursor().position(), text_.size());
}

void CellEditor::setFieldText(QPlainTextEdit* field, const QString& text,
                              std::optional<qsizetype> caret) {
    // Leaves an unchanged field alone, so its cursor stays put and no textChanged fires.
    if (field->toPlainText() != text) field->setPlainText(text);
    if (caret) {
        QTextCursor cursor = field->textCursor();
        // A caret past the end goes to the end: a caret of 10 on a 4-character text lands at 4.
        cursor.setPosition(int(std::clamp<qsizetype>(*caret, 0, text.size())));
        field->setTextCursor(cursor);
    }
}

void CellEditor::setText(const QString& text, std::optional<qsizetype> caret) {
    text_ = text;
    syncing_ = true;
    setFieldText(&cellField(), text, caret);
    if (bar_) setFieldText(bar_, text, caret);
    syncing_ = false;
    afterChange();
}

// Both ends are clamped to the text, and end is never before start. For example, on ‘=SUM(A1)’,
// replaceRange(5, 7, "B2") gives ‘=SUM(B2)’, with the caret at 7 unless one is given.
void CellEditor::replaceRange(qsizetype start, qsizetype end, const QString& text,
                              std::optional<qsizetype> caret) {
    start = std::clamp<qsizetype>(start, 0, text_.size());
    end = std::clamp<qsizetype>(end, start, text_.size());
    setText(text_.left(start) + text + text_.mid(end), caret.value_or(start + text.size()));
}

void CellEditor::fieldEdited(QPlainTextEdit* field) {
    if (syncing_ || !active_) return;
    const QString now = field->toPlainText();
    if (now == text_) return;  // a change of formats only
    text_ = now;
    lastInBar_ = field == bar_.data();
    QPlainTextEdit* other = lastInBar_ ? &cellField() : bar_.data();
    syncing_ = true;
    // The other field gets the edited field's caret, so both carets match.
    if (other) setFieldText(other, now, field->textCursor().position());
    syncing_ = false;
    // Typing ends a run of pointing.
    pointSpan_.reset();
    if (mode_ == EditMode::Point) mode_ = EditMode::Edit;
    afterChange();
}

// refs_ must be rebuilt before rehighlighting, because the highlighters read it. Layout comes
// before refresh so the pop-ups are placed against the box's new size.
void CellEditor::afterChange() {
    refs_ = colourReferences(text_);
    rehighlight();
    layout();
    refresh();
}

// Restores the previous flag instead of clearing it, so a call made inside an already syncing
// section does not end that section early.
void CellEditor::rehighlight() {
    const bool was = syncing_;
    syncing_ = true;
    cellHighlighter_->rehighlight();
    if (barHighlighter_) barHighlighter_->rehighlight();
    syncing_ = was;
}

// The host hears only of a real change of mode.
void CellEditor::setMode(EditMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    if (host_.onEditChange) host_.onEditChange();
}

void CellEditor::insertLineBreak() {
    if (!active_) return;
    QPlainTextEdit* field = typingField();
    field->textCursor().insertText(QStringLiteral("\n"));
    // A field without the focus reports no edit of its own; keep the text in step anyway.
    if (field->toPlainText() != text_) fieldEdited(field);
}

// ---- Pointing ------------------------------------------------------------------------------

bool CellEditor::canPoint() const {
    return active_ && canPointAt(text_, caret(), pointSpan_);
}

// Pointing again while the caret still sits at the end of the last pointed reference replaces that
// reference. For example, ‘=A1+’ with the caret at 4 and pointTo("B2") gives ‘=A1+B2’ with the
// span 4..6; then pointTo("C3") gives ‘=A1+C3’.
void CellEditor::pointTo(const QString& ref) {
    if (!active_) return;
    const qsizetype at = caret();
    Span replaced{at, at};
    if (pointSpan_ && at == pointSpan_->end) replaced = *pointSpan_;
    const QString next = text_.left(replaced.start) + ref + text_.mid(replaced.end);
    pointSpan_ = Span{replaced.start, replaced.start + ref.size()};
    mode_ = EditMode::Point;
    lastInBar_ = false;
    if (!cellField().hasFocus()) cellField().setFocus(Qt::OtherFocusReason);
    setText(next, pointSpan_->end);
}

// ---- Keys ----------------------------------------------------------------------------------

bool CellEditor::handleKey(QKeyEvent* event) {
    // Returns true when the key was used, so the caller does not handle it again.
    if (!active_) return false;
    const int key = event->key();
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (suggestionsShown()) {
        const int n = int(sugg_->items.size());
        const bool plainEnter = (key == Qt::Key_Return || key == Qt::Key_Enter) &&
                                !(mods & (Qt::AltModifier | Qt::ControlModifier));
        switch (key) {
            case Qt::Key_Down:
                // Wraps around: with 3 items, Down from 2 goes to 0, and Up from 0 gives (0+3-1)%3
                // = 2.
                suggIdx_ = (suggIdx_ + 1) % n;
                placePopups();
                return true;
            case Qt::Key_Up:
                suggIdx_ = (suggIdx_ + n - 1) % n;
                placePopups();
                return true;
            case Qt::Key_Escape:
                // Remembers the text and caret, so refresh keeps the list closed until either one
                // changes.
                dismissed_ = std::pair(text_, caret());
                sugg_.reset();
                suggIdx_ = 0;
                placePopups();
                return true;
            case Qt::Key_Tab:
                acceptSuggestion(suggIdx_);
                return true;
            default:
                if (plainEnter) {
                    acceptSuggestion(suggIdx_);
                    return true;
                }
        }
    }
    // F4 is used up even when toggleAbsolute returns nothing, so it never reaches the grid while
    // editing.
    if (key == Qt::Key_F4 && mods == Qt::NoModifier) {
        if (const auto rewrite = toggleAbsolute(text_, caret()))
            setText(rewrite->text, rewrite->caret);
        return true;
    }
    return false;
}

// Replaces the fragment from fragStart up to the caret. An index out of range does nothing.
// Marking the result as dismissed stops the list reopening at once for the word just completed.
void CellEditor::acceptSuggestion(int index) {
    if (!sugg_ || index < 0 || index >= int(sugg_->items.size())) return;
    const Suggestion chosen = sugg_->items[std::size_t(index)];
    const qsizetype from = sugg_->fragStart;
    const qsizetype to = caret();
    const QString next = text_.left(from) + chosen.insert + text_.mid(to);
    const qsizetype at = from + chosen.insert.size();
    pointSpan_.reset();
    if (mode_ == EditMode::Point) mode_ = EditMode::Edit;
    dismissed_ = std::pair(next, at);
    setText(next, at);
}

// ---- Suggestions and hint ------------------------------------------------------------------

bool CellEditor::suggestionsShown() const {
    return active_ && sugg_.has_value();
}

bool CellEditor::hintShown() const {
    return active_ && hint_.has_value();
}

void CellEditor::refresh() {
    if (!active_) return;
    const qsizetype at = caret();
    const bool wasShown = sugg_.has_value();
    // A dismissal lapses as soon as the text or the caret moves.
    if (dismissed_ && (dismissed_->first != text_ || dismissed_->second != at)) dismissed_.reset();
    sugg_.reset();
    if (!dismissed_) {
        const QStringList names = host_.definedNames ? host_.definedNames() : QStringList();
        sugg_ = suggestionsAt(text_, at, names);
    }
    // A list that has just appeared starts at its first row. A list that is still shown keeps its
    // row, clamped: row 4 with a new list of 3 becomes row 2.
    if (!sugg_) {
        suggIdx_ = 0;
    } else if (!wasShown) {
        suggIdx_ = 0;
    } else {
        suggIdx_ = std::clamp(suggIdx_, 0, int(sugg_->items.size()) - 1);
    }
    hint_ = argumentHintAt(text_, at);
    placePopups();
    // The host is told after every refresh, not only when the mode changes.
    if (host_.onEditChange) host_.onEditChange();
}

void CellEditor::hidePopups() {
    sugg_.reset();
    hint_.reset();
    suggIdx_ = 0;
    if (list_) list_->hide();
    if (hintPopup_) hintPopup_->hide();
}

// The list sits 2 pixels below the field being typed in, and the hint sits 6 pixels below the
// list, or in the list's place when there is none.
void CellEditor::placePopups() {
    if (!list_ || !hintPopup_) return;
    QWidget* window = gridArea_->window();
    for (QWidget* w :
         {static_cast<QWidget*>(list_.data()), static_cast<QWidget*>(hintPopup_.data())}) {
        // Moves the pop-ups into the grid area's current window if that window has changed.
        if (w->parentWidget() != window) w->setParent(window);
    }
    QWidget* field = typingInBar() ? static_cast<QWidget*>(bar_.data()) : box_;
    const QPoint below = field->mapTo(window, QPoint(0, field->height() + 2));
    const auto inside = [window](QWidget* w, QPoint at) {
        // Keeps each pop-up inside the window horizontally. One wider than the window goes to x =
        // 0.
        at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - w->width())));
        w->move(at);
    };
    int next = below.y();
    if (sugg_ && field->isVisible()) {
        list_->setItems(sugg_->items, suggIdx_);
        inside(list_, QPoint(below.x(), next));
        list_->show();
        list_->raise();
        next = list_->geometry().bottom() + 1 + 6;
    } else {
        list_->hide();
    }
    if (hint_ && field->isVisible()) {
        hintPopup_->setHint(*hint_);
        inside(hintPopup_, QPoint(below.x(), next));
        hintPopup_->show();
        hintPopup_->raise();
    } else {
        hintPopup_->hide();
    }
}

// ---- Layout of the box ---------------------------------------------------------------------

void CellEditor::layout() {
    // The width is the larger of the cell's width and the widest line plus 22 × zoom: at zoom 1, a
    // 100-pixel line gives 122. Past maxW the box is capped and wraps.
    if (!active_) return;
    const auto anchor = host_.anchorRect ? host_.anchorRect() : std::nullopt;
    if (!anchor) return;
    const double z = zoom_;
    const QFontMetricsF fm(font_);
    double widest = 0;
    const QStringList lines = text_.split(u'\n');
    for (const QString& line : lines)
        widest = std::max(widest, fm.horizontalAdvance(tabsAsSpaces(line)));
    const QRectF& cell = anchor->cell;
    double w = std::max(cell.width(), widest + 8 * z + 14 * z);
    bool wrap = false;
    if (w > anchor->maxW) {
        w = anchor->maxW;
        wrap = true;
    }
    const double px = pixelSizeOf(font_);
    // 1.25 × the font size, or the font's own line spacing where that is more (the field
    // draws its lines at that spacing).
    const double lineH = std::max(px > 0 ? std::round(px * 1.25) : 15, std::ceil(fm.lineSpacing()));
    double count = double(lines.size());
    // Estimates the wrapped lines from the widest line alone: widest 300, w 200 and zoom 1 give
    // ceil(308 / 192) = 2 lines.
    if (wrap) count = std::max(count, std::ceil((widest + 8 * z) / std::max(10.0, w - 8 * z)));
    const auto place = [&](double lineCount) {
        // The height is the lines times lineH plus 4, at least the cell's height and at most maxH:
        // 2 lines of 15 give 34.
        const double h = std::min(anchor->maxH, std::max(cell.height(), lineCount * lineH + 4));
        box_->setGeometry(QRectF(cell.topLeft(), QSizeF(w, h)).toAlignedRect());
    };
    box_->setWrap(wrap);
    place(count);
    // The estimate above counts the widest line only; several long lines wrap into more, and
    // the box grows to show them rather than scroll its first lines away.
    if (wrap) {
        const double laidOut = box_->field().document()->lineCount();
        if (laidOut > count) place(laidOut);
        count = std::max(count, laidOut);
    }
    // A box that has grown to hold every line shows them from the first; one that has reached
    // the bottom of the grid keeps the caret in view.
    if (count * lineH + 4 <= anchor->maxH) {
        box_->field().verticalScrollBar()->setValue(0);
    } else {
        box_->field().ensureCursorVisible();
    }
    placePopups();
}

// ---- Focus ---------------------------------------------------------------------------------

bool CellEditor::eventFilter(QObject* watched, QEvent* event) {
    // Focus coming back cancels a pending hide and records which field has it. The event is always
    // passed on, so the fields still see their focus changes.
    if (event->type() == QEvent::FocusIn && active_) {
        hideTimer_->stop();
        lastInBar_ = watched == bar_.data();
        refresh();
    } else if (event->type() == QEvent::FocusOut && active_) {
        hideTimer_->start();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace cellora
