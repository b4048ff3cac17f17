#pragma once
// The icon set: line icons drawn from SVG files in the resources (icons/NAME.svg, a 24 × 24
// box), rendered at the requested pixel size and device pixel ratio so they stay crisp. Strokes
// take the current text colour, marked parts the accent; rendered pictures are cached by name,
// size, ratio and colours. A name without a picture draws nothing.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

namespace cellora {

// The picture for `name` at `size` logical pixels, for a device pixel ratio `dpr`, its strokes in
// `text` (the interface text colour when invalid). Null for an unknown name.
QPixmap iconPixmap(const QString& name, int size = 16, double dpr = 1, QColor text = {});
// Paints the icon centred in `box`, at the painter's device pixel ratio.
void paintIcon(QPainter& painter, const QString& name, const QRectF& box, int size = 16,
               QColor text = {});
QIcon iconSet(const QString& name, int size = 16);
bool hasIcon(const QString& name);

}  // namespace cellora
