#pragma once

#include "store/records.h"

#include <QString>
#include <Qt>

// What the tree's nodes and the poem list's items carry. The keys are the
// design's: "Type" and an era's id, "Au" and an author's id, "Txt" and a
// poem's id; the id rides along as a number so nobody parses it back.
namespace ItemDataRole {
enum : int {
    Key = Qt::UserRole + 1, // the item's key, text
    Id, // the era's, author's or poem's id, a CatalogueId
};
} // namespace ItemDataRole

namespace ItemKey {

inline const QString EraPrefix = QStringLiteral("Type");
inline const QString AuthorPrefix = QStringLiteral("Au");
inline const QString PoemPrefix = QStringLiteral("Txt");

inline QString era(CatalogueId id)
{
    return EraPrefix + QString::number(id);
}
inline QString author(CatalogueId id)
{
    return AuthorPrefix + QString::number(id);
}
inline QString poem(CatalogueId id)
{
    return PoemPrefix + QString::number(id);
}

} // namespace ItemKey
