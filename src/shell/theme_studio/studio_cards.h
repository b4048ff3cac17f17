#pragma once
// The pictures of the Appearance panel: the miniature window of a theme card, the stills of the
// animations and the texture tiles. Stills are built once per animation and colours and kept
// (the cache is emptied whole when full), so redrawing a page does not build ten animations.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

#include "appearance/look.h"

class QPainter;
class QWidget;

namespace cellora {

class FaceButton;

// A still of an animation in a look's colours, at that size.
QImage animationStill(const QString& id, const Look& look, QSize size);
// The 80-pixel miniature of a theme: top bar, ribbon and sheet with a cell and its selection.
void paintThemeMiniature(QPainter& p, const QRectF& box, const Look& theme);
// A card of a theme: its miniature and name, framed in the accent when it is the current look.
// `onDelete` adds the round delete mark shown while the card is hovered (saved themes).
FaceButton* themeCard(const Look& theme, bool current, int width, QWidget* parent,
                      std::function<void()> onPick, std::function<void()> onDelete = {});
// A tile of a choice with a picture above its label, framed in the accent when current.
FaceButton* pictureTile(const QString& label, QSize picture, bool current, QWidget* parent,
                        std::function<void(QPainter&, const QRect&)> paintPicture);

}  // namespace cellora
