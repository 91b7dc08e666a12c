#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The catalogue's rows as values. The tables and columns keep their
// romanised names, which only the store spells:
//
//   niandai    年代 the eras:        id, niandai (the era's name)
//   zuozhe     作者 the authors:     id, zz (the name), niandaiid (the era's id, as text)
//   xiaozhuan  小传 the biographies: zzid (the author's id, as text), Text
//   shici      诗词 the poems:       id, zzid (the author's id, as text), Title, Text,
//                                    js (注释, the notes), fav ("1" a favourite, "0" not)
//
// Ids are integers here; the store writes them as text where a column holds
// them as text.

using CatalogueId = qint64;

struct Era
{
    CatalogueId id = 0;
    QString name;
    // The id as the catalogue holds it: the number as text, or, in a
    // hand-made catalogue, text that is no number (id is 0 then).
    QString key;
};

struct Author
{
    CatalogueId id = 0;
    QString name;
    CatalogueId eraId = 0; // 0 when the row names no era by number
};

// Every era and every author, each in the order they were added: what the
// main window's tree shows.
struct CatalogueTree
{
    QList<Era> eras;
    QList<Author> authors;
};

// One row of a poem list: what the list shows and the poem it opens.
struct PoemTitle
{
    CatalogueId id = 0;
    QString title;

    bool operator==(const PoemTitle &) const = default;
};

struct Poem
{
    CatalogueId id = 0;
    CatalogueId authorId = 0;
    QString title;
    QString text; // empty when missing
    QString notes; // empty when missing
    // Only a stored "0" is an ordinary poem; "1", anything else or nothing
    // shows as a favourite.
    bool favourite = false;
};

// A poem with the names an export heads it with.
struct NamedPoem
{
    Poem poem;
    QString author; // empty when the author is gone
    CatalogueId eraId = 0; // the author's era; 0 when none is named by number
    QString era; // empty when the era is gone
};

// Lists of these are long (every author of the corpus at start-up): moved
// as bytes, a growing list is reallocated in place instead of copied row by
// row into freshly touched memory.
Q_DECLARE_TYPEINFO(Era, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Author, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(PoemTitle, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(Poem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(NamedPoem, Q_RELOCATABLE_TYPE);

// What the search compares the text with, in the order of the search row's
// mode box.
enum class SearchMode { Title = 0, Text = 1, Author = 2, Notes = 3 };

// The level (平) or oblique (仄) tone of each character of a poem, one symbol
// per code point of its text as kept: a character's tone, kToneEither for a
// character of no known or of either tone, kToneNone where the text holds no
// character (a mark, a space, a line break).
namespace Tones {
inline constexpr char16_t kLevel = u'P';
inline constexpr char16_t kOblique = u'Z';
inline constexpr char16_t kEither = u'-';
inline constexpr char16_t kNone = u'.';
} // namespace Tones
