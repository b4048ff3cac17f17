#pragma once
// The buttons of dialogs and panels: a footer button (at least 76 × 26; a primary one filled with
// the accent) and the close cross of a title bar (red with a white cross under the pointer).

#include <QAbstractButton>
#include <QPushButton>

namespace cellora {

class PushButton : public QPushButton {
    Q_OBJECT
  public:
    PushButton(const QString& label, bool primary, QWidget* parent = nullptr);
    bool isPrimary() const noexcept { return primary_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter on a focused button presses it, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool primary_;
};

class CloseButton : public QAbstractButton {
    Q_OBJECT
  public:
    static constexpr int Size = 28;
    explicit CloseButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {Size, Size}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool hovered_ = false;
};

}  // namespace cellora
