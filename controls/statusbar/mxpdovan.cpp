#include "statusbar/mxpdovan.h"

#include "common/pixeldrawing.h"
#include "platform/systemcolors.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace mXPDovan {

namespace {

// The desktop's ellipsis is three full stops, not the single character.
const QString kEllipsis = QStringLiteral("...");

QString withoutTrailingSpace(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

int shift(int channel, int offset)
{
    return std::clamp(channel + offset, 0, 255);
}

} // namespace

QColor OffsetColor(std::uint32_t oleColor, int offset)
{
    const QColor base = SystemColors::resolve(oleColor);
    return QColor(shift(base.red(), offset), shift(base.green(), offset), shift(base.blue(), offset));
}

void HorizontalLine(QPainter &painter, int x1, int x2, int y, int penWidth, const QColor &color)
{
    const int rows = std::max(penWidth, 1);
    PixelDrawing::Rectangle(painter, x1, y - rows + 1, x2, y + 1, color, true);
}

void VerticalLine(QPainter &painter, int x, int y1, int y2, const QColor &color)
{
    // Only downwards: a panel too low for its separators draws none.
    if (y2 > y1)
        PixelDrawing::Line(painter, x, y1, x, y2, color);
}

void Dot(QPainter &painter, int x, int y, const QColor &color)
{
    PixelDrawing::Rectangle(painter, x - 1, y - 1, x + 1, y + 1, color, true);
}

QString WordEllipsis(const QFontMetrics &metrics, const QString &line, int width)
{
    if (metrics.horizontalAdvance(line) <= width)
        return line;

    const auto fits = [&](const QString &head) { return metrics.horizontalAdvance(head + kEllipsis) <= width; };

    // Line-break opportunities are word boundaries; in Chinese text they fall
    // between characters.
    QTextBoundaryFinder words(QTextBoundaryFinder::Line, line);
    words.toEnd();
    for (qsizetype at = words.toPreviousBoundary(); at > 0; at = words.toPreviousBoundary()) {
        const QString head = withoutTrailingSpace(line.left(at));
        if (!head.isEmpty() && fits(head))
            return head + kEllipsis;
    }

    // Not even the first word fits: cut it between characters.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line);
    characters.toEnd();
    for (qsizetype at = characters.toPreviousBoundary(); at > 0; at = characters.toPreviousBoundary()) {
        if (fits(line.left(at)))
            return line.left(at) + kEllipsis;
    }
    return kEllipsis;
}

} // namespace mXPDovan
