#pragma once
// The status bar, 22 pixels high: the mode ("Ready", "Enter", "Edit", "Point"), the last message
// (cut with an ellipsis), the statistics of the selection, the three view buttons and the zoom
// controls (Zoom Out, the slider from 10 to 400 in steps of 5, Zoom In, and the percentage).

#include <QWidget>

class QLabel;
class QSlider;

namespace cellora {

class ChromeButton;

class StatusBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int Height = 22;

    explicit StatusBar(QWidget* parent = nullptr);

    void setMode(const QString& mode);
    QString mode() const;
    void setMessage(const QString& text);
    QString message() const noexcept { return message_; }
    void setStats(const QString& text);
    QString stats() const;
    // Shows the zoom as the slider's position and the percentage.
    void setZoomPercent(int percent);
    int zoomPercent() const;

    ChromeButton& normalButton() const noexcept { return *normal_; }
    ChromeButton& pageLayoutButton() const noexcept { return *pageLayout_; }
    ChromeButton& pageBreakButton() const noexcept { return *pageBreak_; }
    ChromeButton& zoomOutButton() const noexcept { return *zoomOut_; }
    ChromeButton& zoomInButton() const noexcept { return *zoomIn_; }
    ChromeButton& percentButton() const noexcept { return *percent_; }
    QSlider& slider() const noexcept { return *slider_; }

  signals:
    void zoomOutClicked();
    void zoomInClicked();
    // The slider moved (by the user): the zoom follows it.
    void zoomSlid(int percent);
    void percentClicked();
    void pageLayoutClicked();
    void pageBreakClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void elideMessage();

    QLabel* mode_;
    QLabel* messageLabel_;
    QString message_;
    QLabel* stats_;
    ChromeButton* normal_;
    ChromeButton* pageLayout_;
    ChromeButton* pageBreak_;
    ChromeButton* zoomOut_;
    QSlider* slider_;
    ChromeButton* zoomIn_;
    ChromeButton* percent_;
};

}  // namespace cellora
