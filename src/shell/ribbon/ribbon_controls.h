#pragma once
// The ribbon's controls as widgets: the tab buttons, the buttons (large, small, menu and split,
// with the colour strip of the colour buttons), the combo boxes and the number format box. They
// paint themselves in the interface colours, never take the keyboard focus from the grid or the
// cell editor on a click, and report what the user did through callbacks; the ribbon decides.

#include <QAbstractButton>
#include <QColor>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>

class QPainter;

namespace cellora {

class ChromeButton;
struct RibbonControl;

// Sizes of the ribbon, in logical pixels.
namespace ribbon_size {
inline constexpr int TabRow = 28;
inline constexpr int Area = 94;
inline constexpr int Top = 3;
inline constexpr int Body = 72;
inline constexpr int GroupLabel = 18;
inline constexpr int LargeHeight = 68;
inline constexpr int LargeMinWidth = 44;
inline constexpr int LargeIcon = 28;
inline constexpr int SmallHeight = 24;
inline constexpr int SmallIcon = 16;
inline constexpr int Caret = 12;  // the caret part of a split button
inline constexpr int Launcher = 12;
}  // namespace ribbon_size

// A tab of the tab row. The File tab is drawn on the accent in bold; the active tab takes the
// ribbon's background, the accent text colour and bold.
class RibbonTabButton : public QAbstractButton {
    Q_OBJECT
  public:
    RibbonTabButton(const QString& label, bool file, QWidget* parent = nullptr);
    void setActive(bool active);
    bool isActive() const noexcept { return active_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool file_;
    bool active_ = false;
    bool hovered_ = false;
};

// A button of a group. Large: a 28-pixel icon over a label of one or two lines. Small: a
// 16-pixel icon with an optional label. A menu button shows a caret and opens its menu with
// `onMain`; a split button has a second part, the caret, which calls `onCaret`.
class RibbonButton : public QWidget {
    Q_OBJECT
  public:
    enum class Part { None, Main, Caret };

    explicit RibbonButton(const RibbonControl& control, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const noexcept { return on_; }
    // The colour strip under the icon of a colour button; invalid for none.
    void setStrip(const QColor& color);
    QColor strip() const { return strip_; }
    // Where the main part and the caret part are (the caret is empty unless split).
    QRect mainRect() const;
    QRect caretRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The label's lines as a large button shows them.
    const QStringList& lines() const noexcept { return lines_; }

    std::function<void()> onMain;
    std::function<void()> onCaret;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    Part partAt(QPoint pos) const;
    int splitTop() const;  // where a large split button's lower part starts

    QString label_;
    QString icon_;
    QStringList lines_;
    bool large_;
    bool left_;
    bool split_;
    bool caret_;  // a menu button's caret, drawn inside the main part
    bool colorButton_;
    bool on_ = false;
    QColor strip_;
    Part hovered_ = Part::None;
    Part pressed_ = Part::None;
};

// The text field of a combo box. Enter and Escape are reported instead of handled; gaining
// the focus selects the text.
class RibbonComboField : public QLineEdit {
    Q_OBJECT
  public:
    using QLineEdit::QLineEdit;
    std::function<void()> entered;
    std::function<void()> escaped;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

// An editable field of a fixed width with a 16-pixel drop button.
class RibbonCombo : public QWidget {
    Q_OBJECT
  public:
    RibbonCombo(int fieldWidth, QWidget* parent = nullptr);
    RibbonComboField& field() const noexcept { return *field_; }
    QAbstractButton& dropButton() const noexcept;

  private:
    RibbonComboField* field_;
    ChromeButton* drop_;
};

// The Number group's box: 128 × 22 pixels with a border, the category name of the active
// cell's format and a caret. A click calls `onClick`.
class NumberFormatBox : public QWidget {
    Q_OBJECT
  public:
    explicit NumberFormatBox(QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const noexcept { return text_; }
    std::function<void()> onClick;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QString text_;
    bool hovered_ = false;
};

// The small corner button at a group's bottom right.
class GroupLauncher : public QAbstractButton {
    Q_OBJECT
  public:
    explicit GroupLauncher(QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool hovered_ = false;
};

// Draws the small down-pointing caret of menu buttons centred on `centre`.
void paintCaret(QPainter& painter, QPointF centre, const QColor& color);

}  // namespace cellora
