#pragma once
// What a look means for the screen: the interface colours and the grid's colours. Toolbars and
// the sheet are see-through only for a decorated look (a wallpaper, texture or animation).

#include "appearance/interface_colors.h"
#include "appearance/look.h"
#include "grid/grid_theme.h"

namespace cellora {

UiColors uiColorsFor(const Look& look);
GridTheme gridThemeFor(const Look& look);

}  // namespace cellora
