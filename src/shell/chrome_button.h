#pragma once
// The small buttons of the window chrome: an icon (or a short text) on the bar, formula bar,
// sheet bar or status bar, with the hover wash and the pressed look of its surface. Icons take
// the surface's text colour, so one drawing serves every look.

#include <QAbstractButton>
#include <QString>

namespace cellora {

class ChromeButton : public QAbstractButton {
    Q_OBJECT
  public:
    enum class Surface { Bar, Chrome, Status };

    ChromeButton(const QString& icon, const QString& tip, QSize size, QWidget* parent = nullptr);

    void setIconName(const QString& icon);
    const QString& iconName() const noexcept { return icon_; }
    void setSurface(Surface surface);
    void setGlyphSize(int size);
    // Drawn upside down (the expanded formula bar's chevron).
    void setFlipped(bool flipped);
    // A round button (the sheet bar's New sheet).
    void setRound(bool round);
    QSize sizeHint() const override { return size_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QString icon_;
    QSize size_;
    Surface surface_ = Surface::Chrome;
    int glyph_ = 16;
    bool flipped_ = false;
    bool round_ = false;
    bool hovered_ = false;
};

}  // namespace cellora
