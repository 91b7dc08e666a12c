/*
 * Draws rectangles, lines and colour-masked pictures to exact pixels. Shapes are built from solid
 * fills instead of pen strokes, with fromEdges turning left-out right and bottom edges into a
 * width and height.
 */
#include "common/pixeldrawing.h"

#include <QPainter>

#include <cstdlib>

namespace PixelDrawing {

QRect fromEdges(int l, int t, int r, int b)
{
    return QRect(l, t, r - l, b - t);
}

void Rectangle(QPainter &painter, int l, int t, int r, int b, const QColor &color, bool fill)
{
    if (r <= l || b <= t)
        return;
    if (fill) {
        painter.fillRect(fromEdges(l, t, r, b), color);
        return;
    }
    painter.fillRect(fromEdges(l, t, r, t + 1), color);
    painter.fillRect(fromEdges(l, b - 1, r, b), color);
    painter.fillRect(fromEdges(l, t, l + 1, b), color);
    painter.fillRect(fromEdges(r - 1, t, r, b), color);
}

void Line(QPainter &painter, int x1, int y1, int x2, int y2, const QColor &color)
{
    if (y1 == y2) {
        // Leftwards from 5 to 2 fills columns 3 to 5: the start is painted, the end is not.
        if (x1 != x2)
            painter.fillRect(x2 > x1 ? fromEdges(x1, y1, x2, y1 + 1) : fromEdges(x2 + 1, y1, x1 + 1, y1 + 1), color);
        return;
    }
    if (x1 == x2) {
        // The two ends differ here, since a line of no length has already returned above.
        painter.fillRect(y2 > y1 ? fromEdges(x1, y1, x1 + 1, y2) : fromEdges(x1, y2 + 1, x1 + 1, y1 + 1), color);
        return;
    }
    // Bresenham, stopping before the end point.
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // From (0, 0) to (3, 1) the error starts at 3 - 1 = 2 and the loop paints (0, 0), (1, 0) and
    // (2, 1).
    int error = dx + dy;
    for (int x = x1, y = y1; x != x2 || y != y2;) {
        painter.fillRect(x, y, 1, 1, color);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void TransparentCopy(QPainter &destination, const QImage &source, const QRect &sourceRect, QPoint destinationPos, QRgb maskColor)
{
    if (source.isNull() || sourceRect.isEmpty())
        return;
    // Straight (not premultiplied) alpha, so the colour test sees the stored RGB.
    QImage masked = source.copy(sourceRect).convertToFormat(QImage::Format_ARGB32);
    masked.setDevicePixelRatio(source.devicePixelRatio());
    for (int y = 0; y < masked.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x) {
            if (isMaskColor(line[x], maskColor))
                line[x] = 0;
        }
    }
    destination.save();
    // Under this mode the zeroed pixels leave the destination alone; a replacing mode set by the
    // caller would erase it there.
    destination.setCompositionMode(QPainter::CompositionMode_SourceOver);
    destination.drawImage(destinationPos, masked);
    destination.restore();
}

} // namespace PixelDrawing
