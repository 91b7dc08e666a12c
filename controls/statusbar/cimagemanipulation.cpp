/*
 * Draws an area of a picture without its mask colour; a pixmap is first converted to an image, and
 * both paths end in PixelDrawing::TransparentCopy.
 */
#include "statusbar/cimagemanipulation.h"

#include "common/pixeldrawing.h"

#include <QImage>
#include <QPixmap>

void cImageManipulation::PaintTransparentDC(QPainter &dest, int xDest, int yDest, int width, int height, const QImage &source,
    int xSource, int ySource, const QColor &maskColor)
{
    if (width <= 0 || height <= 0)
        return;
    // Coordinates are in device-independent pixels, as the painter's are.
    const qreal ratio = source.devicePixelRatio();
    // Rounds outwards: at ratio 1.5, xSource 1 and width 3 span 1.5 to 6, so pixel columns 1 to 5
    // are taken.
    const QRect from = QRectF(xSource * ratio, ySource * ratio, width * ratio, height * ratio).toAlignedRect();
    PixelDrawing::TransparentCopy(dest, source, from, QPoint(xDest, yDest), maskColor.rgb());
}

void cImageManipulation::PaintTransparentPicture(QPainter &dest, const QPixmap &source, int xDest, int yDest, int width,
    int height, int xSource, int ySource, const QColor &maskColor)
{
    if (source.isNull())
        return;
    PaintTransparentDC(dest, xDest, yDest, width, height, source.toImage(), xSource, ySource, maskColor);
}
