#include "statusbar/cimagemanipulation.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

void cImageManipulation::PaintTransparentDC(QPainter &dest, int xDest, int yDest, int width, int height, const QImage &source,
    int xSource, int ySource, const QColor &maskColor)
{
    if (width <= 0 || height <= 0 || source.isNull())
        return;

    // Coordinates are in device-independent pixels, as the painter's are.
    const qreal ratio = source.devicePixelRatio();
    const QRect from = QRectF(xSource * ratio, ySource * ratio, width * ratio, height * ratio).toAlignedRect();
    // Straight (not premultiplied) alpha, so the colour test sees the stored RGB.
    QImage area = source.copy(from).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = maskColor.rgb() & RGB_MASK;
    for (int y = 0; y < area.height(); ++y) {
        auto *pixel = reinterpret_cast<QRgb *>(area.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            if ((pixel[x] & RGB_MASK) == key)
                pixel[x] = 0;
        }
    }
    area.setDevicePixelRatio(ratio);
    dest.drawImage(xDest, yDest, area);
}

void cImageManipulation::PaintTransparentPicture(QPainter &dest, const QPixmap &source, int xDest, int yDest, int width,
    int height, int xSource, int ySource, const QColor &maskColor)
{
    if (source.isNull())
        return;
    PaintTransparentDC(dest, xDest, yDest, width, height, source.toImage(), xSource, ySource, maskColor);
}
