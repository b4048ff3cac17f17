#pragma once
// The colours the grid paints with. The appearance system derives one of these from the user's
// look; until then the defaults below (the classic light look) are used.

#include <QColor>

namespace cellora {

struct GridTheme {
    QColor bg{0xff, 0xff, 0xff};           // sheet background (may be translucent)
    QColor solid{0xff, 0xff, 0xff};        // opaque sheet colour: the fill handle's halo
    QColor grid{0xd4, 0xd4, 0xd4};         // gridlines
    QColor hdrBg{0xf5, 0xf5, 0xf5};        // heading background
    QColor hdrText{0x44, 0x44, 0x44};      // heading letters and numbers
    QColor hdrLine{0xc8, 0xc8, 0xc8};      // heading separators and border lines
    QColor hdrSelBg{0xd3, 0xf0, 0xe0};     // heading of a selected column or row
    QColor hdrSelText{0x0e, 0x5c, 0x2f};   // text of a selected heading
    QColor hdrAllSelBg{0xa8, 0xd7, 0xbc};  // heading of a column or row selected as a whole
    QColor text{0x00, 0x00, 0x00};         // default cell text and automatic borders
    QColor accent{0x21, 0x73, 0x46};       // selection outline, fill handle, marquees
    QColor selFill{33, 115, 70, 33};       // translucent selection wash (13%)
    QColor freeze{0x8c, 0x8c, 0x8c};       // frozen-pane separators
    QColor filterBg{0xf0, 0xf0, 0xf0};     // filter button face
    QColor filterLine{0xa0, 0xa0, 0xa0};   // filter button outline
    QColor corner{0xb4, 0xb4, 0xb4};       // the triangle in the top-left corner
    // The scrollbars: track, thumb, and the thumb under the pointer.
    QColor track{0xf3, 0xf3, 0xf3};
    QColor thumb{0xc1, 0xc1, 0xc1};
    QColor thumbHover{0xa0, 0xa0, 0xa0};
    // The sheet is dark: black borders of unfilled cells are drawn in `text` so they stay visible.
    bool lightAuto = false;
    // The sheet background is translucent and the wallpaper shows through.
    bool transparent = false;
};

}  // namespace cellora
