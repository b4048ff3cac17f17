#pragma once
// The interface colours every widget of the shell paints with, and the interface font. The
// appearance system derives them from the user's look and installs them with setUiColors; until
// it does, the classic light look's colours are current. Widgets read uiColors() when they
// paint, so a change of look reaches them with the next repaint.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QPainter;
class QRect;

namespace cellora {

struct UiColors {
    QColor accent{0x21, 0x73, 0x46};
    QColor accentDark{0x18, 0x5c, 0x37};  // primary-button border and hover
    QColor onAccent{0xff, 0xff, 0xff};    // text on the accent
    QColor accentText{0x21, 0x73, 0x46};  // accent readable as text on panels
    QColor pressed{0xcf, 0xe8, 0xda};     // pressed-button background
    QColor bar{0x21, 0x73, 0x46};         // title bar
    QColor barText{0xff, 0xff, 0xff};
    QColor ribbon{0xf8, 0xf8, 0xf8};
    QColor chrome{0xf3, 0xf3, 0xf3};  // formula bar, sheet bar, buttons
    QColor status{0xf3, 0xf3, 0xf3};
    QColor hover{0xe6, 0xe6, 0xe6};
    QColor sheet{0xff, 0xff, 0xff};  // window background, input fields
    QColor panel{0xff, 0xff, 0xff};  // menus, dialogs, tooltips
    QColor text{0x24, 0x24, 0x24};
    QColor muted{0x6b, 0x6b, 0x6b};
    QColor border{0xd4, 0xd4, 0xd4};
    QColor softBorder{0xe1, 0xe1, 0xe1};  // separators and group lines
    QColor shadow{0, 0, 0, 46};
    int radius = 0;  // corner rounding of buttons, fields, menus, dialogs
    QString fontFamily = QStringLiteral("Segoe UI");
    int fontSize = 12;   // interface text, pixels
    bool motion = true;  // animate menus, dialogs and hover changes
};

const UiColors& uiColors();
void setUiColors(const UiColors& colors);
// The interface font at a pixel size (the look's size when 0), with the system sans-serif
// behind the look's family.
QFont uiFont(double pixelSize = 0, int weight = QFont::Normal);
// A palette in the interface colours, for the standard controls (fields, check boxes, lists)
// that menus, pop-ups and dialogs hold.
QPalette uiPalette();
// The frame of menus, pop-ups and dialogs: the panel colour inside a border, rounded by the look.
void paintPanel(QPainter& painter, const QRect& rect);

}  // namespace cellora
