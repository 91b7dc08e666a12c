#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

class QFontMetrics;
class QPainter;

// Drawing routines of the status bar.
namespace mXPDovan {

// A stored colour (RGB or system) resolved to its current value, with offset
// added to each channel and each channel clamped to 0..255.
QColor OffsetColor(std::uint32_t oleColor, int offset);

// A line from x1 to x2 (x2 left out) on row y. A two-pixel pen also covers
// the row above, so the pair of rows ends on y.
void HorizontalLine(QPainter &painter, int x1, int x2, int y, int penWidth, const QColor &color);
// A one-pixel line from y1 to y2 (y2 left out) in column x.
void VerticalLine(QPainter &painter, int x, int y1, int y2, const QColor &color);
// What a zero-length line with a two-pixel pen leaves: the two-by-two dot
// whose bottom-right pixel is (x, y).
void Dot(QPainter &painter, int x, int y, const QColor &color);

// One line of text cut to fit width: when it is too long, it ends at the last
// word boundary that leaves room for an ellipsis; a first word that does not
// fit on its own is cut within the word.
QString WordEllipsis(const QFontMetrics &metrics, const QString &line, int width);

} // namespace mXPDovan
