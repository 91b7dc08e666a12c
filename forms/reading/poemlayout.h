#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPaintDevice;

// Sets a poem as a page of a Chinese book: the cells of its characters, in
// reading order, with where each sits and how it is drawn. Kept apart from
// painting so the window, the PDF and the tests share one setting of the text.
//
// Vertical setting runs each line down a column and the columns from right to
// left; horizontal setting runs each line left to right and the lines from
// top to bottom. Title, byline, poem and notes each make a group of their
// own lines, with a blank line's room between groups. A poem line that is
// too long for the page goes on in the next line, never with a closing mark
// or a stop at the head of a line nor an opening mark at its end.
class PoemLayout
{
public:
    enum class Direction { Vertical, Horizontal };
    enum class Part { Title, Byline, Poem, Notes };
    enum class Placement {
        Centre, // upright in the middle of its cell, as ideographs are
        UpperRight, // a stop or comma of vertical setting
        Turned, // a bracket, quote, ellipsis or dash of vertical setting
        Rotated, // Latin text in vertical setting, a quarter turn clockwise
        Combined, // one or two digits side by side upright in one cell
    };

    struct Cell
    {
        QString text; // the character as the poem has it: one grapheme, never half a surrogate pair
        QString glyph; // what is drawn: a vertical form where one exists, else the text
        QRectF box; // the cell on the page, in the device's pixels
        Placement placement = Placement::Centre;
        Part part = Part::Poem;
        int line = 0; // the column (vertical) or line (horizontal) it is set in, from 0 in reading order
        qsizetype source = 0; // where its text starts in its part's text as given (Poem's title, text...)
    };

    struct Poem
    {
        QString title;
        QString byline; // author with era
        QString text; // lines separated by line feeds
        QString notes;
    };

    // Lays the poem out in the font on a page of the given size; the page's
    // height (vertical) or width (horizontal) sets where lines wrap, and the
    // other side grows with the poem. Measures on the device when given one.
    static PoemLayout lay(
        const Poem &poem, const QFont &font, QSizeF page, Direction direction, const QPaintDevice *device = nullptr);

    const QList<Cell> &cells() const { return m_cells; }
    // The whole set poem, margins included.
    QSizeF size() const { return m_size; }
    Direction direction() const { return m_direction; }
    qreal em() const { return m_em; }
    int lineCount() const { return m_lines; }
    // The text as set, in reading order: a line feed after each line of the
    // poem (a wrapped line stays one), a blank line between groups.
    QString text() const { return m_text; }

    // The vertical presentation form of a character, or the character when
    // it has none.
    static QString verticalForm(const QString &grapheme);

private:
    QList<Cell> m_cells;
    QSizeF m_size;
    Direction m_direction = Direction::Vertical;
    qreal m_em = 0;
    int m_lines = 0;
    QString m_text;
};
