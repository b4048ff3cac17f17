#pragma once
// Gradients as the looks describe them: linear ones at an angle in degrees (0° bottom to top,
// 90° left to right, 180° top to bottom) whose ends reach the rectangle's corners, and radial
// ones from a point out to the farthest corner.

#include <QColor>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QRectF>

namespace cellora {

QLinearGradient angledGradient(const QRectF& rect, double degrees, const QColor& from,
                               const QColor& to);
// A circle centred at (cx, cy), fractions of the rectangle's width and height.
QRadialGradient circleGradient(const QRectF& rect, double cx, double cy, const QColor& from,
                               const QColor& to);

}  // namespace cellora
