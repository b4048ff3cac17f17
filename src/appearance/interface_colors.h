#pragma once
// The colours the interface paints with, derived from the user's look (derive.h). The defaults
// are the classic light look's, so widgets built before a look is applied still read well.

#include <QColor>
#include <QString>
#include <QStringList>

namespace cellora {

struct UiColors {
    QColor accent{0x21, 0x73, 0x46};
    QColor accentDark{0x18, 0x5c, 0x37};  // primary-button border and hover
    QColor onAccent{0xff, 0xff, 0xff};    // text on the accent
    QColor accentText{0x21, 0x73, 0x46};  // accent readable as text on panels
    QColor pressed{0xcf, 0xe8, 0xda};     // pressed-button background
    QColor bar{0x21, 0x73, 0x46};         // title bar and ribbon-tab strip
    QColor barGradTo;                     // the bar's gradient end; invalid when off
    double barGradAngle = 90;
    QColor barText{0xff, 0xff, 0xff};
    QColor barHover{0xff, 0xff, 0xff, 46};  // hovered buttons on the bar
    QColor ribbon{0xf8, 0xf8, 0xf8};
    QColor ribbonGradTo;  // invalid when off
    double ribbonGradAngle = 180;
    QColor ribbonTab{0xf8, 0xf8, 0xf8};  // the active ribbon tab, always opaque
    QColor chrome{0xf3, 0xf3, 0xf3};     // formula bar, sheet bar, buttons
    QColor status{0xf3, 0xf3, 0xf3};
    QColor hover{0xe6, 0xe6, 0xe6};
    QColor sheet{0xff, 0xff, 0xff};  // window background (opaque), File view, editor
    QColor input{0xff, 0xff, 0xff};  // fields: name box, formula bar, combo boxes
    QColor panel{0xff, 0xff, 0xff};  // menus, dialogs, tooltips
    QColor text{0x24, 0x24, 0x24};
    QColor muted{0x6b, 0x6b, 0x6b};
    QColor error{0xc4, 0x2b, 0x1c};  // error lines in dialogs and prompts, readable on panels
    QColor border{0xd4, 0xd4, 0xd4};
    QColor softBorder{0xe1, 0xe1, 0xe1};     // separators and group lines
    QColor selection{0x21, 0x73, 0x46, 77};  // selected text in the editors
    QColor thumb{0xc1, 0xc1, 0xc1};
    QColor thumbHover{0xa0, 0xa0, 0xa0};
    QColor shadow{0, 0, 0, 56};
    int radius = 0;  // corner rounding of menus, dialogs, tooltips
    QString fontFamily = QStringLiteral("Segoe UI");
    QStringList fontFallbacks;  // after the family, before the system's sans-serif
    int fontSize = 12;          // interface text, pixels
    bool motion = true;         // animate menus, dialogs and hover changes
    bool dark = false;
};

}  // namespace cellora
