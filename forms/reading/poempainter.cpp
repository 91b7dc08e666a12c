#include "reading/poempainter.h"

#include <QPainter>

namespace PoemPainter {

void paint(QPainter &painter, const PoemLayout &layout, const QFont &font, QPointF origin, const QColor &ink, const QRectF &clip)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(ink);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal em = layout.em();
    for (const PoemLayout::Cell &cell : layout.cells()) {
        const QRectF box = cell.box.translated(origin);
        if (clip.isValid() && !clip.intersects(box))
            continue;
        switch (cell.placement) {
        case PoemLayout::Placement::Centre:
            painter.drawText(box, Qt::AlignCenter, cell.glyph);
            break;
        case PoemLayout::Placement::UpperRight:
            // The vertical form sits in the upper right by its own design;
            // the horizontal mark, in the lower left, is moved there.
            if (cell.glyph != cell.text)
                painter.drawText(box, Qt::AlignCenter, cell.glyph);
            else
                painter.drawText(box.translated(em / 2, -em / 2), Qt::AlignCenter, cell.glyph);
            break;
        case PoemLayout::Placement::Turned:
        case PoemLayout::Placement::Rotated:
            if (cell.glyph != cell.text) {
                painter.drawText(box, Qt::AlignCenter, cell.glyph);
            } else {
                // A quarter turn clockwise about the cell's centre.
                painter.save();
                painter.translate(box.center());
                painter.rotate(90);
                painter.drawText(
                    QRectF(-box.height() / 2, -box.width() / 2, box.height(), box.width()), Qt::AlignCenter, cell.glyph);
                painter.restore();
            }
            break;
        case PoemLayout::Placement::Combined: {
            // Two digits squeezed side by side into the one cell.
            const qreal width = painter.fontMetrics().horizontalAdvance(cell.glyph);
            painter.save();
            painter.translate(box.center());
            if (width > box.width())
                painter.scale(box.width() / width, 1);
            painter.drawText(QRectF(-width / 2, -box.height() / 2, width, box.height()), Qt::AlignCenter, cell.glyph);
            painter.restore();
            break;
        }
        }
    }
    painter.restore();
}

} // namespace PoemPainter
