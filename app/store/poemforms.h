#pragma once

#include "store/poemfilter.h"
#include "store/sqlite.h"

#include <QList>
#include <QString>

#include <functional>

// What the catalogue derives from a poem and keeps beside it, in tables of
// their own that an older catalogue lacks:
//   poem_source     the collection an import took the poem from, and its genre
//   poem_fame       how well known the poem is (the importer's score)
//   poem_forms      the poem's form and, for a 词, its tune
//   poem_forms_log  poems written since their form was worked out
// Triggers on shici log every poem written, whoever writes it, in the same
// statement as the write; the program's own writes work the logged forms out
// before they commit (catchUp), so only another program's writes stay in the
// log, and a reader works those out as it reads them. The forms are current
// while the version and the schema's number recorded beside them hold.
namespace PoemForms {

// The kind of collection a poem came from; Unknown for a poem the reader
// added, or one imported before collections were recorded.
enum class Genre { Unknown = 0, Shi = 1, Ci = 2, Qu = 3 };

struct Shape
{
    PoemForm form = PoemForm::Any;
    QString tune; // a 词's tune; empty otherwise

    bool operator==(const Shape &) const = default;
};

// The characters of each line of the text. A line is one 句: the text is cut
// at 。！？；, at ，and at line breaks, so a 绝句 of two "…，…。" sentences
// has four lines. Notes in brackets (（）, (), 【】, 〔〕) are left out, and
// a character is a Han character or the □ the corpus puts for a lost one;
// a piece without any is no line.
QList<int> lineLengths(const QString &text);

// The tune a 词's title names: the title before its "·" ("调名·题"), without
// notes in brackets or a "其二" after a space.
QString tuneOf(const QString &title);

// The form of a poem:
//   4 lines of 5 characters 五言绝句, of 7 七言绝句; 8 lines of 5 or 7 五言
//   or 七言律诗; more than 8 lines, an even number, all of 5 or all of 7,
//   排律; any other poem 古体; a poem without a line none.
//   A poem of a 词 collection is a 词 with the tune of its title; one of the
//   曲 collection a 曲.
//   A poem of no known collection whose title has a "·" and whose lines are
//   not all of one length is taken for a 词, else it goes by its lines.
Shape classify(const QString &title, const QString &text, Genre genre);

// Creates the tables and triggers where they are missing.
void createTables(sqlite::Database &db);
bool hasTables(sqlite::Database &db);
// True when the forms kept describe every poem not in the log.
bool isCurrent(sqlite::Database &db);
// Records the forms as current for the schema as it is now.
void markCurrent(sqlite::Database &db);

// Works out every poem's form anew, in the caller's transaction.
void build(sqlite::Database &db);
// Writes a poem's form with a statement prepared as
// "INSERT OR REPLACE INTO poem_forms (poem, form, tune) VALUES (?, ?, ?)".
void writeShape(sqlite::Statement &statement, qint64 poem, const Shape &shape);
// For a load that wrote every poem's form as it wrote the poem (the
// importer): empties the log its writes filled and records the forms as
// current, in the caller's transaction.
void markBuilt(sqlite::Database &db);
// Works out the logged poems' forms and empties the log, in the caller's
// transaction; nothing when the forms are not current.
void catchUp(sqlite::Database &db);
// Run when a catalogue is opened: adds the tables, or builds the forms where
// they are stale. Leaves a read-only catalogue as it is.
void prepare(sqlite::Database &db);

// Runs change, which may add or rebuild tables the forms do not rest on
// (the search index's), and keeps the forms current if they were: such a
// change moves the schema's number they are sealed with.
void keepCurrentThrough(sqlite::Database &db, const std::function<void()> &change);

// The ids of the poems in the log, ascending.
QList<qint64> pending(sqlite::Database &db);

} // namespace PoemForms
