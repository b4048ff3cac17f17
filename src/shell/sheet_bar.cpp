/*
 * Lays out the sheet bar's children from left to right whenever it is resized or relayout is
 * called. The two arrow buttons scroll the tab strip by TabScrollStep. The strip is sized to its
 * tabs' content width, and the round add button follows it. The scrollbar widget handed to
 * setScrollBar is reparented here and takes whatever width remains.
 */
#include "shell/sheet_bar.h"

#include <QPainter>
#include <algorithm>

#include "shell/chrome_button.h"
#include "shell/sheet_tabs.h"
#include "shell/widgets/ui_colors.h"

namespace cellora {

namespace {

constexpr int ArrowWidth = 22;
constexpr int AddSize = 20;

}  // namespace

SheetBar::SheetBar(QWidget* parent)
    : QWidget(parent),
      left_(new ChromeButton(QStringLiteral("left"), QStringLiteral("Scroll tabs left"),
                             QSize(ArrowWidth, Height), this)),
      right_(new ChromeButton(QStringLiteral("right"), QStringLiteral("Scroll tabs right"),
                              QSize(ArrowWidth, Height), this)),
      tabs_(new SheetTabs(this)),
      add_(new ChromeButton(QStringLiteral("plus"), QStringLiteral("New sheet"),
                            QSize(AddSize, AddSize), this)) {
    setFixedHeight(Height);
    left_->setGlyphSize(12);
    right_->setGlyphSize(12);
    add_->setGlyphSize(12);
    add_->setRound(true);
    connect(left_, &QAbstractButton::clicked, this, [this] { tabs_->scrollBy(-TabScrollStep); });
    connect(right_, &QAbstractButton::clicked, this, [this] { tabs_->scrollBy(TabScrollStep); });
    connect(add_, &QAbstractButton::clicked, this, &SheetBar::newSheetClicked);
}

void SheetBar::setScrollBar(QWidget* bar) {
    bar_ = bar;
    // Reparenting makes the scrollbar a child positioned in this bar's coordinates. relayout gives
    // it its geometry at once instead of waiting for the next resize.
    bar->setParent(this);
    bar->show();
    relayout();
}

void SheetBar::resizeEvent(QResizeEvent*) {
    relayout();
}

void SheetBar::relayout() {
    const int w = width();
    left_->move(0, 0);
    right_->move(ArrowWidth, 0);
    const int tabsLeft = 2 * ArrowWidth + 4;
    const int addRoom = AddSize + 12;
    // The strip takes what its tabs need, up to 70% of the bar, and leaves the scrollbar its 80.
    const int most = std::min(int(w * 0.7), w - tabsLeft - addRoom - MinScrollBar);
    const int strip = std::clamp(tabs_->contentWidth(), 0, std::max(0, most));
    tabs_->setGeometry(tabsLeft, 0, strip, Height);
    // The add button sits 6 pixels after the strip and is centred vertically: (24-20)/2 = 2.
    add_->move(tabsLeft + strip + 6, (Height - AddSize) / 2);
    if (bar_) {
        // The scrollbar begins past the add button's room, and its width never drops below zero on
        // a narrow bar.
        const int barLeft = tabsLeft + strip + addRoom;
        bar_->setGeometry(barLeft, (Height - bar_->height()) / 2, std::max(0, w - barLeft),
                          bar_->height());
    }
}

void SheetBar::paintEvent(QPaintEvent*) {
    const UiColors& ui = uiColors();
    QPainter p(this);
    p.fillRect(rect(), ui.chrome);
    p.setPen(ui.border);
    p.drawLine(0, 0, width(), 0);
}

}  // namespace cellora
