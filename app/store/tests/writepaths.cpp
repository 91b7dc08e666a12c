/*
 * Builds a small catalogue with known contents, runs the store's writes against it, and supplies
 * the checks that tell whether a write left it right. build() makes the file and hands back ids
 * that all() binds into named writes, while runStep() picks one write at random from a seed. The
 * writes act on the global CatalogueConnection, which must be open by then and which
 * closeCatalogue() drops. Row dumps taken before and after a write are compared as plain strings;
 * probes() turns their differences into searches, and searchMismatches() runs each by index and by
 * LIKE.
 */
#include "writepaths.h"

#include "store/backups.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/cataloguewriter.h"
#include "store/databaseerror.h"
#include "store/deletehistory.h"
#include "store/searchindex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <sqlite3.h>

namespace WritePaths {

namespace {

// runStep() leaves this author out by name, so the many poems that only fill the log are never
// picked.
const QString kFillerName = QStringLiteral("无名氏");
// The length of the index's log at which the next logged write folds it in.
constexpr int kLogLimit = 500;

// Every character here fits in one QChar, so a single index picks a whole character.
const QString kPool = QStringLiteral("床前明月光疑是地上霜举头望低思故乡君不见黄河之水天上来奔流到海复回"
                                     "国破山河在城春草木深感时花溅泪恨别鸟惊心明月几时有把酒问青天");

// A text of length characters, from the pool, with a line break every five.
QString poemText(QRandomGenerator &random, int length)
{
    // Room for the line breaks too: length 20 gives four breaks of two characters, so 20 + 20 / 5
    // * 2 = 28. A length that is a multiple of five ends in a break.
    QString text;
    text.reserve(length + length / 5 * 2);
    for (int i = 0; i < length; ++i) {
        text += kPool.at(int(random.bounded(quint32(kPool.size()))));
        if (i % 5 == 4)
            text += QStringLiteral("\r\n");
    }
    return text;
}

CatalogueId id(const QString &text)
{
    return CatalogueStore::idFromText(text);
}

// The poems of the authors other than the filler, in id order.
QList<CatalogueId> realPoems(const QList<Author> &authors)
{
    // Picks are made by position, so a fixed order lets the same random number choose the same
    // poem whatever order the store lists them in.
    QList<CatalogueId> poems;
    for (const Author &author : authors)
        poems += CatalogueStore::authorPoemIds(author.id);
    std::sort(poems.begin(), poems.end());
    return poems;
}

// Deletes through the store as the commands make them, so that the
// catalogue keeps as many as it keeps at most, the last one an author
// (王维) with a favourite among their poems: a delete then also drops the
// oldest kept, and an undo brings back an author.
void keepDeletes(std::unique_ptr<sqlite::Database> &db, Base &base)
{
    // Lends db to the global connection for the deletes and takes it back at the end; in between
    // db is null. The block before that commits the new rows first, so the deletes find them in
    // place.
    QRandomGenerator random(15);
    CatalogueId wangwei = 0;
    QList<CatalogueId> gone;
    {
        sqlite::Transaction transaction(*db);
        CatalogueWriter writer(*db);
        const QString author = writer.addAuthor(QStringLiteral("王维"), QString::number(base.tang));
        wangwei = id(author);
        base.xiangsi = id(writer.addPoem(author, QStringLiteral("相思"), poemText(random, 20), QStringLiteral("五言绝句")));
        writer.addPoem(author, QStringLiteral("山居秋暝"), poemText(random, 900), QStringLiteral("五言律诗"));
        const QString other = writer.addAuthor(QStringLiteral("佚名"), QString::number(base.tang));
        // Starts at 1 to leave one place for the author's delete: were kKept 5, i would run from 1
        // to 4 and the author would make the fifth.
        for (int i = 1; i < DeleteHistory::kKept; ++i)
            gone << id(writer.addPoem(other, QStringLiteral("失题") + QString::number(i), poemText(random, 40), QString()));
        transaction.commit();
    }
    db->execute(QStringLiteral("UPDATE shici SET fav = '1' WHERE id = %1").arg(base.xiangsi));
    CatalogueConnection = std::move(db);
    for (const CatalogueId poem : std::as_const(gone))
        CatalogueStore::deletePoem(poem);
    // Must come after the poems' deletes, since the "undo delete author" write in all() expects
    // the newest kept delete to be this one.
    CatalogueStore::deleteAuthor(wangwei);
    // Emptied before the connection leaves the global, so that no recordset opened by these
    // deletes stays behind in the globals.
    SharedRecordset.reset();
    PoemRecordset.reset();
    BiographyRecordset.reset();
    db = std::move(CatalogueConnection);
}

QString restoreSource()
{
    // The qualified name is needed: inside the unnamed namespace a plain call would find only this
    // overload without a parameter.
    return WritePaths::restoreSource(CatalogueConnection->path());
}

// Restores restoreSource(), raising what the restore reports as failed.
void restoreFromSource()
{
    using CatalogueStore::RestoredBackup;
    const RestoredBackup restored = CatalogueStore::restoreBackup(restoreSource());
    // NotSaved carries an SQLite result code, which gives the message. Any other outcome but Done
    // is raised with its reason, so a refused restore cannot pass for a finished write.
    if (restored.outcome == RestoredBackup::NotSaved)
        throw DatabaseError(restored.number, QString::fromUtf8(sqlite3_errstr(restored.number)));
    if (restored.outcome != RestoredBackup::Done)
        throw DatabaseError(1, QStringLiteral("refused: ") + restored.reason);
}

} // namespace

QString restoreSource(const QString &catalogue)
{
    // Sits beside the catalogue: "a.db" gives "a.db.source".
    return catalogue + QStringLiteral(".source");
}

Base build(const QString &path, Log log)
{
    // The fixed seed gives the same texts on each run, as long as the calls that draw from it keep
    // their order. The index is built only after the poems, favourites and kept deletes are in
    // place, and the connection closes with db on return, so a caller opens the file itself.
    QRandomGenerator random(14);
    Base base;
    auto db = Catalogue::create(path);
    {
        sqlite::Transaction transaction(*db);
        CatalogueWriter writer(*db);
        base.tang = id(writer.addEra(QStringLiteral("唐")));
        base.song = id(writer.addEra(QStringLiteral("宋")));
        const QString libai = writer.addAuthor(QStringLiteral("李白"), QString::number(base.tang));
        writer.addBiography(libai, QStringLiteral("字太白，号青莲居士"));
        const QString dufu = writer.addAuthor(QStringLiteral("杜甫"), QString::number(base.tang));
        const QString sushi = writer.addAuthor(QStringLiteral("苏轼"), QString::number(base.song));
        writer.addBiography(sushi, QStringLiteral("字子瞻，号东坡居士"));
        base.libai = id(libai);
        base.dufu = id(dufu);
        base.sushi = id(sushi);
        // The notes are the title plus one character, as in 静夜思注, so a search in the notes has
        // something known to find.
        const auto poem = [&](const QString &author, const QString &title, int length) {
            return id(writer.addPoem(author, title, poemText(random, length), title + QStringLiteral("注")));
        };
        base.jingyesi = poem(libai, QStringLiteral("静夜思"), 20);
        base.jiangjinjiu = poem(libai, QStringLiteral("将进酒"), 1500);
        base.shudaonan = poem(libai, QStringLiteral("蜀道难"), 2500);
        base.chunwang = poem(dufu, QStringLiteral("春望"), 40);
        base.shuidiao = poem(sushi, QStringLiteral("水调歌头"), 600);
        transaction.commit();
    }
    // One favourite for the "delete poem" write to remove and one for "unmark favourite" to clear;
    // 静夜思 stays unmarked for "mark favourite".
    for (const CatalogueId favourite : {base.jiangjinjiu, base.shuidiao})
        db->execute(QStringLiteral("UPDATE shici SET fav = '1' WHERE id = %1").arg(favourite));
    keepDeletes(db, base);
    SearchIndex::build(*db);
    if (log == Log::Short)
        return base;
    // Past this point the log is filled up to kLogLimit, so the next logged write has to fold it
    // in. The count is read again after each poem, on the same connection, and so sees rows not
    // yet committed. The loop ends only because adding a poem logs rows.
    sqlite::Transaction transaction(*db);
    CatalogueWriter writer(*db);
    const QString filler = writer.addAuthor(kFillerName, QString::number(base.tang));
    // Alike, so that folding them in rewrites few of the index's lists.
    while (loggedRows(*db) < kLogLimit)
        writer.addPoem(filler, QStringLiteral("补遗"), QStringLiteral("一二三"), QString());
    transaction.commit();
    return base;
}

qint64 loggedRows(sqlite::Database &db)
{
    auto count = db.prepare(QStringLiteral("SELECT count(*) FROM search_log WHERE gone = 0"));
    // A count without grouping gives one row even for an empty table, so the result of step()
    // needs no check.
    count.step();
    return count.integer(0);
}

// The lambdas hold their own copy of base, so the list may outlive the argument. They look up
// CatalogueConnection only when run. The long texts come from repeating the pool: 63 characters
// times 30 is 1890 for the added poem.
QList<Path> all(const Base &base)
{
    using namespace CatalogueStore;
    return {
        {QStringLiteral("add poem"),
            [base] { addPoem(base.libai, QStringLiteral("月下独酌"), QString(kPool).repeated(30), QStringLiteral("五言古诗")); }},
        {QStringLiteral("edit poem"),
            [base] {
                updatePoem(base.shudaonan, QStringLiteral("蜀道难（改）"), QString(kPool).repeated(20), QStringLiteral("乐府"));
            }},
        {QStringLiteral("delete poem"), [base] { deletePoem(base.jiangjinjiu); }},
        {QStringLiteral("delete author"), [base] { deleteAuthor(base.libai); }},
        {QStringLiteral("add author"),
            [base] { addAuthor(base.tang, QStringLiteral("白居易"), QStringLiteral("字乐天\r\n号香山居士").repeated(40)); }},
        {QStringLiteral("add era"), [] { addEra(QStringLiteral("元")); }, false},
        {QStringLiteral("mark favourite"), [base] { setFavourite(base.jingyesi, true); }, false},
        {QStringLiteral("unmark favourite"), [base] { setFavourite(base.shuidiao, false); }, false},
        {QStringLiteral("undo delete author"), [] { undoLastDelete(); }},
        {QStringLiteral("first write of a day, its backup first"), [] { addEra(QStringLiteral("元")); }, false,
            [] {
                // A new session on a day without a backup.
                Backups::setFailureHook({});
                // Takes away every earlier backup of this catalogue, so checkBackups() then sees
                // only those made since.
                QDir(Backups::folderOf(CatalogueConnection->path())).removeRecursively();
            },
            checkBackups},
        {QStringLiteral("restore a backup"), restoreFromSource, false,
            [base] {
                // Makes the source afresh from the present catalogue, removing any file left by an
                // earlier run. The copy closes at the end of the lambda, before the restore opens
                // the file.
                const QString source = restoreSource();
                QFile::remove(source);
                sqlite::Database copy(source, sqlite::Database::Mode::ReadWriteCreate);
                // Asked of the catalogue itself and then handed on, so the copy's index is marked
                // by the state of the one it came from.
                const bool current = SearchIndex::isCurrent(*CatalogueConnection);
                sqlite::copyDatabase(*CatalogueConnection, copy);
                SearchIndex::keepCurrentInCopy(copy, current);
                // 春望 is not a favourite in the base, so this one mark tells the restored catalogue
                // from the one it replaces.
                copy.execute(QStringLiteral("UPDATE shici SET fav = '1' WHERE id = %1").arg(base.chunwang));
            }},
    };
}

QString runStep(quint64 seed, int step)
{
    using namespace CatalogueStore;
    // Seeded from both halves of seed and from step, so a step can be replayed alone on the same
    // catalogue: seed 0x100000002 at step 3 gives {2, 1, 3}.
    const quint32 seeds[] = {quint32(seed), quint32(seed >> 32), quint32(step)};
    QRandomGenerator random(seeds, 3);
    const QList<Era> eras = CatalogueStore::eras();
    QList<Author> authors = CatalogueStore::authors();
    authors.removeIf([](const Author &author) { return author.name == kFillerName; });
    const QList<CatalogueId> poems = realPoems(authors);
    // Needs a list that is not empty. The two checks on kind below see to that for authors and
    // poems; eras rest on the two that build() adds.
    const auto pick = [&random](const auto &list) { return list.at(qsizetype(random.bounded(quint32(list.size())))); };
    // Goes into new titles and names, so a row found later can be traced to the step that wrote
    // it.
    const QString n = QString::number(step);

    // Adding poems and authors weighs most, so the catalogue keeps something
    // to edit and delete.
    enum Kind {
        AddPoemKind,
        EditKind,
        DeletePoemKind,
        DeleteAuthorKind,
        AddAuthorKind,
        AddEraKind,
        FavouriteKind,
        UndoKind,
        RestoreKind
    };
    // Each entry is one chance in 14: three for adding a poem and two for adding an author,
    // against one for each kind of delete.
    static const Kind weighted[] = {AddPoemKind, AddPoemKind, AddPoemKind, EditKind, EditKind, DeletePoemKind, DeleteAuthorKind,
        AddAuthorKind, AddAuthorKind, AddEraKind, FavouriteKind, FavouriteKind, UndoKind, RestoreKind};
    Kind kind = weighted[random.bounded(quint32(std::size(weighted)))];
    // Keeps at least two authors from being deleted away. With none left, any kind, even an undo
    // or a restore, becomes adding an author. This check goes first, since the next one may choose
    // AddPoemKind, which needs an author.
    if (authors.isEmpty() || (kind == DeleteAuthorKind && authors.size() <= 2))
        kind = AddAuthorKind;
    if (poems.isEmpty() && (kind == EditKind || kind == DeletePoemKind || kind == FavouriteKind))
        kind = AddPoemKind;

    switch (kind) {
    case AddPoemKind: {
        const Author author = pick(authors);
        const QString title = QStringLiteral("新诗") + n;
        addPoem(author.id, title, poemText(random, int(random.bounded(20, 2000))), title + QStringLiteral("注"));
        return QStringLiteral("add poem %1 to author %2").arg(title).arg(author.id);
    }
    case EditKind: {
        const CatalogueId poem = pick(poems);
        const QString title = QStringLiteral("改题") + n;
        updatePoem(poem, title, poemText(random, int(random.bounded(20, 2000))), QStringLiteral("改注") + n);
        return QStringLiteral("edit poem %1 as %2").arg(poem).arg(title);
    }
    case DeletePoemKind: {
        const CatalogueId poem = pick(poems);
        deletePoem(poem);
        return QStringLiteral("delete poem %1").arg(poem);
    }
    case DeleteAuthorKind: {
        const Author author = pick(authors);
        deleteAuthor(author.id);
        return QStringLiteral("delete author %1").arg(author.id);
    }
    case AddAuthorKind: {
        const QString name = QStringLiteral("作者") + n;
        // The lower bound is 0, so some biographies are empty; poems get at least 20 characters.
        addAuthor(pick(eras).id, name, poemText(random, int(random.bounded(0, 800))));
        return QStringLiteral("add author %1").arg(name);
    }
    case AddEraKind:
        addEra(QStringLiteral("朝代") + n);
        return QStringLiteral("add era %1").arg(n);
    case UndoKind: {
        const UndoneDelete undone = undoLastDelete();
        // The outcome is only reported, not judged, so a step counts as done whatever the undo
        // found.
        return QStringLiteral("undo delete %1: outcome %2").arg(undone.what.id).arg(int(undone.outcome));
    }
    case RestoreKind:
        // The source file is not made here; it must exist before the steps run.
        restoreFromSource();
        return QStringLiteral("restore %1").arg(restoreSource());
    case FavouriteKind: {
        const CatalogueId poem = pick(poems);
        // Asks for the opposite of the stored mark, so both marking and unmarking come up.
        const bool favourite = !readPoem(poem).value_or(Poem()).favourite;
        setFavourite(poem, favourite);
        return QStringLiteral("%1 favourite %2").arg(favourite ? QStringLiteral("mark") : QStringLiteral("unmark")).arg(poem);
    }
    }
    // Not reached, as each kind returns inside the switch.
    return QString();
}

void closeCatalogue()
{
    // The recordsets go before the connection they were opened on.
    SharedRecordset.reset();
    PoemRecordset.reset();
    BiographyRecordset.reset();
    CatalogueConnection.reset();
}

namespace {

// A control character that the texts made here do not contain, so probes() can split a joined row
// back into its columns.
const QChar kSeparator(0x1f);

} // namespace

namespace {

// Gives one string a row: the table's name, then its columns in order. The fixed order by rowid
// makes two dumps comparable with ==, and needs tables that have a rowid.
QStringList rowsOf(sqlite::Database &db, const QStringList &tables)
{
    QStringList out;
    for (const QString &table : tables) {
        auto rows = db.prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (rows.step()) {
            QStringList values {table};
            for (int column = 0; column < rows.columnCount(); ++column) {
                switch (rows.type(column)) {
                case SQLITE_NULL:
                    // Spelled out so that a null differs from an empty string.
                    values << QStringLiteral("<null>");
                    break;
                case SQLITE_BLOB:
                    values << QString::fromLatin1(rows.blob(column).toByteArray().toHex());
                    break;
                default:
                    values << rows.text(column);
                    break;
                }
            }
            out << values.join(kSeparator);
        }
    }
    return out;
}

} // namespace

QStringList rows(sqlite::Database &db)
{
    // The contents and the kept deletes, without the index's tables, so folding the log in does
    // not count as a change.
    return rowsOf(db,
        {QStringLiteral("niandai"), QStringLiteral("zuozhe"), QStringLiteral("xiaozhuan"), QStringLiteral("shici"),
            QStringLiteral("undo_deletes"), QStringLiteral("undo_zuozhe"), QStringLiteral("undo_shici")});
}

QStringList storedRows(sqlite::Database &db)
{
    // Stricter than rows(): it adds the rowid and each value's storage class, so the number 1 is
    // "1:31" while the text '1' is "3:31". Hex holds neither ':' nor '|', so values cannot run
    // into each other.
    QStringList out;
    for (const char *table : {"niandai", "zuozhe", "xiaozhuan", "shici"}) {
        auto rows = db.prepare(QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(QString::fromLatin1(table)));
        while (rows.step()) {
            QStringList values {QString::fromLatin1(table)};
            for (int column = 0; column < rows.columnCount(); ++column) {
                const QByteArray bytes
                    = rows.type(column) == SQLITE_BLOB ? rows.blob(column).toByteArray() : rows.utf8(column).toByteArray();
                values << QString::number(rows.type(column)) + QLatin1Char(':') + QString::fromLatin1(bytes.toHex());
            }
            out << values.join(QLatin1Char('|'));
        }
    }
    return out;
}

QStringList everything(sqlite::Database &db)
{
    // Takes the table names from the schema, so the index's tables are in the dump too. Sorting by
    // name keeps the order independent of when tables were created.
    QStringList tables;
    auto schema = db.prepare(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"));
    while (schema.step())
        tables << schema.text(0);
    return rowsOf(db, tables);
}

// rowsBefore must come from rows(), as the same function dumps each backup. An empty result means
// nothing was found wrong, which is also the answer when there is no backup to look at.
QString checkBackups(const QStringList &rowsBefore)
{
    const QString catalogue = CatalogueConnection->path();
    QStringList wrong;
    for (const Backups::Backup &backup : Backups::list(catalogue)) {
        if (backup.beforeRestore)
            continue;
        const QString name = QFileInfo(backup.path).fileName();
        try {
            sqlite::Database copy(backup.path, sqlite::Database::Mode::ReadOnly);
            // The rows are compared only once the file itself is sound. A backup that cannot be
            // opened or read is noted below, and the others are still checked.
            const QString whole = integrity(copy);
            if (whole != QStringLiteral("ok"))
                wrong << name + QStringLiteral(": ") + whole;
            else if (rows(copy) != rowsBefore)
                wrong << name + QStringLiteral(": not the catalogue before the write");
        } catch (const DatabaseError &error) {
            wrong << name + QStringLiteral(": ") + error.description();
        }
    }
    return wrong.join(QStringLiteral("; "));
}

QString integrity(sqlite::Database &db)
{
    // SQLite answers with the single row "ok" or with a row for each problem, so callers compare
    // the whole result with "ok".
    auto check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    QStringList found;
    while (check.step())
        found << check.text(0);
    return found.join(QLatin1Char('\n'));
}

// Both lists must come from rows(), whose separator and column order are relied on here. An edited
// row differs in both directions, so its old and its new words are probed; the old ones show
// whether the index still finds what is gone. Rows of the undo tables give no probes.
QList<Probe> probes(const QStringList &before, const QStringList &after)
{
    const auto changedRows = [](const QStringList &rows, const QStringList &others) {
        const QSet<QString> kept(others.cbegin(), others.cend());
        QStringList changed;
        for (const QString &row : rows) {
            if (!kept.contains(row))
                changed << row;
        }
        return changed;
    };
    QList<Probe> out;
    for (const QString &row : changedRows(before, after) + changedRows(after, before)) {
        const QStringList values = row.split(kSeparator);
        // the table, then its columns
        if (values.first() == QStringLiteral("zuozhe")) {
            out.append({SearchMode::Author, values.at(2)});
        } else if (values.first() == QStringLiteral("shici")) {
            const QString &text = values.at(4);
            out.append({SearchMode::Title, values.at(3)});
            // Three characters from the middle: 20 characters with their breaks make 28, so the
            // probe starts at 14, the first character of the third line. At other lengths it may
            // span a line break.
            out.append({SearchMode::Text, text.mid(text.size() / 2, 3)});
            out.append({SearchMode::Notes, values.at(5).left(2)});
        }
    }
    out.removeIf([](const Probe &probe) { return probe.text.isEmpty(); });
    return out;
}

QStringList searchMismatches(const QList<Probe> &probes)
{
    // An index that is not current is the finding itself, and no probe is run.
    if (!SearchIndex::isCurrent(*CatalogueConnection))
        return {QStringLiteral("the search index is not current")};
    QStringList mismatches;
    for (const Probe &probe : probes) {
        const QString context = QStringLiteral("%1 in mode %2").arg(probe.text).arg(int(probe.mode));
        QList<CatalogueId> indexed;
        QList<CatalogueId> like;
        try {
            CatalogueStore::searchPoems(probe.mode, probe.text, indexed);
            CatalogueStore::searchPoemsWithLike(probe.mode, probe.text, like);
        } catch (const DatabaseError &error) {
            mismatches << context + QStringLiteral(" raised %1 %2").arg(error.number()).arg(error.description());
            continue;
        }
        // The lists are compared with their order, so the two counts in the message can be equal.
        // A search that raises is noted above as a mismatch, and the next probe still runs.
        if (indexed != like)
            mismatches << context + QStringLiteral(": %1 hits by the index, %2 by LIKE").arg(indexed.size()).arg(like.size());
    }
    return mismatches;
}

} // namespace WritePaths
