#pragma once
// The rows of a menu: an entry (icon place, label, shortcut, submenu arrow), a separator line
// and a group heading. The colour picker and the filter drop-down use the same rows.

#include <QString>
#include <QWidget>
#include <functional>

namespace cellora {

class MenuRow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int Height = 24;

    struct Look {
        QString label{};
        QString icon{};
        QString shortcut{};
        bool checked = false;
        bool disabled = false;
        bool submenu = false;
    };
    MenuRow(Look look, QWidget* parent);

    const QString& label() const noexcept { return look_.label; }
    bool isDisabled() const noexcept { return look_.disabled; }
    bool hasSubmenu() const noexcept { return look_.submenu; }
    void setHighlighted(bool on);
    bool isHighlighted() const noexcept { return highlighted_; }
    QSize sizeHint() const override;

    std::function<void(MenuRow*)> entered;  // the pointer came onto the row
    std::function<void(MenuRow*)> clicked;  // pressed and released on an enabled row

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void pointerIn();
    Look look_;
    bool highlighted_ = false;
    bool pressed_ = false;
};

// A 1-pixel line with 3 pixels above and below.
class MenuSeparator : public QWidget {
    Q_OBJECT
  public:
    explicit MenuSeparator(QWidget* parent);
    QSize sizeHint() const override { return {0, 7}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A group heading: muted, 11.5-pixel semi-bold text.
class MenuHeading : public QWidget {
    Q_OBJECT
  public:
    MenuHeading(QString text, QWidget* parent);
    const QString& text() const noexcept { return text_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
};

}  // namespace cellora
