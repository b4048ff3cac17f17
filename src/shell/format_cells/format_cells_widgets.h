#pragma once
// The small controls of the Format Cells dialog: the preview box, the colour chooser button,
// the colour swatch and the toggle of the border pad. They paint from the dialog's state and
// the interface colours and decide nothing.

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace cellora {

struct FormatCellsState;

// The sample value in the working style: its code, font, size, flags, text colour and fill,
// centred, at least 70 pixels high.
class PreviewBox : public QWidget {
    Q_OBJECT
  public:
    PreviewBox(const FormatCellsState& state, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 70}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const FormatCellsState& state_;
};

// A button showing a colour; a click opens the colour picker under it, whose choice is given
// to `picked` (nothing for the none-entry).
class ColorChooser : public QAbstractButton {
    Q_OBJECT
  public:
    ColorChooser(const QString& noneLabel, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    QSize sizeHint() const override { return {56, 22}; }
    std::function<void(std::optional<QString>)> picked;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString noneLabel_;
    QColor color_;
};

// One colour of the fill tab's grid, 24 pixels square.
class Swatch : public QAbstractButton {
    Q_OBJECT
  public:
    Swatch(const QString& hex, QWidget* parent = nullptr);
    const QString& hex() const noexcept { return hex_; }
    QSize sizeHint() const override { return {24, 24}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QString hex_;
    bool hovered_ = false;
};

// A checkable button of the border pad and the dialog's tab row: the pressed background while
// on; a tab draws the chosen one on the panel colour in the accent, bold.
class ToggleButton : public QAbstractButton {
    Q_OBJECT
  public:
    enum class Look { Toggle, Tab };
    ToggleButton(const QString& label, Look look, QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    Look look_;
    bool hovered_ = false;
};

// The dashed cell box in the middle of the border pad, with the sides that are on drawn solid.
class BorderPadCell : public QWidget {
    Q_OBJECT
  public:
    BorderPadCell(const FormatCellsState& state, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const FormatCellsState& state_;
};

}  // namespace cellora
