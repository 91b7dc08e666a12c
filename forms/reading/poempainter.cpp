/*
 * Paints the cells of a finished layout, adds tone circles and column rules, and splits the layout
 * into pages. A caller may first ask pages for line ranges and origins, then hand each to paint,
 * which draws the shapes before the characters. Tone marks are matched to cells by index, so a
 * list of marks belongs to the one layout it was made from. Coordinates stay those of the layout
 * until origin moves them onto the page or widget. No state is kept between calls.
 */
#include "reading/poempainter.h"

#include "store/records.h"

#include <QPainter>
#include <QPen>

namespace PoemPainter {

namespace {

// The diameter of a tone mark and its distance from the character, in em.
constexpr qreal kToneMarkSize = 0.26;
constexpr qreal kToneMarkGap = 0.06;

// Pen, brush and antialiasing are changed here, so the painter is saved first and restored before
// the characters are drawn.
void paintExtras(QPainter &painter, const PoemLayout &layout, QPointF origin, const QColor &ink, const QRectF &clip, Lines lines,
    const Extras &extras)
{
    const qreal em = layout.em();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<qreal> rules = extras.columnRules ? columnRules(layout, lines) : QList<qreal>();
    if (!rules.isEmpty()) {
        QColor faint = ink;
        faint.setAlphaF(0.5);
        // The rule's width grows with the type but stays at least one unit: an em of 20 gives 1,
        // an em of 140 gives 5.
        painter.setPen(QPen(faint, std::max<qreal>(1, em / 28)));
        // The rules stop one em short of the layout's top and bottom.
        const qreal top = em;
        const qreal bottom = layout.size().height() - em;
        for (const qreal x : rules)
            painter.drawLine(QPointF(x, top) + origin, QPointF(x, bottom) + origin);
    }
    const QList<PoemLayout::Cell> &cells = layout.cells();
    // Marks are looked up by cell index, so a list of another length, such as the empty one
    // toneMarks gives for a mismatch, draws none.
    if (extras.tones.size() == cells.size()) {
        const QPen outline(ink, em / 16);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const ToneMark tone = extras.tones.at(i);
            const PoemLayout::Cell &cell = cells.at(i);
            if (tone == ToneMark::None || cell.line < lines.first || cell.line >= lines.end)
                continue;
            const QRectF box = toneMarkBox(layout, cell).translated(origin);
            if (clip.isValid() && !clip.intersects(box))
                continue;
            if (tone == ToneMark::Level) {
                painter.setPen(outline);
                painter.setBrush(Qt::NoBrush);
                // A pen's stroke lies half outside the shape it follows. Drawing the ellipse half
                // a stroke inwards keeps the open circle within the same box as the filled one.
                const qreal inset = outline.widthF() / 2;
                painter.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
            } else {
                painter.setPen(Qt::NoPen);
                painter.setBrush(ink);
                painter.drawEllipse(box);
            }
        }
    }
    painter.restore();
}

} // namespace

// With an em of 100 the mark is 26 across and stands 6 from the cell, centred on the cell's other
// axis.
QRectF toneMarkBox(const PoemLayout &layout, const PoemLayout::Cell &cell)
{
    const qreal em = layout.em();
    const qreal size = kToneMarkSize * em;
    const qreal gap = kToneMarkGap * em;
    if (layout.direction() == PoemLayout::Direction::Vertical)
        return QRectF(cell.box.right() + gap, cell.box.center().y() - size / 2, size, size);
    return QRectF(cell.box.center().x() - size / 2, cell.box.bottom() + gap, size, size);
}

QList<ToneMark> toneMarks(const PoemLayout &layout, const QString &kept, const QString &shown, const QString &tones)
{
    const QList<uint> codePoints = kept.toUcs4();
    // Equal UTF-16 lengths are not enough: two ordinary characters and one surrogate pair are both
    // two units long, yet hold two code points and one. Both counts must agree before a position
    // in the shown text can be used to look up a tone of the kept text.
    if (tones.size() != codePoints.size() || shown.size() != kept.size() || shown.toUcs4().size() != codePoints.size())
        return {};
    // The tone of each UTF-16 unit of the text, both halves of a pair alike.
    QList<QChar> units;
    units.reserve(kept.size());
    // If the text is a surrogate pair followed by one ordinary character, with tones X and Y, the
    // units become X, X, Y, and a cell whose source is 2 finds Y.
    for (qsizetype i = 0; i < codePoints.size(); ++i) {
        units << tones.at(i);
        if (QChar::requiresSurrogates(codePoints.at(i)))
            units << tones.at(i);
    }
    const QList<PoemLayout::Cell> &cells = layout.cells();
    QList<ToneMark> marks(cells.size(), ToneMark::None);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const PoemLayout::Cell &cell = cells.at(i);
        // A mark needs a centred cell of the poem's own text whose source falls within the units.
        // Other cells keep None, which holds the list at one entry per cell.
        if (cell.part != PoemLayout::Part::Poem || cell.placement != PoemLayout::Placement::Centre || cell.source < 0
            || cell.source >= units.size())
            continue;
        if (units.at(cell.source) == Tones::kLevel)
            marks[i] = ToneMark::Level;
        else if (units.at(cell.source) == Tones::kOblique)
            marks[i] = ToneMark::Oblique;
    }
    return marks;
}

QList<qreal> columnRules(const PoemLayout &layout, Lines lines)
{
    QList<qreal> rules;
    if (layout.direction() != PoemLayout::Direction::Vertical)
        return rules;
    // Each column's left and right edge.
    QList<QPair<qreal, qreal>> edges(layout.lineCount(), {0, 0});
    // A later cell of a line overwrites the edges of an earlier one, so the last cell of a column
    // stands for the whole column.
    for (const PoemLayout::Cell &cell : layout.cells())
        edges[cell.line] = {cell.box.left(), cell.box.right()};
    // The default range ends at the largest int, so it is cut to the lines that exist before it is
    // used as an index.
    const int first = std::max(0, lines.first);
    const int end = std::min(layout.lineCount(), lines.end);
    // Halfway between a column and the next one to its left.
    for (int line = first; line + 1 < end; ++line)
        rules << (edges.at(line).first + edges.at(line + 1).second) / 2;
    return rules;
}

void paint(QPainter &painter, const PoemLayout &layout, const QFont &font, QPointF origin, const QColor &ink, const QRectF &clip,
    Lines lines, const Extras &extras)
{
    // The shapes go first, so that characters lie over them where they meet.
    paintExtras(painter, layout, origin, ink, clip, lines, extras);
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
        // In the cases below, a glyph that differs from the cell's text is a form already made for
        // vertical setting and is drawn as it is; an equal one has to be moved or turned here.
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
                // Width and height change places because the painter is turned: a cell 40 wide and
                // 60 high is drawn into a rectangle 60 by 40 about its centre, which covers the
                // cell again after the turn.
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
            // Digits 50 wide in a cell of 40 are scaled to 0.8 across, with their height kept;
            // digits that fit are not stretched.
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
    // The loop goes one step past the last line to close the final page. A layout without lines
    // therefore still gives one page, with an empty range.
    for (int line = 0; line <= layout.lineCount(); ++line) {
        const bool last = line == layout.lineCount();
        // The very first line is accepted without a test, so one larger than the page does not
        // leave an empty page before it. With room of 1000 and a margin of 60, a line ending at
        // 940 stays on the first page and one ending at 941 starts the next.
        if (!last && (line == first || extents.at(line).second + margin <= pageStart + room))
            continue;
        PageOfLines one;
        one.lines = {first, line};
        // A vertical layout 1000 wide on a page 400 wide gets origin -600, so its right edge meets
        // the page's. If the next page starts at 350, its origin is -250 and x 650 of the layout
        // falls on the right edge.
        one.origin = vertical ? QPointF(room + pageStart - begin, 0) : QPointF(0, -pageStart);
        result << one;
        if (last)
            break;
        first = line;
        // Stepping back by the margin leaves 1.5 em of room before the line that opens the page.
        pageStart = extents.at(line).first - margin;
    }
    return result;
}

} // namespace PoemPainter
