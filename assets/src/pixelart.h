#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <functional>

// Small tools for drawing pixel art with QPainter: shapes are pixel regions,
// sampled at pixel centres, so every edge lands on whole pixels and nothing
// is blended unless a picture asks for it.
namespace PixelArt {

// A transparent canvas of the given size.
QImage canvas(int width, int height);

// The pixels of bounds whose centre lies inside the shape.
QRegion sample(const QRect &bounds, const std::function<bool(double x, double y)> &inside);

// Rows given as spans: span i covers columns from[i]..to[i] of row top + i.
QRegion spans(int top, std::initializer_list<std::pair<int, int>> rows);

// A thick 45° stroke from (x0, y0) to (x1, y1); width counts diagonals.
QRegion diagonal(QPoint from, QPoint to, int width);

// The region grown by one pixel towards its four neighbours.
QRegion grow(const QRegion &region);

void fill(QPainter &p, const QRegion &region, const QColor &colour);

// Fills the region and rings it with a one-pixel outline outside it.
void outlined(QPainter &p, const QRegion &region, const QColor &fillColour, const QColor &lineColour);

// Tints the pixels of region that have one of its upper-left edges free:
// the light catching a raised shape.
void highlight(QPainter &p, const QRegion &region, const QColor &colour);

} // namespace PixelArt
