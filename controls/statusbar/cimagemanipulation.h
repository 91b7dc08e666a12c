#pragma once

#include <QColor>

class QImage;
class QPainter;
class QPixmap;

// Draws pictures with one colour left transparent, so that a panel picture
// keeps the bar's shading around its shape.
class cImageManipulation
{
public:
    // Draws the width × height area of source at (xSource, ySource) at
    // (xDest, yDest); pixels of maskColor leave the destination as it was.
    static void PaintTransparentDC(QPainter &dest, int xDest, int yDest, int width, int height, const QImage &source, int xSource,
        int ySource, const QColor &maskColor);
    // The same for a picture; a null picture draws nothing.
    static void PaintTransparentPicture(QPainter &dest, const QPixmap &source, int xDest, int yDest, int width, int height,
        int xSource, int ySource, const QColor &maskColor);
};
