/*
 * Builds Qt gradients sized to a rectangle from angle-based and centre-based descriptions. The
 * linear gradient runs through the rectangle's centre along the angle and spans its full projected
 * length. The radial gradient grows from a fractional point until it covers the farthest corner.
 */
#include "appearance/gradient_fill.h"

#include <algorithm>
#include <cmath>

namespace cellora {

QLinearGradient angledGradient(const QRectF& rect, double degrees, const QColor& from,
                               const QColor& to) {
    const double a = degrees * M_PI / 180;
    // With y growing downward, 0° points up (0, −1) and 90° points right (1, 0).
    const QPointF direction(std::sin(a), -std::cos(a));
    // Long enough that the corners furthest along the direction get the end colours.
    const double length =
        std::abs(rect.width() * std::sin(a)) + std::abs(rect.height() * std::cos(a));
    const QPointF half = direction * (length / 2);
    QLinearGradient gradient(rect.center() - half, rect.center() + half);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

QRadialGradient circleGradient(const QRectF& rect, double cx, double cy, const QColor& from,
                               const QColor& to) {
    const QPointF centre(rect.left() + rect.width() * cx, rect.top() + rect.height() * cy);
    double radius = 0;
    // Example: a centre of 0.5, 0.5 on 200×100 gives hypot(100, 50), about 111.8.
    for (QPointF corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
        radius = std::max(radius, std::hypot(corner.x() - centre.x(), corner.y() - centre.y()));
    // The floor of 1 keeps a positive radius for an empty rectangle.
    QRadialGradient gradient(centre, std::max(radius, 1.0));
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

}  // namespace cellora
