#pragma once

#include "reading/poemlayout.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>

class QPainter;

// Draws a set poem: the window, the printer and the PDF paint the same cells
// through this, so what is printed is what was read.
namespace PoemPainter {

// The poem's cells with the page's top left at origin, in the ink colour;
// only the cells that meet clip (in the painter's coordinates) when clip is
// valid. Each cell is one drawText call, in reading order, so a PDF keeps
// the text selectable in that order.
void paint(QPainter &painter, const PoemLayout &layout, const QFont &font, QPointF origin, const QColor &ink,
    const QRectF &clip = QRectF());

} // namespace PoemPainter
