#pragma once
// The two panels that float below the field being typed in: the list of suggested functions and
// names with the description of the highlighted one, and the argument hint of the function the
// caret is in. Neither takes the focus: a press on a row accepts it and typing goes on.

#include <QWidget>
#include <vector>

#include "grid/formula_assist.h"
#include "grid/grid_theme.h"

namespace cellora {

class SuggestionPopup : public QWidget {
    Q_OBJECT
  public:
    static constexpr int MinWidth = 220;
    static constexpr int MaxListHeight = 260;
    static constexpr int DescWidth = 340;

    explicit SuggestionPopup(QWidget* parent = nullptr);
    void setTheme(const GridTheme& theme);
    // Shows the entries with `highlighted` marked and kept in view; sizes itself.
    void setItems(const std::vector<Suggestion>& items, int highlighted);
    int rowHeight() const;
    // The row under a point of the panel, or -1.
    int rowAt(QPoint pos) const;

  signals:
    void rowPressed(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    int listHeight() const;
    QRect descRect() const;

    std::vector<Suggestion> items_;
    int highlighted_ = 0;
    int first_ = 0;  // the first row shown when the list scrolls
    GridTheme theme_;
};

class HintPopup : public QWidget {
    Q_OBJECT
  public:
    explicit HintPopup(QWidget* parent = nullptr);
    void setTheme(const GridTheme& theme);
    void setHint(const ArgumentHint& hint);
    const ArgumentHint& hint() const noexcept { return hint_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // The pieces of the hint in order, each with whether it is bold.
    std::vector<std::pair<QString, bool>> pieces() const;

    ArgumentHint hint_;
    GridTheme theme_;
};

}  // namespace cellora
