#pragma once
// The tooltip box of the ribbon, the quick access toolbar and the title bar. Resting the pointer
// on a watched control for 650 ms shows the title in bold (with the shortcut in parentheses in
// the muted colour) and the description below, in a box at most 260 pixels wide placed 6 pixels
// under the control. Moving to another control restarts the wait; leaving it or pressing the
// mouse hides the box. It replaces the platform's tooltips on the controls it watches.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "shell/ribbon/ribbon_model.h"

class QTimer;

namespace cellora {

class TipBox : public QWidget {
    Q_OBJECT
  public:
    static constexpr int MaxWidth = 260;
    explicit TipBox(QWidget* window);
    void setTip(const RibbonTip& tip);
    const RibbonTip& tip() const noexcept { return tip_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QSize layoutFor(const RibbonTip& tip) const;
    RibbonTip tip_;
};

class RibbonTips : public QObject {
    Q_OBJECT
  public:
    static constexpr int DelayMs = 650;
    explicit RibbonTips(QWidget* window);

    // Watches `control` with this tip.
    void watch(QWidget* control, const RibbonTip& tip);
    // Watches `control` with its own tooltip text as the title (updated as it changes).
    void watchToolTip(QWidget* control);
    // Where the box goes for a control: 6 pixels below it, its left edge at the control's, but
    // no further right than the window width less 270 and no further left than 4.
    static QPoint placeFor(const QRect& control, int windowWidth);

    TipBox& box() const noexcept { return *box_; }
    bool pending() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showFor(QWidget* control);
    void hide();

    QWidget* window_;
    TipBox* box_;
    QTimer* timer_;
    QHash<QWidget*, RibbonTip> tips_;
    QPointer<QWidget> target_;
};

}  // namespace cellora
