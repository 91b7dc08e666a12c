#pragma once

#include "store/records.h"

#include <QColor>
#include <QList>
#include <QString>

// Where a search's text stands in a shown text, so the views can mark it
// without touching the text itself.
namespace SearchHits {

struct Range
{
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const Range &, const Range &) = default;
};

// The runs of the search text between its "%" and "_" as the search reads
// them, each wherever it occurs in shown, ASCII letters without regard to
// case as LIKE compares them. A run of wildcards alone marks nothing: what
// it stands for differs from poem to poem. Ranges are in order and never
// overlap; overlapping or touching occurrences are merged.
QList<Range> find(const QString &shown, const QString &searchText);

// The marker behind a hit.
inline const QColor kMark {255, 226, 110};

// The parts of a poem a search looks in; All is every one of them.
enum class Part { Title, Text, Author, Notes, All };

// Whether a search that looked in searched marks its hits in that part.
inline bool covers(Part searched, Part part)
{
    return searched == Part::All || searched == part;
}

// The parts of a poem a search in this mode looks in.
inline Part partOf(SearchMode mode)
{
    switch (mode) {
    case SearchMode::Text:
        return Part::Text;
    case SearchMode::Author:
        return Part::Author;
    case SearchMode::Notes:
        return Part::Notes;
    case SearchMode::Title:
        break;
    }
    return Part::Title;
}

} // namespace SearchHits
