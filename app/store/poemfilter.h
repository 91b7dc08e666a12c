#pragma once

#include "store/records.h"

#include <QList>
#include <QString>

#include <optional>

// What the advanced search asks of the catalogue: a text in one field or in
// all of them, narrowed by era, author, form and tune, in catalogue order or
// the best-known poems first.

// The forms a poem can take, derived from the poem as it is kept: its lines,
// the characters of each, the collection it came from and, for a 词, the
// tune its title names. The values are kept in the catalogue; never renumber.
enum class PoemForm {
    Any = 0, // in a filter: every form; of a poem: none of the others
    WuJue = 1, // 五言绝句
    QiJue = 2, // 七言绝句
    WuLv = 3, // 五言律诗
    QiLv = 4, // 七言律诗
    PaiLv = 5, // 排律
    GuTi = 6, // 古体
    Ci = 7, // 词
    Qu = 8, // 曲
};

enum class FilterField { Title, Text, Author, Notes, All };

enum class FilterOrder { Catalogue, Fame };

struct PoemFilter
{
    QString text; // empty: no condition on the text; "%" and "_" as in the search
    FilterField field = FilterField::All;
    std::optional<QString> eraKey; // the era as the catalogue holds its id (Era::key); none: any era
    QString author; // the author's exact name (every author of that name); empty: any author
    PoemForm form = PoemForm::Any;
    QString tune; // a 词's tune (词牌); empty: any tune
    FilterOrder order = FilterOrder::Catalogue;
};

// One row of the advanced search's results, as the window shows it.
struct FoundPoem
{
    CatalogueId id = 0;
    QString title;
    QString author;
    QString era;
    QString firstLine;

    bool operator==(const FoundPoem &) const = default;
};
