#pragma once
// The cell editor: one text shown in two fields at once, the box laid over the edited cell and
// the formula bar's text box. Whichever has the focus is typed in and the other follows. The
// editor owns the text, the mode (Enter, Edit, Point), the colours of the references, the
// suggestion list, the argument hint, F4 and the insertion of pointed references. It decides
// nothing about cells: the grid starts, commits and cancels edits and feeds it references.

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "grid/formula_assist.h"
#include "grid/grid_theme.h"

class QKeyEvent;
class QPlainTextEdit;
class QTimer;
class QWidget;

namespace cellora {

class ReferenceHighlighter;
class SuggestionPopup;
class HintPopup;
class EditorBox;

enum class EditMode : uint8_t { Enter, Edit, Point };

// Where the edited cell lies in the grid area, and how far the box may grow.
struct EditorAnchor {
    QRectF cell;
    double maxW = 0;
    double maxH = 0;
};

class CellEditor : public QObject {
    Q_OBJECT
  public:
    // What the editor asks of the grid that holds it.
    struct Host {
        // The text or the mode changed: repaint (reference outlines) and tell the program.
        std::function<void()> onEditChange;
        std::function<QStringList()> definedNames;
        std::function<std::optional<EditorAnchor>()> anchorRect;
    };

    // The box is a child of `gridArea`; the suggestion list and the hint float in its window.
    // The owner of the editor deletes it before `gridArea` goes.
    CellEditor(QWidget* gridArea, Host host);
    ~CellEditor() override;

    bool active() const noexcept { return active_; }
    EditMode mode() const noexcept { return mode_; }
    int32_t r() const noexcept { return r_; }
    int32_t c() const noexcept { return c_; }
    std::optional<Span> pointSpan() const noexcept { return pointSpan_; }
    const QFont& font() const noexcept { return font_; }

    // Opens the edit with the focus in the box, or in the formula bar with `inBar` (where the
    // user clicked, so the caret is left where the click put it).
    void start(int32_t r, int32_t c, const QString& text, EditMode mode, const QFont& font,
               double zoom, bool caretToEnd = true, bool inBar = false);
    // Closes the edit: the box, the list and the hint hide, the text is emptied.
    void stop();

    QString text() const { return text_; }
    // The caret in the field typed in (the end of the text when it has none).
    qsizetype caret() const;
    void setText(const QString& text, std::optional<qsizetype> caret = std::nullopt);
    void replaceRange(qsizetype start, qsizetype end, const QString& text,
                      std::optional<qsizetype> caret = std::nullopt);
    void setMode(EditMode mode);
    bool canPoint() const;
    // Inserts a reference at the caret, or replaces the one pointed last when the caret is at
    // its end; the mode becomes Point and the box takes the focus.
    void pointTo(const QString& ref);
    // Alt+Enter: a line break at the caret of the field typed in, replacing its selection.
    void insertLineBreak();
    // Sizes and places the box over the cell (after typing, scrolling or zooming).
    void layout();
    // Suggestions and hint recomputed for the text and caret, and the host told.
    void refresh();
    void attachBar(QPlainTextEdit* bar);
    void setTheme(const GridTheme& theme);

    // The keys the editor takes before any other: those of the suggestion list while it shows,
    // and F4. True when the key was taken.
    bool handleKey(QKeyEvent* event);

    // The references of the text with their colours (the grid outlines them).
    const std::vector<ColouredRef>& references() const noexcept { return refs_; }
    const std::optional<Suggestions>& suggestions() const noexcept { return sugg_; }
    int suggIdx() const noexcept { return suggIdx_; }
    bool suggestionsShown() const;
    std::optional<ArgumentHint> hint() const { return hint_; }
    bool hintShown() const;
    // Accepts suggestion `index`: it replaces the fragment, the caret goes after it.
    void acceptSuggestion(int index);

    // The widgets, for the grid and for tests.
    QWidget& box() const;
    QPlainTextEdit& cellField() const;
    QPlainTextEdit* bar() const;
    bool typingInBar() const;
    SuggestionPopup& suggestionPopup() const;
    HintPopup& hintPopup() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fieldEdited(QPlainTextEdit* field);
    void afterChange();
    void rehighlight();
    void hidePopups();
    void placePopups();
    void setFieldText(QPlainTextEdit* field, const QString& text, std::optional<qsizetype> caret);
    QPlainTextEdit* typingField() const;

    QWidget* gridArea_;
    Host host_;
    EditorBox* box_;
    QPointer<QPlainTextEdit> bar_;
    ReferenceHighlighter* cellHighlighter_;
    QPointer<ReferenceHighlighter> barHighlighter_;
    QPointer<SuggestionPopup> list_;
    QPointer<HintPopup> hintPopup_;
    QTimer* hideTimer_;
    GridTheme theme_;

    bool active_ = false;
    EditMode mode_ = EditMode::Enter;
    int32_t r_ = 0, c_ = 0;
    QString text_;
    QFont font_;
    double zoom_ = 1;
    std::optional<Span> pointSpan_;
    std::vector<ColouredRef> refs_;
    std::optional<Suggestions> sugg_;
    int suggIdx_ = 0;
    std::optional<ArgumentHint> hint_;
    // The text and caret at which Escape dismissed the list: it stays away until they change.
    std::optional<std::pair<QString, qsizetype>> dismissed_;
    bool lastInBar_ = false;
    bool syncing_ = false;
};

}  // namespace cellora
