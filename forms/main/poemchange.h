#pragma once

#include "platform/prompt.h"
#include "store/cataloguestore.h"

// Tells the user that a write to the poem of the list's current item changed
// nothing because more than one poem has its id; true when it told so.
// doing: what the write would have done, as a verb ("删除").
inline bool refusedAsNotUnique(QWidget *owner, CatalogueStore::PoemChange change, CatalogueId poemId, const QString &doing)
{
    if (!change.notUnique())
        return false;
    Prompt(owner,
        QStringLiteral("目录中有不止一首诗词的编号是 %1，无法确定是其中的哪一首，没有%2任何诗词。").arg(poemId).arg(doing),
        Platform::Icon::Critical);
    return true;
}
