#pragma once
// The window's own title bar, 32 pixels high: the application mark, the quick access toolbar
// (Save, Undo, Redo), the document title centred across the bar, the command search box and the
// buttons Minimize, Maximize/Restore Down and Close at the right. The bar is the window's drag
// region; a double click toggles maximise.

#include <QAbstractButton>
#include <QColor>
#include <QPoint>
#include <QWidget>

class QLineEdit;

namespace cellora {

class ChromeButton;

// One 46 × 32 window button: a glyph from the resources tinted with the bar's text colour, a
// light wash when hovered or pressed, red for Close.
class WindowButton : public QAbstractButton {
    Q_OBJECT
  public:
    enum class Kind { Minimize, Maximize, Restore, Close };

    WindowButton(Kind kind, QWidget* parent);
    Kind kind() const noexcept { return kind_; }
    void setKind(Kind kind);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    Kind kind_;
    bool hovered_ = false;
};

class TitleBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int Height = 32;
    static constexpr int ButtonWidth = 46;
    static constexpr int MarkSize = 18;
    static constexpr int SearchWidth = 220;
    static constexpr int QatButtonWidth = 26;

    explicit TitleBar(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    const QString& title() const noexcept { return title_; }
    // The maximise button shows "restore" with the tip "Restore Down" while maximised.
    void setMaximized(bool maximized);

    WindowButton& minimizeButton() const noexcept { return *minimize_; }
    WindowButton& maximizeButton() const noexcept { return *maximize_; }
    WindowButton& closeButton() const noexcept { return *close_; }
    ChromeButton& saveButton() const noexcept { return *save_; }
    ChromeButton& undoButton() const noexcept { return *undo_; }
    ChromeButton& redoButton() const noexcept { return *redo_; }
    QLineEdit& searchBox() const noexcept { return *search_; }

  signals:
    void minimizeRequested();
    void maximizeToggled();
    void closeRequested();
    // A quick access toolbar button: "save", "undo" or "redo".
    void commandRequested(const QString& id);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // The title's room: centred across the bar, clear of what sits on either side.
    QRect titleRoom() const;

    QString title_;
    ChromeButton* save_;
    ChromeButton* undo_;
    ChromeButton* redo_;
    QLineEdit* search_;
    WindowButton* minimize_;
    WindowButton* maximize_;
    WindowButton* close_;
    // A drag starts once the pointer has moved past the platform's drag distance, so that the
    // press of a double click does not hand the pointer to the window manager.
    bool pressed_ = false;
    bool movingByHand_ = false;
    QPoint pressGlobal_;
    QPoint windowAtPress_;
};

}  // namespace cellora
