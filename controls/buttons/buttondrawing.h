#pragma once

#include "buttons/buttonpicture.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

class QFontMetrics;
class QPainter;

// The drawing routines both push buttons share, under the names the buttons'
// designs give them; the colour, line, rectangle and masked-copy routines are
// the ones every control uses (SystemColors::resolve, PixelDrawing).
// Coordinates are pixels of the button's own surface; a rectangle (l, t, r, b)
// covers columns l .. r - 1 and rows t .. b - 1.
namespace ButtonDrawing {

// A stored colour (&H00BBGGRR, or &H80000000 plus a system colour index) in
// its current value; black for a value that names no colour.
QColor ToRgb(std::uint32_t color);

// Lightens (amount > 0) or darkens the colour. Red and green move by the
// amount; blue moves in proportion to its own value, B * amount / 192
// truncated, which keeps the XP shading slightly warm.
QColor ShiftColor(const QColor &color, int amount);

// A filled rectangle or its one-pixel outline.
void Rectangle(QPainter &painter, int l, int t, int r, int b, const QColor &color, bool fill);
// A one-pixel line that leaves out its end point, so the line tables read as
// the button's designs give them (a QPainter line would paint the end too).
void Line(QPainter &painter, int x1, int y1, int x2, int y2, const QColor &color);

// What the routines read of a button.
struct ButtonFace
{
    QString caption;
    std::uint32_t foreColor = 0x404040;
    bool enabled = true;
    bool pressed = false;
    ButtonPicture picture; // the one shown now
    int picturePosition = 1;
    QSize pictureSize {16, 16};
    QSize originalPicSize {16, 16};
    std::uint32_t maskColor = 0;
};

struct Layout
{
    QRect content;
    QRect caption;
    std::optional<QRect> picture; // not computed for an unknown picture position
};

// The part of the caption that is shown: the caption as code page 936 would
// hold it, cut to as many bytes as the caption has characters. Each Chinese
// character takes two bytes, so the trailing blanks a caption carries for
// them fall away ("确定新增    " shows 确定新增).
QString CaptionText(const QString &caption);

// Left and right margin of the caption: one unit each, taken as one pixel.
// (In average character widths, the CJK face's full-width average would wrap
// "文件(&F)" in a 55-pixel menu button.)
int CaptionMargin(const QFontMetrics &metrics);

// The size of the caption wrapped to the width of captionRect, centred in
// contentRect.
QRect MeasureCaption(const QFontMetrics &metrics, const QString &caption, const QRect &captionRect, const QRect &contentRect);

// Places caption and picture in ContentRect = (4, 4, W - 4, H - 4). With
// pictureLeft set, a picture left of the caption stands at that x instead of
// the pair being centred (the flat button's toolbar look).
Layout ComputeLayout(
    const QFontMetrics &metrics, const ButtonFace &face, QSize surface, std::optional<int> pictureLeft = std::nullopt);
// The same with the caption already measured (cw x ch).
Layout ComputeLayout(QSize captionSize, const ButtonFace &face, QSize surface, std::optional<int> pictureLeft = std::nullopt);

// The caption with its access key underlined, centred and word-wrapped in
// captionRect; embossed when disabled, one pixel right and down when pressed.
void DrawCaptionText(QPainter &painter, const ButtonFace &face, const QRect &captionRect);

// The picture scaled from its top-left OriginalPicSize pixels into
// pictureRect, masked (bitmaps) or in its own transparency (icons).
void DrawPictureContent(QPainter &painter, const ButtonFace &face, const QRect &pictureRect);

// Draws sourceRect of source at destination, leaving the destination as it is
// wherever the source pixel is exactly maskColor (or fully transparent).
void TransparentCopy(QPainter &destination, const QImage &source, const QRect &sourceRect, QPoint destinationPos, QRgb maskColor);

// The disabled look of a picture: its dark pixels drawn in the 3D highlight
// colour `offset` pixels right and down, then in the button shadow colour in
// place; everything else transparent.
QImage Embossed(const QImage &source, int offset);

} // namespace ButtonDrawing
