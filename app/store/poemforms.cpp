/*
 * Sorts poems into forms by counting the characters of their lines, and keeps the answers in
 * poem_forms in step with shici. build() works out the whole table and seals it with two recorded
 * values, the rules' version and SQLite's schema number; isCurrent() accepts the table only while
 * both match and the three triggers stand. From then on the triggers log changed row ids and
 * catchUp() works out just those. Both paths go through shapeOf() and writeShape(), so a poem gets
 * the same form either way. The tables must exist before build() runs, so prepare() creates them
 * first.
 */
#include "store/poemforms.h"

#include "store/addedtables.h"
#include "store/catalogue.h"

#include <QRegularExpression>
#include <QStringView>

#include <algorithm>

namespace PoemForms {

namespace {

const QString kVersionName = QStringLiteral("poem_forms");
const QString kSchemaName = QStringLiteral("poem_forms_schema");
// Changes whenever classify() would answer otherwise, so that every
// catalogue works its forms out again.
const QString kVersion = QStringLiteral("1");

// These names must match the ones in createTables(): isCurrent() counts them on shici, and a name
// that differed would keep it false.
const QStringList kTriggers {
    QStringLiteral("poem_forms_insert"), QStringLiteral("poem_forms_update"), QStringLiteral("poem_forms_delete")};

bool opens(char32_t c)
{
    return c == U'（' || c == U'(' || c == U'【' || c == U'〔' || c == U'[';
}

bool closes(char32_t c)
{
    return c == U'）' || c == U')' || c == U'】' || c == U'〕' || c == U']';
}

// The mark 、 and the colon are not among these, so the words on both sides of them count as one
// line.
bool endsLine(char32_t c)
{
    return c == U'，' || c == U'。' || c == U'！' || c == U'？' || c == U'；' || c == U',' || c == U'!' || c == U'?' || c == U';'
        || c == U'\n' || c == U'\r';
}

bool tuneSeparator(char32_t c)
{
    return c == U'·' || c == U'・' || c == U'‧' || c == U'•';
}

// □ is not of the Han script and needs its own test; without it a line of five with one lost
// character would count four and spoil the poem's form.
bool isCharacter(char32_t c)
{
    return c == U'□' || QChar::script(c) == QChar::Script_Han;
}

// The text without what stands in brackets; an unclosed bracket runs to the end.
QString withoutNotes(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    // One depth serves all kinds of bracket, so they need not pair up by kind: "（a[b）c]d" leaves
    // only "d".
    int depth = 0;
    for (const char32_t c : text.toUcs4()) {
        if (opens(c)) {
            ++depth;
        } else if (closes(c)) {
            // A closing bracket without an opening one is dropped and the depth stays at 0; at -1
            // all the text after it would be lost.
            depth = std::max(depth - 1, 0);
        } else if (depth == 0) {
            plain += QString::fromUcs4(&c, 1);
        }
    }
    return plain;
}

// SQLite moves this number with each schema change, whichever connection makes it, so a table or
// trigger dropped and made again elsewhere shows as a difference. -1 stands for no answer.
qint64 schemaVersion(sqlite::Database &db)
{
    auto statement = db.prepare(QStringLiteral("PRAGMA schema_version"));
    return statement.step() ? statement.integer(0) : -1;
}

Shape byLines(const QList<int> &lines)
{
    const qsizetype n = lines.size();
    // Without this a poem with no lines would fall through to GuTi.
    if (n == 0)
        return {};
    const bool allFive = std::all_of(lines.begin(), lines.end(), [](int chars) { return chars == 5; });
    const bool allSeven = std::all_of(lines.begin(), lines.end(), [](int chars) { return chars == 7; });
    if (n == 4 && (allFive || allSeven))
        return {allFive ? PoemForm::WuJue : PoemForm::QiJue, {}};
    if (n == 8 && (allFive || allSeven))
        return {allFive ? PoemForm::WuLv : PoemForm::QiLv, {}};
    if (n > 8 && n % 2 == 0 && (allFive || allSeven))
        return {PoemForm::PaiLv, {}};
    return {PoemForm::GuTi, {}};
}

// The rows of the poems to work out: rowid, title, text, genre.
QString poemsSql(const QString &condition)
{
    // The LEFT JOIN keeps poems that have no poem_source row; their genre comes out null, which
    // shapeOf() reads as 0, Genre::Unknown. shapeOf() takes the columns by position, so their
    // order is fixed.
    return QStringLiteral("SELECT s.rowid, s.Title, s.Text, src.genre FROM shici s"
                          " LEFT JOIN poem_source src ON src.poem = s.rowid ")
        + condition;
}

Shape shapeOf(const sqlite::Statement &row)
{
    return classify(row.text(1), row.text(2), Genre(row.isNull(3) ? 0 : row.integer(3)));
}

} // namespace

QList<int> lineLengths(const QString &text)
{
    QList<int> lines;
    int chars = 0;
    // Adds a line only when characters were counted, so "。" followed by a line break ends one line
    // and not two.
    const auto endLine = [&] {
        if (chars > 0)
            lines.append(chars);
        chars = 0;
    };
    // Going by code points counts a Han character outside the BMP once, not as two surrogates.
    for (const char32_t c : withoutNotes(text).toUcs4()) {
        if (endsLine(c))
            endLine();
        else if (isCharacter(c))
            ++chars;
    }
    // The last line may have no mark after it: "床前明月光，疑是地上霜" gives 5, 5 only through this call.
    endLine();
    return lines;
}

QString tuneOf(const QString &title)
{
    const QString plain = withoutNotes(title).trimmed();
    const auto separator = std::find_if(plain.begin(), plain.end(), [](QChar c) { return tuneSeparator(c.unicode()); });
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // "调名·题" and "六首 调名·题": the word before the separator;
    // "调名 其二": the first word.
    if (separator != plain.end()) {
        // A title that starts with the separator has no word before it and gives an empty tune.
        const QStringList words = plain.first(separator - plain.begin()).split(space, Qt::SkipEmptyParts);
        return words.isEmpty() ? QString() : words.constLast();
    }
    // value(0) gives an empty string for an empty list, as when the whole title stood in brackets.
    return plain.split(space, Qt::SkipEmptyParts).value(0);
}

Shape classify(const QString &title, const QString &text, Genre genre)
{
    switch (genre) {
    case Genre::Ci:
        return {PoemForm::Ci, tuneOf(title)};
    case Genre::Qu:
        return {PoemForm::Qu, {}};
    case Genre::Shi:
        return byLines(lineLengths(text));
    case Genre::Unknown:
        break;
    }
    const QList<int> lines = lineLengths(text);
    const bool named = std::any_of(title.begin(), title.end(), [](QChar c) { return tuneSeparator(c.unicode()); });
    // With no lines all_of() never calls the lambda, so constFirst() is not reached on an empty
    // list.
    const bool even = std::all_of(lines.begin(), lines.end(), [&](int chars) { return chars == lines.constFirst(); });
    // With a "·" in the title, lines of 6, 6, 5, 6 make a Ci, while 5, 5, 5, 5 go on to byLines()
    // and make a WuJue.
    if (named && !lines.isEmpty() && !even)
        return {PoemForm::Ci, tuneOf(title)};
    return byLines(lines);
}

void createTables(sqlite::Database &db)
{
    // The update trigger logs both row ids: when a poem moves from 5 to 9, catchUp() finds no poem
    // 5 and drops its form, then works out 9. The log's primary key holds a poem written many
    // times to one entry.
    db.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS poem_source (poem INTEGER PRIMARY KEY, collection TEXT, genre INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE IF NOT EXISTS poem_fame (poem INTEGER PRIMARY KEY, fame REAL NOT NULL);"
        "CREATE INDEX IF NOT EXISTS poem_fame_fame ON poem_fame (fame);"
        "CREATE TABLE IF NOT EXISTS poem_forms (poem INTEGER PRIMARY KEY, form INTEGER NOT NULL, tune TEXT NOT NULL DEFAULT '');"
        "CREATE INDEX IF NOT EXISTS poem_forms_form ON poem_forms (form, tune);"
        "CREATE TABLE IF NOT EXISTS poem_forms_log (poem INTEGER PRIMARY KEY);"
        // Any change of a poem's row id, title or text, by anyone.
        "CREATE TRIGGER IF NOT EXISTS poem_forms_insert AFTER INSERT ON shici BEGIN"
        " INSERT OR IGNORE INTO poem_forms_log (poem) VALUES (NEW.rowid); END;"
        "CREATE TRIGGER IF NOT EXISTS poem_forms_update AFTER UPDATE OF id, Title, Text ON shici BEGIN"
        " INSERT OR IGNORE INTO poem_forms_log (poem) VALUES (OLD.rowid);"
        " INSERT OR IGNORE INTO poem_forms_log (poem) VALUES (NEW.rowid); END;"
        "CREATE TRIGGER IF NOT EXISTS poem_forms_delete AFTER DELETE ON shici BEGIN"
        " INSERT OR IGNORE INTO poem_forms_log (poem) VALUES (OLD.rowid); END;"));
}

bool hasTables(sqlite::Database &db)
{
    return db.hasTables({QStringLiteral("poem_source"), QStringLiteral("poem_fame"), QStringLiteral("poem_forms"),
        QStringLiteral("poem_forms_log")});
}

bool isCurrent(sqlite::Database &db)
{
    if (!hasTables(db) || Catalogue::info(db, kVersionName) != kVersion
        || Catalogue::info(db, kSchemaName) != QString::number(schemaVersion(db)))
        return false;
    // markCurrent() seals the schema without looking at the triggers, so their presence is tested
    // here; with one gone, writes would pass unlogged and their forms go stale unseen.
    auto triggers = db.prepare(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'trigger'"
                                              " AND tbl_name = 'shici' AND name IN (?, ?, ?)"));
    for (int i = 0; i < kTriggers.size(); ++i)
        triggers.bind(i + 1, kTriggers.at(i));
    return triggers.step() && triggers.integer(0) == kTriggers.size();
}

// Call it after the last schema change, since isCurrent() compares the number read here with the
// one it finds later.
void markCurrent(sqlite::Database &db)
{
    Catalogue::setInfo(db, kVersionName, kVersion);
    Catalogue::setInfo(db, kSchemaName, QString::number(schemaVersion(db)));
}

void build(sqlite::Database &db)
{
    sqlite::WriteBlock block(db);
    // The log can go as well, because each poem is about to be worked out from its present text.
    db.execute(QStringLiteral("DELETE FROM poem_forms; DELETE FROM poem_forms_log;"));
    auto poems = db.prepare(poemsSql(QStringLiteral("ORDER BY s.rowid")));
    auto write = db.prepare(QStringLiteral("INSERT OR REPLACE INTO poem_forms (poem, form, tune) VALUES (?, ?, ?)"));
    // The cursor reads shici and poem_source while the writes go to poem_forms, so they do not
    // disturb it.
    while (poems.step())
        writeShape(write, poems.integer(0), shapeOf(poems));
    markCurrent(db);
    block.commit();
}

void writeShape(sqlite::Statement &statement, qint64 poem, const Shape &shape)
{
    // Resetting first lets one prepared statement serve many poems: SQLite refuses to bind a
    // statement that was stepped and not reset.
    statement.reset();
    statement.bind(1, poem);
    statement.bind(2, qint64(shape.form));
    statement.bind(3, shape.tune);
    statement.step();
}

void markBuilt(sqlite::Database &db)
{
    db.execute(QStringLiteral("DELETE FROM poem_forms_log"));
    markCurrent(db);
}

QList<qint64> pending(sqlite::Database &db)
{
    QList<qint64> rows;
    auto log = db.prepare(QStringLiteral("SELECT poem FROM poem_forms_log ORDER BY poem"));
    while (log.step())
        rows.append(log.integer(0));
    return rows;
}

void catchUp(sqlite::Database &db)
{
    // When the forms are stale the log is left alone, since only build() can put them right.
    if (db.isReadOnly() || !isCurrent(db))
        return;
    // The ids are gathered before the loop, which deletes from the log they come from.
    const QList<qint64> rows = pending(db);
    if (rows.isEmpty())
        return;
    auto poem = db.prepare(poemsSql(QStringLiteral("WHERE s.rowid = ?")));
    auto write = db.prepare(QStringLiteral("INSERT OR REPLACE INTO poem_forms (poem, form, tune) VALUES (?, ?, ?)"));
    auto drop = db.prepare(QStringLiteral("DELETE FROM poem_forms WHERE poem = ?"));
    auto done = db.prepare(QStringLiteral("DELETE FROM poem_forms_log WHERE poem = ?"));
    for (const qint64 row : rows) {
        poem.reset();
        poem.bind(1, row);
        // No row means that the poem was deleted or its id changed, so its old form goes instead.
        if (poem.step()) {
            writeShape(write, row, shapeOf(poem));
        } else {
            drop.reset();
            drop.bind(1, row);
            drop.step();
        }
        done.reset();
        done.bind(1, row);
        done.step();
    }
    poem.reset();
}

void keepCurrentThrough(sqlite::Database &db, const std::function<void()> &change)
{
    // This has to be asked before change() runs: afterwards the schema number may have moved, and
    // forms that were stale already could not be told from forms that only lost their seal. Stale
    // forms stay stale.
    const bool current = !db.isReadOnly() && isCurrent(db);
    change();
    // Asking again saves a write when the change left the schema number alone.
    if (current && !isCurrent(db))
        markCurrent(db);
}

void prepare(sqlite::Database &db)
{
    AddedTables::prepare(
        db, [&db] { return isCurrent(db); },
        [&db] {
            // build() empties tables that an older catalogue may lack, and its seal must take in
            // the schema number left by creating them, so this goes first.
            createTables(db);
            build(db);
        });
}

} // namespace PoemForms
