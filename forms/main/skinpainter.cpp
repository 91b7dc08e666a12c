#include "main/skinpainter.h"

#include <QPainter>

namespace SkinPainter {

void PaintSkin(QImage &target, const QImage &skin)
{
    if (target.isNull() || skin.isNull())
        return;
    const int w = target.width();
    const int h = target.height();
    const int sw = skin.width();
    const int sh = skin.height();
    const int right = sw - kRightCut; // columns copied unstretched on the right
    const int bottom = sh - kBottomCut; // rows copied unstretched at the bottom
    const int middleWidth = w - kLeftCut - right;
    const int middleHeight = h - kBottomCut;

    struct Copy
    {
        QRect destination;
        QRect source;
    };
    // The order matters: the bottom band is painted over the lower end of
    // the middle band.
    const Copy copies[] = {
        {{0, 0, kLeftCut, kTopCut}, {0, 0, kLeftCut, kTopCut}},
        {{kLeftCut, 0, middleWidth, kTopCut}, {kLeftCut, 0, kRightCut - kLeftCut, kTopCut}},
        {{w - right, 0, right, kTopCut}, {kRightCut, 0, right, kTopCut}},
        {{0, kTopCut, kLeftCut, middleHeight}, {0, kTopCut, kLeftCut, sh - kTopCut - kBottomCut}},
        {{kLeftCut, kTopCut, middleWidth, middleHeight}, {kLeftCut, kTopCut, kRightCut - kLeftCut, kTopCut}},
        {{w - right, kTopCut, right, middleHeight}, {kRightCut, kTopCut, right, sh - kTopCut - kBottomCut}},
        {{0, h - bottom, kLeftCut, bottom}, {0, kBottomCut, kLeftCut, bottom}},
        {{kLeftCut, h - bottom, middleWidth, bottom}, {kLeftCut, kBottomCut, kRightCut - kLeftCut, bottom}},
        {{w - right, h - bottom, right, bottom}, {kRightCut, kBottomCut, right, bottom}},
    };

    target.fill(Qt::black);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const Copy &copy : copies) {
        // A part with no room at this size is left out; the others still paint.
        if (copy.destination.width() <= 0 || copy.destination.height() <= 0 || copy.source.width() <= 0
            || copy.source.height() <= 0)
            continue;
        painter.drawImage(copy.destination, skin, copy.source);
    }
}

QImage CapturePicture(const QImage &surface, int x, int y, int width, int height)
{
    // The window captures all of its composition at every showing: shared,
    // it is copied only if the composition is painted anew while kept.
    if (QRect(x, y, width, height) == surface.rect())
        return surface;
    return surface.copy(x, y, width, height);
}

} // namespace SkinPainter
