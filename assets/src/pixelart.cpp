/*
 * Builds pixel shapes as QRegion values and paints them without antialiasing. A drawing starts
 * from canvas, makes regions with sample, spans or diagonal, combines them with region arithmetic,
 * and hands them to fill, outlined or highlight.
 */
#include "pixelart.h"

#include <cstdlib>

namespace PixelArt {

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it has to be cleared before a painter blends
    // onto it.
    image.fill(Qt::transparent);
    return image;
}

QRegion sample(const QRect &bounds, const std::function<bool(double x, double y)> &inside)
{
    QRegion region;
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        int runStart = -1;
        // Runs one column past the right edge, where in is false, so that a run touching the edge
        // is still closed. As -1 means no open run, bounds must not start left of column 0.
        for (int x = bounds.left(); x <= bounds.right() + 1; ++x) {
            const bool in = x <= bounds.right() && inside(x + 0.5, y + 0.5);
            if (in && runStart < 0)
                runStart = x;
            if (!in && runStart >= 0) {
                region += QRect(runStart, y, x - runStart, 1);
                runStart = -1;
            }
        }
    }
    return region;
}

QRegion spans(int top, std::initializer_list<std::pair<int, int>> rows)
{
    QRegion region;
    int y = top;
    for (const auto &[from, to] : rows) {
        // A pair with to < from leaves its row empty, yet the row is still counted.
        if (to >= from)
            region += QRect(from, y, to - from + 1, 1);
        ++y;
    }
    return region;
}

QRegion diagonal(QPoint from, QPoint to, int width)
{
    QRegion region;
    // Only the horizontal distance sets the length, so to is reached only on a true 45° line.
    const int steps = std::abs(to.x() - from.x());
    const int dx = to.x() >= from.x() ? 1 : -1;
    const int dy = to.y() >= from.y() ? 1 : -1;
    for (int i = 0; i <= steps; ++i) {
        const QPoint at(from.x() + i * dx, from.y() + i * dy);
        // Neighbouring diagonals alternate between the two sides of the line.
        for (int k = 0; k < width; ++k) {
            // For k = 0, 1, 2, 3 this gives 0, +1, -1, +2.
            const int side = (k + 1) / 2 * (k % 2 == 0 ? -1 : 1);
            region += QRect(at.x() + side, at.y(), 1, 1);
        }
    }
    return region;
}

QRegion grow(const QRegion &region)
{
    return region + region.translated(1, 0) + region.translated(-1, 0) + region.translated(0, 1) + region.translated(0, -1);
}

void fill(QPainter &p, const QRegion &region, const QColor &colour)
{
    for (const QRect &r : region)
        p.fillRect(r, colour);
}

void outlined(QPainter &p, const QRegion &region, const QColor &fillColour, const QColor &lineColour)
{
    fill(p, grow(region) - region, lineColour);
    fill(p, region, fillColour);
}

void highlight(QPainter &p, const QRegion &region, const QColor &colour)
{
    // Keeps the pixels whose left and upper neighbours both belong to the region.
    const QRegion inner = region.translated(1, 0) & region.translated(0, 1);
    fill(p, region - inner, colour);
}

} // namespace PixelArt
