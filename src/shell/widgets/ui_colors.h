#pragma once
// The interface colours every widget of the shell paints with, and the interface font. The
// appearance system derives them from the user's look and installs them with setUiColors; until
// it does, the classic light look's colours are current. Widgets read uiColors() when they
// paint, so a change of look reaches them with the next repaint.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include "appearance/interface_colors.h"

class QPainter;
class QRect;

namespace cellora {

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
