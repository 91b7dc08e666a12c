#pragma once

#include "reading/poemlayout.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>

#include <limits>

class QPainter;

// Draws a set poem: the window, the printer and the PDF paint the same cells
// through this, so what is printed is what was read.
namespace PoemPainter {

// The lines of a layout to paint, from first up to before end.
struct Lines
{
    int first = 0;
    int end = std::numeric_limits<int>::max();
};

// A character's tone as the page marks it: a small open circle beside a
// level (平) one, a filled one beside an oblique (仄) one.
enum class ToneMark : quint8 { None, Level, Oblique };

// What is drawn besides the characters.
struct Extras
{
    QList<ToneMark> tones; // one for each cell of the layout, or none at all
    bool columnRules = false; // thin rules between the columns of vertical setting
};

// The poem's cells with the page's top left at origin, in the ink colour;
// only the cells that meet clip (in the painter's coordinates) when clip is
// valid, and only those of the lines given. Each cell is one drawText call,
// in reading order, so a PDF keeps the text selectable in that order; tone
// marks and rules are shapes, never text, so they add nothing to it.
void paint(QPainter &painter, const PoemLayout &layout, const QFont &font, QPointF origin, const QColor &ink,
    const QRectF &clip = QRectF(), Lines lines = {}, const Extras &extras = {});

// Where a cell's tone mark goes: in vertical setting to the right of the
// character, in the room before the previous column, as the circles of
// Chinese books are set; in horizontal setting below it.
QRectF toneMarkBox(const PoemLayout &layout, const PoemLayout::Cell &cell);
// The mark of each cell of a layout of shown, from the tones of kept (one
// symbol per code point, as the catalogue keeps them): none at all when shown
// is not kept character for character, since a conversion of script that
// changed the text's length would put the marks beside the wrong characters.
QList<ToneMark> toneMarks(const PoemLayout &layout, const QString &kept, const QString &shown, const QString &tones);
// Where the rules between the columns of the lines given fall, as x in the
// layout's coordinates; none in horizontal setting.
QList<qreal> columnRules(const PoemLayout &layout, Lines lines = {});

// The pages of a layout set on pages of the given size: the lines of each
// and where the layout's origin goes on it. Vertical setting fills pages
// from the right-most column, horizontal from the top line; a line is
// never cut between pages.
struct PageOfLines
{
    Lines lines;
    QPointF origin;
};
QList<PageOfLines> pages(const PoemLayout &layout, QSizeF page);

} // namespace PoemPainter
