#pragma once
// The formula bar: the name box with its drop-down arrow, the Cancel, Enter and Insert Function
// buttons, the formula text box (one 22-pixel line, 80 pixels when expanded, its text then
// wrapped and scrollable) and the chevron that expands it. Cancel and Enter show only while a
// cell is being edited. The bar holds no logic of its own: it tells the controller what the user
// did through its signals.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <optional>

namespace cellora {

class ChromeButton;

// The name box: gaining focus selects its whole text; Enter hands the text on, Escape gives
// the shown text back; both return the focus to the grid (the controller does that).
class NameBox : public QLineEdit {
    Q_OBJECT
  public:
    explicit NameBox(QWidget* parent = nullptr);
    // Shows the text unless the user is typing in the box.
    void showName(const QString& text);

  signals:
    void entered(const QString& text);
    void escaped();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString shown_;
};

// The formula text box.
class FormulaEdit : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit FormulaEdit(QWidget* parent = nullptr);
    QString text() const { return toPlainText(); }
    void setText(const QString& text);

  signals:
    // The user put the caret in the box (focus or a press): editing starts there. Keys typed
    // in the box reach the controller first, which hands them to the cell editor.
    void activated();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class FormulaBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int NameBoxWidth = 130;
    static constexpr int LineHeight = 22;
    static constexpr int ExpandedHeight = 80;

    explicit FormulaBar(QWidget* parent = nullptr);

    NameBox& nameBox() const noexcept { return *name_; }
    FormulaEdit& edit() const noexcept { return *edit_; }
    ChromeButton& nameArrow() const noexcept { return *nameArrow_; }
    ChromeButton& cancelButton() const noexcept { return *cancel_; }
    ChromeButton& enterButton() const noexcept { return *enter_; }
    ChromeButton& fxButton() const noexcept { return *fx_; }
    ChromeButton& expandButton() const noexcept { return *expand_; }

    // Shows or hides Cancel and Enter (shown only while editing).
    void setEditing(bool editing);
    bool expanded() const noexcept { return expanded_; }
    void setExpanded(bool expanded);
    void toggleExpanded() { setExpanded(!expanded_); }

  signals:
    void cancelClicked();
    void enterClicked();
    void fxClicked();
    void nameMenuRequested();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    NameBox* name_;
    ChromeButton* nameArrow_;
    ChromeButton* cancel_;
    ChromeButton* enter_;
    ChromeButton* fx_;
    FormulaEdit* edit_;
    ChromeButton* expand_;
    bool expanded_ = false;
    std::optional<bool> editingShown_;
};

}  // namespace cellora
