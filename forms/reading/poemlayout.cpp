#include "reading/poemlayout.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <cmath>

namespace {

// Between lines, from one line's start to the next, in em: a calm page with
// room for the eye, as books of poetry are set.
constexpr qreal kLinePitch = 1.8;
// The room around the set text, in em.
constexpr qreal kMargin = 1.5;
// Where a group or a stanza ends, this many more lines' room; the byline
// follows its title closely.
constexpr qreal kGroupGap = 1.0;
constexpr qreal kStanzaGap = 0.5;
// The byline starts lower (further right) than the title, as a book sets it.
constexpr qreal kBylineIndent = 2.0;

// Marks that may not begin a line and marks that may not end one.
constexpr char16_t kNoHead[] = u"。，、：；！？）」』》〕】〉〗”’．,.;:!?)]}…—～%";
constexpr char16_t kNoTail[] = u"（「『《〔【〈〖“‘([{";
// The stops and commas that sit in the upper right of their cell in vertical setting.
constexpr char16_t kCornerMarks[] = u"。，、：；！？．";

// Characters of vertical setting and their presentation forms.
struct VerticalForm
{
    char16_t from;
    char16_t to;
};
constexpr VerticalForm kVerticalForms[] = {
    {u'，', u'\uFE10'},
    {u'、', u'\uFE11'},
    {u'。', u'\uFE12'},
    {u'：', u'\uFE13'},
    {u'；', u'\uFE14'},
    {u'！', u'\uFE15'},
    {u'？', u'\uFE16'},
    {u'〖', u'\uFE17'},
    {u'〗', u'\uFE18'},
    {u'…', u'\uFE19'},
    {u'‥', u'\uFE30'},
    {u'—', u'\uFE31'},
    {u'–', u'\uFE32'},
    {u'（', u'\uFE35'},
    {u'）', u'\uFE36'},
    {u'｛', u'\uFE37'},
    {u'｝', u'\uFE38'},
    {u'〔', u'\uFE39'},
    {u'〕', u'\uFE3A'},
    {u'【', u'\uFE3B'},
    {u'】', u'\uFE3C'},
    {u'《', u'\uFE3D'},
    {u'》', u'\uFE3E'},
    {u'〈', u'\uFE3F'},
    {u'〉', u'\uFE40'},
    {u'「', u'\uFE41'},
    {u'」', u'\uFE42'},
    {u'『', u'\uFE43'},
    {u'』', u'\uFE44'},
    {u'［', u'\uFE47'},
    {u'］', u'\uFE48'},
};

bool isOneOf(const QString &grapheme, const char16_t *set)
{
    return grapheme.size() == 1 && QStringView(set).contains(grapheme.at(0));
}

char32_t firstCodePoint(const QString &grapheme)
{
    if (grapheme.size() >= 2 && grapheme.at(0).isHighSurrogate() && grapheme.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(grapheme.at(0), grapheme.at(1));
    return grapheme.isEmpty() ? 0 : grapheme.at(0).unicode();
}

bool isAsciiDigit(const QString &grapheme)
{
    return grapheme.size() == 1 && grapheme.at(0) >= u'0' && grapheme.at(0) <= u'9';
}

// A character of the Latin, Greek or Cyrillic kind that Chinese text sets at
// its own narrow width: turned in vertical setting. The full-width forms and
// the dashes, ellipses and quotes of Chinese text keep a whole cell.
bool isNarrow(const QString &grapheme)
{
    const char32_t c = firstCodePoint(grapheme);
    if (c >= 0x2000 && c <= 0x206F)
        return false;
    return c < 0x1100 || (c >= 0xFF61 && c <= 0xFFDC);
}

bool isQuote(const QString &grapheme)
{
    return isOneOf(grapheme, u"“”‘’");
}

struct Token
{
    QString text;
    qsizetype at = 0; // where it starts in its line
    qreal advance = 1; // along the line, in em
    PoemLayout::Placement placement = PoemLayout::Placement::Centre;
    bool narrow = false;
};

QStringList graphemes(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        if (end > start)
            result << text.mid(start, end - start);
        start = end;
    }
    return result;
}

QList<Token> tokens(const QString &line, PoemLayout::Direction direction, const QFontMetricsF &metrics, qreal em)
{
    const bool vertical = direction == PoemLayout::Direction::Vertical;
    const QStringList chars = graphemes(line);
    QList<Token> result;
    result.reserve(chars.size());
    qsizetype at = 0;
    for (qsizetype i = 0; i < chars.size(); at += chars.at(i).size(), ++i) {
        const QString &g = chars.at(i);
        Token token {g, at};
        // One or two digits standing alone sit upright side by side in one
        // cell; longer numbers turn with the Latin text.
        if (vertical && isAsciiDigit(g)) {
            qsizetype end = i;
            while (end < chars.size() && isAsciiDigit(chars.at(end)))
                ++end;
            const bool alone = (i == 0 || !isNarrow(chars.at(i - 1))) && (end == chars.size() || !isNarrow(chars.at(end)));
            if (alone && end - i <= 2) {
                token.text = chars.mid(i, end - i).join(QString());
                token.placement = PoemLayout::Placement::Combined;
                result << token;
                for (; i < end - 1; ++i)
                    at += chars.at(i).size();
                continue;
            }
        }
        if (isNarrow(g)) {
            token.narrow = true;
            token.advance = std::max(0.25, metrics.horizontalAdvance(g) / em);
            if (vertical)
                token.placement = PoemLayout::Placement::Rotated;
        } else if (vertical && isOneOf(g, kCornerMarks)) {
            token.placement = PoemLayout::Placement::UpperRight;
        } else if (vertical && (PoemLayout::verticalForm(g) != g || isQuote(g))) {
            token.placement = PoemLayout::Placement::Turned;
        }
        result << token;
    }
    return result;
}

bool mayBreakBefore(const QList<Token> &line, qsizetype at)
{
    const Token &before = line.at(at - 1);
    const Token &after = line.at(at);
    if (isOneOf(after.text, kNoHead) || isOneOf(before.text, kNoTail))
        return false;
    // An ellipsis or a dash is two marks that stay together.
    if (before.text == after.text && isOneOf(after.text, u"…—"))
        return false;
    // Nor is a word of Latin letters broken.
    return !(before.narrow && after.narrow && before.text.at(0).isLetterOrNumber() && after.text.at(0).isLetterOrNumber());
}

// Where each piece of a line starts: as many tokens as fit, then back to
// the nearest place where the line may break. A line without such a place
// breaks where it is full.
QList<qsizetype> breaks(const QList<Token> &line, qreal room)
{
    QList<qsizetype> starts;
    for (qsizetype start = 0; start < line.size();) {
        starts << start;
        qreal used = 0;
        qsizetype end = start;
        while (end < line.size() && used + line.at(end).advance <= room + 1e-6)
            used += line.at(end++).advance;
        if (end == start)
            end = start + 1;
        if (end < line.size()) {
            qsizetype at = end;
            while (at > start + 1 && !mayBreakBefore(line, at))
                --at;
            if (mayBreakBefore(line, at))
                end = at;
        }
        start = end;
    }
    return starts;
}

} // namespace

QString PoemLayout::verticalForm(const QString &grapheme)
{
    if (grapheme.size() == 1) {
        for (const VerticalForm &form : kVerticalForms) {
            if (grapheme.at(0) == QChar(form.from))
                return QString(QChar(form.to));
        }
    }
    return grapheme;
}

PoemLayout PoemLayout::lay(const Poem &poem, const QFont &font, QSizeF page, Direction direction, const QPaintDevice *device)
{
    PoemLayout layout;
    layout.m_direction = direction;
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    qreal em = metrics.horizontalAdvance(QChar(u'国'));
    if (em <= 0)
        em = metrics.height();
    layout.m_em = em;
    const bool vertical = direction == Direction::Vertical;

    const qreal margin = kMargin * em;
    const qreal along = vertical ? page.height() : page.width();
    const qreal room = std::max<qreal>(1, std::floor((along - 2 * margin) / em));

    // First the lines, each at its place across the page counted in lines;
    // then, once their number is known, the cells.
    struct SetLine
    {
        QList<Token> tokens;
        qreal slot = 0;
        qreal indent = 0;
        Part part = Part::Poem;
        qsizetype at = 0; // where the line starts in its part's text
    };
    QList<SetLine> set;
    qreal slot = 0;
    bool anyGroup = false;
    QStringList textParts;
    const auto addGroup = [&](const QString &text, Part part, qreal gapBefore, qreal indent) {
        // Each line trimmed, with where it starts in the text.
        QStringList lines;
        QList<qsizetype> textStarts;
        for (qsizetype start = 0; start <= text.size();) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), start);
            if (end < 0)
                end = text.size();
            QStringView line = QStringView(text).sliced(start, end - start);
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const QStringView trimmed = line.trimmed();
            lines << trimmed.toString();
            textStarts << start + (trimmed.isEmpty() ? 0 : trimmed.data() - line.data());
            start = end + 1;
        }
        while (!lines.isEmpty() && lines.constFirst().isEmpty()) {
            lines.removeFirst();
            textStarts.removeFirst();
        }
        while (!lines.isEmpty() && lines.constLast().isEmpty()) {
            lines.removeLast();
            textStarts.removeLast();
        }
        if (lines.isEmpty())
            return;
        if (anyGroup)
            slot += 1 + gapBefore;
        anyGroup = true;
        bool first = true;
        QStringList shown;
        for (qsizetype l = 0; l < lines.size(); ++l) {
            const QString &line = lines.at(l);
            if (line.isEmpty()) {
                // A stanza's end: collapsed to one gap however many blank lines.
                if (!shown.isEmpty() && !shown.constLast().isEmpty()) {
                    slot += kStanzaGap;
                    shown << QString();
                }
                continue;
            }
            const QList<Token> lineTokens = tokens(line, direction, metrics, em);
            const qreal lineIndent = std::min(indent, std::max<qreal>(0, room - 1));
            const QList<qsizetype> starts = breaks(lineTokens, room - lineIndent);
            for (qsizetype i = 0; i < starts.size(); ++i) {
                if (!first)
                    slot += 1;
                first = false;
                const qsizetype end = i + 1 < starts.size() ? starts.at(i + 1) : lineTokens.size();
                set.append({lineTokens.mid(starts.at(i), end - starts.at(i)), slot, lineIndent, part, textStarts.at(l)});
            }
            shown << line;
        }
        textParts << shown.join(QLatin1Char('\n'));
    };
    addGroup(poem.title, Part::Title, 0, 0);
    addGroup(poem.byline, Part::Byline, 0, kBylineIndent);
    addGroup(poem.text, Part::Poem, kGroupGap, 0);
    addGroup(poem.notes, Part::Notes, kGroupGap, 0);
    layout.m_text = textParts.join(QStringLiteral("\n\n"));
    layout.m_lines = int(set.size());

    const qreal pitch = kLinePitch * em;
    const qreal across = set.isEmpty() ? 2 * margin : 2 * margin + em + slot * pitch;
    layout.m_size
        = vertical ? QSizeF(across, std::max(along, 2 * margin + em)) : QSizeF(std::max(along, 2 * margin + em), across);

    for (qsizetype n = 0; n < set.size(); ++n) {
        const SetLine &line = set.at(n);
        qreal at = margin + line.indent * em;
        const qreal lineAt = vertical ? across - margin - em - line.slot * pitch : margin + line.slot * pitch;
        for (const Token &token : line.tokens) {
            Cell cell;
            cell.text = token.text;
            cell.placement = token.placement;
            cell.part = line.part;
            cell.line = int(n);
            cell.source = line.at + token.at;
            cell.glyph = vertical && token.placement != Placement::Combined ? verticalForm(token.text) : token.text;
            // A face without the vertical form has the mark turned or moved instead.
            if (cell.glyph != cell.text && !metrics.inFontUcs4(cell.glyph.at(0).unicode()))
                cell.glyph = cell.text;
            const qreal length = token.advance * em;
            cell.box = vertical ? QRectF(lineAt, at, em, length) : QRectF(at, lineAt, length, em);
            at += length;
            layout.m_cells << cell;
        }
    }
    return layout;
}
