#pragma once
// The sheet bar, 24 pixels high: the "Scroll tabs left" and "Scroll tabs right" arrows, the tab
// strip (at most 70% of the width), the round "New sheet" button and the horizontal scrollbar of
// the grid (at least 80 pixels).

#include <QWidget>

namespace cellora {

class ChromeButton;
class SheetTabs;

class SheetBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int Height = 24;
    static constexpr int MinScrollBar = 80;
    static constexpr int TabScrollStep = 120;

    explicit SheetBar(QWidget* parent = nullptr);

    SheetTabs& tabs() const noexcept { return *tabs_; }
    ChromeButton& leftButton() const noexcept { return *left_; }
    ChromeButton& rightButton() const noexcept { return *right_; }
    ChromeButton& newSheetButton() const noexcept { return *add_; }
    // The grid's horizontal scrollbar, placed at the right.
    void setScrollBar(QWidget* bar);
    QWidget* scrollBar() const noexcept { return bar_; }
    // Places the parts again, after the tabs changed.
    void relayout();

  signals:
    void newSheetClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    ChromeButton* left_;
    ChromeButton* right_;
    SheetTabs* tabs_;
    ChromeButton* add_;
    QWidget* bar_ = nullptr;
};

}  // namespace cellora
