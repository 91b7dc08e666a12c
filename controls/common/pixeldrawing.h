#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;

// Pixel-exact drawing as the controls' designs give it: a rectangle (l, t, r, b)
// covers columns l .. r - 1 and rows t .. b - 1, and a line leaves out its end
// point, so the designs' coordinate tables can be drawn as they stand.
namespace PixelDrawing {

// The rectangle with those edges, right and bottom left out.
QRect fromEdges(int l, int t, int r, int b);

// A filled rectangle or its one-pixel outline; nothing when it is empty.
void Rectangle(QPainter &painter, int l, int t, int r, int b, const QColor &color, bool fill);

// A one-pixel line from (x1, y1) up to, not including, (x2, y2), in either
// direction (a QPainter line would paint the end too).
void Line(QPainter &painter, int x1, int y1, int x2, int y2, const QColor &color);

// Whether a pixel is in the mask colour: its RGB exactly, alpha aside. The
// masked copy and a window's shape leave out the same pixels.
inline bool isMaskColor(QRgb pixel, QRgb maskColor)
{
    return ((pixel ^ maskColor) & RGB_MASK) == 0;
}

// Draws sourceRect (in the source's own pixels) of source at destinationPos,
// leaving the destination as it is wherever the source pixel's colour is
// exactly maskColor (alpha aside) or fully transparent.
void TransparentCopy(QPainter &destination, const QImage &source, const QRect &sourceRect, QPoint destinationPos, QRgb maskColor);

} // namespace PixelDrawing
