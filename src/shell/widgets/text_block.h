#pragma once
// Plain text in lines of 1.5 times the font size, wrapped at word boundaries to the width it is
// given (at most 420 pixels), its line breaks kept. Never markup: the message box's text.

#include <QString>
#include <QWidget>

namespace cellora {

class TextBlock : public QWidget {
    Q_OBJECT
  public:
    static constexpr int MaxWidth = 420;
    static constexpr double LineHeight = 1.5;

    explicit TextBlock(QString text, QWidget* parent = nullptr);
    const QString& text() const noexcept { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Lays the text out at `width`; paints it when `painter` is given. Gives the height used.
    int layOut(int width, QPainter* painter) const;
    QString text_;
};

}  // namespace cellora
