/*
 * Folds the case of both texts, splits the search text at its wildcards, collects each run's
 * occurrences, then sorts and merges them.
 */
#include "main/searchhits.h"

#include <QRegularExpression>

#include <algorithm>

namespace SearchHits {

namespace {

// LIKE's folding: only 'A' to 'Z' match their lower case.
QString folded(QString text)
{
    for (QChar &c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
}

} // namespace

QList<Range> find(const QString &shown, const QString &searchText)
{
    // Folding replaces letters one for one, so a position in the haystack is the same position in
    // shown.
    const QString haystack = folded(shown);
    QList<Range> found;
    for (const QString &run : folded(searchText).split(QRegularExpression(QStringLiteral("[%_]")), Qt::SkipEmptyParts)) {
        // Moves on by one character, so overlapping occurrences count: "aa" in "aaa" is found at 0
        // and 1, merged below into start 0, length 3.
        for (qsizetype at = haystack.indexOf(run); at >= 0; at = haystack.indexOf(run, at + 1))
            found.append({at, run.size()});
    }
    std::sort(found.begin(), found.end(), [](const Range &a, const Range &b) { return a.start < b.start; });
    QList<Range> merged;
    for (const Range &range : std::as_const(found)) {
        if (!merged.isEmpty() && range.start <= merged.last().start + merged.last().length) {
            Range &last = merged.last();
            last.length = std::max(last.start + last.length, range.start + range.length) - last.start;
        } else {
            merged.append(range);
        }
    }
    return merged;
}

} // namespace SearchHits
