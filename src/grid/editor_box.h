#pragma once
// The in-cell part of the cell editor: a box with a 2-pixel accent border on the opaque sheet
// colour, holding a plain text field; and the highlighter that colours the references of a
// formula in any text field the editor writes to.

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QWidget>
#include <functional>
#include <vector>

#include "grid/formula_assist.h"
#include "grid/grid_theme.h"

namespace cellora {

// Colours the references of the editor's text while an edit is open; plain text otherwise.
class ReferenceHighlighter : public QSyntaxHighlighter {
  public:
    using Source = std::function<const std::vector<ColouredRef>*()>;
    ReferenceHighlighter(QTextDocument* document, Source source);

  protected:
    void highlightBlock(const QString& text) override;

  private:
    Source source_;
};

// The text field inside the box: tabs four spaces wide, no frame, no scrollbars.
class EditorField : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit EditorField(QWidget* parent = nullptr);
    void setEditorFont(const QFont& font);
};

class EditorBox : public QWidget {
    Q_OBJECT
  public:
    static constexpr int Border = 2;

    explicit EditorBox(QWidget* parent = nullptr);
    EditorField& field() const noexcept { return *field_; }
    void setTheme(const GridTheme& theme);
    // Wraps the text at the box's width, or keeps each line whole.
    void setWrap(bool wrap);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    EditorField* field_;
    GridTheme theme_;
};

}  // namespace cellora
