#pragma once
// The controls of the Appearance panel's pages. Each paints itself in the current interface
// colours at paint time, so a page keeps up with the look it is changing without being rebuilt:
// texts, section headings and notes, the slider row, the switch row, the colour control, the
// segmented choice, and a button whose face the page paints (theme cards, tiles, swatches).

#include <QAbstractButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QLineEdit;
class QVBoxLayout;

namespace cellora {

// The width a page's content has inside the panel (its margins and scroll bar taken off).
inline constexpr int PageMargin = 12;
inline constexpr int ContentWidth = 289;
// A page: a column with the page margins, its sections added in order.
QVBoxLayout* pageLayout(QWidget* page);

// Plain text in the interface colours: body text, secondary text (notes, units) or a heading.
class StudioText : public QWidget {
    Q_OBJECT
  public:
    enum class Role { Body, Muted, Heading, Title };
    StudioText(const QString& text, Role role, QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const noexcept { return text_; }
    // Notes wrap at the width they are given.
    void setWrapping(bool wrap);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrap_; }
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    Role role_;
    bool wrap_ = false;
};

// A section of a page: a heading (12 pixels, semibold) and its controls, with a soft line above
// every section but the first.
class StudioSection : public QWidget {
    Q_OBJECT
  public:
    StudioSection(const QString& heading, bool first, QWidget* parent = nullptr);
    QVBoxLayout& body() const noexcept { return *body_; }
    void add(QWidget* widget);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QVBoxLayout* body_;
    bool first_;
};

// A range control: a track with the accent up to the thumb; dragged, clicked or moved with the
// arrow keys in steps.
class StudioSlider : public QWidget {
    Q_OBJECT
  public:
    StudioSlider(double minimum, double maximum, double step, double value,
                 QWidget* parent = nullptr);
    double value() const noexcept { return value_; }
    void setValue(double value);
    QSize sizeHint() const override { return {140, 20}; }

  signals:
    void moved(double value);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    double valueAt(double x) const;
    void moveTo(double value);

    double min_, max_, step_, value_;
};

// A slider row: a label, the slider and its value with the unit at the right.
class SliderRow : public QWidget {
    Q_OBJECT
  public:
    SliderRow(const QString& label, double minimum, double maximum, double step, double value,
              const QString& unit, QWidget* parent = nullptr);
    StudioSlider& slider() const noexcept { return *slider_; }
    const QString& label() const noexcept { return label_; }
    QString shownValue() const;

  signals:
    void moved(double value);

  private:
    QString label_;
    QString unit_;
    StudioSlider* slider_;
    StudioText* value_;
};

// A switch, 34 × 18, filled with the accent when on.
class StudioSwitch : public QAbstractButton {
    Q_OBJECT
  public:
    explicit StudioSwitch(bool on, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {34, 18}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A switch row: a label and a switch at the right.
class SwitchRow : public QWidget {
    Q_OBJECT
  public:
    SwitchRow(const QString& label, bool on, QWidget* parent = nullptr);
    StudioSwitch& toggle() const noexcept { return *switch_; }
    const QString& label() const noexcept { return label_; }

  signals:
    void toggled(bool on);

  private:
    QString label_;
    StudioSwitch* switch_;
};

// A colour control: a swatch that opens the platform's colour chooser, and a field of at most
// seven characters with the colour's "#rrggbb". A valid colour typed in the field counts; any
// other text waits.
class ColorControl : public QWidget {
    Q_OBJECT
  public:
    explicit ColorControl(const QString& color, QWidget* parent = nullptr);
    const QString& color() const noexcept { return color_; }
    QLineEdit& field() const noexcept { return *field_; }
    QAbstractButton& swatch() const noexcept { return *swatch_; }

  signals:
    void changed(const QString& color);

  private:
    void chooseFromSystem();
    void setFromChooser(const QString& color);

    QString color_;
    QAbstractButton* swatch_;
    QLineEdit* field_;
};

// A row: a label at the left, a control at the right.
class ControlRow : public QWidget {
    Q_OBJECT
  public:
    ControlRow(const QString& label, QWidget* control, QWidget* parent = nullptr);
    const QString& label() const noexcept { return label_; }
    QWidget* control() const noexcept { return control_; }

  private:
    QString label_;
    QWidget* control_;
};

// A row of buttons, one of them current (filled with the accent).
class Segmented : public QWidget {
    Q_OBJECT
  public:
    Segmented(const QStringList& labels, int current, QWidget* parent = nullptr);
    int current() const noexcept { return current_; }
    // The button with this label (for tests and the keyboard).
    QAbstractButton* button(const QString& label) const;

  signals:
    void chosen(int index);

  private:
    std::vector<QAbstractButton*> buttons_;
    int current_;
};

// A button whose face is painted by its owner: theme cards, tiles, presets, colour dots.
class FaceButton : public QAbstractButton {
    Q_OBJECT
  public:
    using Painter = std::function<void(QPainter&, const QRect&, bool hovered)>;
    FaceButton(QSize size, Painter painter, QWidget* parent = nullptr);
    QSize sizeHint() const override { return size_; }
    bool hovered() const noexcept { return hovered_; }

  signals:
    void hoverChanged(bool hovered);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QSize size_;
    Painter painter_;
    bool hovered_ = false;
};

}  // namespace cellora
