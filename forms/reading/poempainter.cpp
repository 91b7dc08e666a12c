#include "reading/poempainter.h"

#include <QPainter>

namespace PoemPainter {

void paint(QPainter &painter, const PoemLayout &layout, const QFont &font, QPointF origin, const QColor &ink, const QRectF &clip,
    Lines lines)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(ink);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal em = layout.em();
    for (const PoemLayout::Cell &cell : layout.cells()) {
        if (cell.line < lines.first || cell.line >= lines.end)
            continue;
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

QList<PageOfLines> pages(const PoemLayout &layout, QSizeF page)
{
    const bool vertical = layout.direction() == PoemLayout::Direction::Vertical;
    // Each line's extent across the page: from its start edge to its far
    // edge, counted from where the set text begins.
    const qreal begin = vertical ? layout.size().width() : 0;
    QList<QPair<qreal, qreal>> extents(layout.lineCount(), {0, 0});
    for (const PoemLayout::Cell &cell : layout.cells()) {
        const qreal start = vertical ? begin - cell.box.right() : cell.box.top();
        const qreal end = vertical ? begin - cell.box.left() : cell.box.bottom();
        extents[cell.line] = {start, end};
    }
    const qreal room = vertical ? page.width() : page.height();
    const qreal margin = 1.5 * layout.em();
    QList<PageOfLines> result;
    qreal pageStart = 0; // from where the set text begins
    int first = 0;
    for (int line = 0; line <= layout.lineCount(); ++line) {
        const bool last = line == layout.lineCount();
        if (!last && (line == first || extents.at(line).second + margin <= pageStart + room))
            continue;
        PageOfLines one;
        one.lines = {first, line};
        one.origin = vertical ? QPointF(room + pageStart - begin, 0) : QPointF(0, -pageStart);
        result << one;
        if (last)
            break;
        first = line;
        pageStart = extents.at(line).first - margin;
    }
    return result;
}

} // namespace PoemPainter
