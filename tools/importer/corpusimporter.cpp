#include "importer/corpusimporter.h"

#include "importer/corpuscollections.h"
#include "importer/corpusreader.h"
#include "importer/corpustones.h"
#include "importer/importerror.h"
#include "importer/orderedwork.h"
#include "importer/temporarycatalogue.h"
#include "store/catalogue.h"
#include "store/cataloguelock.h"
#include "store/cataloguewriter.h"
#include "store/databaseerror.h"
#include "store/poemforms.h"
#include "store/scriptconverter.h"
#include "store/searchindex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <malloc.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {

const QString kBiographySeparator = QStringLiteral("\r\n\r\n");

// The corpus's search-engine hit counts of its Tang and Song poems and Song
// ci, and how well known they make a poem: the mean of the counts' decimal
// logarithms over the Chinese engines. One engine alone is noisy (a count
// off by a power of ten moves a poem past hundreds); logarithms keep a
// single huge count from outweighing the others. The English engine's
// counts say little of Chinese readers and are left out.
const QStringList kRankFiles {QStringLiteral("rank/poet/poet.tang.rank.*.json"),
    QStringLiteral("rank/poet/poet.song.rank.*.json"), QStringLiteral("rank/ci/ci.song.rank.*.json")};
const QStringList kEngines {QStringLiteral("baidu"), QStringLiteral("so360"), QStringLiteral("bing"), QStringLiteral("google")};

std::optional<double> fameOf(const QJsonObject &entry)
{
    double sum = 0;
    int engines = 0;
    for (const QString &engine : kEngines) {
        const QJsonValue count = entry.value(engine);
        if (!count.isDouble() || count.toDouble() < 0)
            continue;
        sum += std::log10(1 + count.toDouble());
        ++engines;
    }
    return engines == 0 ? std::nullopt : std::optional<double>(sum / engines);
}

QString fameKey(const QString &author, const QString &title)
{
    return author + QChar(0x1f) + title;
}

// One rank file's fames, by the converted author and title of its entries.
using RankedFames = QList<std::pair<QString, double>>;

// The fames by author and title, in the order of the rank files: these list
// the poems in the order of the corpus's own files, so namesakes (an
// author's many poems to one tune) take their fames in turn.
class Fames
{
public:
    // The rank files, in the order their fames are taken.
    static QStringList files(const QString &dist)
    {
        // Only the numbered files: another ranking of the same poems stands
        // beside them.
        static const QRegularExpression numbered(QStringLiteral("\\.\\d+\\.json$"));
        QStringList paths;
        for (const QString &pattern : kRankFiles) {
            // A corpus without the counts imports all the same, with no fames.
            const QFileInfo files(QDir(dist).filePath(pattern));
            if (files.dir().entryList({files.fileName()}, QDir::Files).isEmpty())
                continue;
            for (const QString &path : CorpusReader::expand(dist, pattern)) {
                if (numbered.match(path).hasMatch())
                    paths << path;
            }
        }
        return paths;
    }

    static RankedFames read(const QString &path, const ScriptConverter &converter)
    {
        RankedFames fames;
        const QJsonArray entries = CorpusReader::readJson(path).array();
        for (const QJsonValue &value : entries) {
            const QJsonObject entry = value.toObject();
            const QString title
                = entry.value(QStringLiteral("title")).toString(entry.value(QStringLiteral("rhythmic")).toString());
            if (const std::optional<double> fame = fameOf(entry))
                fames.append(
                    {fameKey(converter.convert(entry.value(QStringLiteral("author")).toString()), converter.convert(title)),
                        *fame});
        }
        return fames;
    }

    void add(const RankedFames &fames)
    {
        for (const auto &[key, fame] : fames)
            m_fames[key].fames.append(fame);
    }

    // The next fame for a poem of that (converted) author and title.
    std::optional<double> take(const QString &author, const QString &title)
    {
        auto it = m_fames.find(fameKey(author, title));
        if (it == m_fames.end() || it->taken >= it->fames.size())
            return std::nullopt;
        return it->fames.at(it->taken++);
    }

private:
    // Most titles have one fame: it is kept in place.
    struct Queue
    {
        QVarLengthArray<double, 1> fames;
        qsizetype taken = 0;
    };
    QHash<QString, Queue> m_fames;
};

// A poem as the workers hand it over: as read, and its texts converted and
// its form worked out.
struct PreparedPoem
{
    CorpusPoem poem;
    QString author; // converted, as the other texts
    QString title;
    QString text;
    QString notes;
    PoemForms::Shape shape;
};

QList<PreparedPoem> preparePoems(const QString &path, const PoemLayout &layout, const ScriptConverter &converter)
{
    QList<CorpusPoem> poems = CorpusReader::readPoems(path, layout);
    QList<PreparedPoem> prepared;
    prepared.reserve(poems.size());
    for (CorpusPoem &poem : poems) {
        PreparedPoem entry;
        entry.author = converter.convert(poem.author);
        entry.title = converter.convert(poem.title);
        entry.text = converter.convert(poem.text);
        entry.notes = converter.convert(poem.notes);
        entry.shape = PoemForms::classify(entry.title, entry.text, layout.genre);
        entry.poem = std::move(poem);
        prepared.append(std::move(entry));
    }
    return prepared;
}

// What a worker makes of one corpus file; only the part for its kind is filled.
struct FileContents
{
    RankedFames fames;
    QList<CorpusAuthor> authors;
    CorpusTones::PackedStrains strains;
    QList<PreparedPoem> poems;
};

// Builds the catalogue's rows from the corpus's records: finds or adds each
// poem's era and author, converts the script, and collects the biographies
// that the author files give, written once every poem is in.
class CatalogueBuilder
{
public:
    CatalogueBuilder(sqlite::Database &db, const ScriptConverter &converter, Fames &fames)
        : m_writer(db)
        , m_converter(converter)
        , m_fames(fames)
    {
    }

    // The biographies that this collection's authors receive, by converted name.
    void beginCollection(const Collection &collection, const QList<CorpusAuthor> &biographies, CorpusTones::PackedStrains strains)
    {
        m_collection = &collection;
        m_strains = std::move(strains);
        m_biographies.clear();
        m_attached.clear();
        for (const CorpusAuthor &author : biographies) {
            if (!author.biography.isEmpty())
                m_biographies[name(author.name)] << author.biography;
        }
    }

    void addPoem(const PreparedPoem &prepared)
    {
        const CorpusPoem &poem = prepared.poem;
        const QString authorId = author(poem.author);
        const QString poemId = m_writer.addPoem(authorId, prepared.title, prepared.text, prepared.notes);
        m_writer.addSource(poemId, m_collection->name, int(m_collection->layout.genre));
        m_writer.addForm(poemId, prepared.shape);
        if (const std::optional<double> fame = m_fames.take(prepared.author, prepared.title)) {
            m_writer.addFame(poemId, *fame);
            ++m_summary.famous;
        }
        ++m_summary.poems;
        addTones(poemId, poem, prepared.text);
    }

    int poems() const { return m_summary.poems; }

    ImportSummary finish()
    {
        // An author whom no file of their own era gives a biography takes
        // the one of their namesake under another era, when exactly one
        // namesake has one: the corpus keeps the poets of the 五代
        // anthologies only among the 唐 poets.
        QHash<QString, QList<qsizetype>> withBiography;
        for (qsizetype i = 0; i < m_authors.size(); ++i) {
            if (!m_authors.at(i).biographies.isEmpty())
                withBiography[m_authors.at(i).name] << i;
        }
        for (const Author &author : std::as_const(m_authors)) {
            QStringList biographies = author.biographies;
            if (const QList<qsizetype> namesakes = withBiography.value(author.name);
                biographies.isEmpty() && namesakes.size() == 1)
                biographies = m_authors.at(namesakes.constFirst()).biographies;
            if (biographies.isEmpty())
                continue;
            m_writer.addBiography(author.id, biographies.join(kBiographySeparator));
            ++m_summary.biographies;
        }
        return m_summary;
    }

private:
    // The tones are kept one per character of the text as stored: a
    // conversion that changed the text's length would shift them, so such
    // a poem is dropped with those whose tones do not fit.
    void addTones(const QString &poemId, const CorpusPoem &poem, const QString &text)
    {
        const std::optional<QStringList> strains = poem.id.isEmpty() ? std::nullopt : m_strains.find(poem.id);
        if (!strains) {
            ++m_summary.withoutTones;
            return;
        }
        const std::optional<QString> tones = CorpusTones::align(poem.lines, *strains);
        if (!tones || tones->size() != CorpusTones::codePoints(poem.text) || tones->size() != CorpusTones::codePoints(text)) {
            ++m_summary.tonesDropped;
            return;
        }
        m_writer.addTones(poemId, *tones);
        ++m_summary.withTones;
    }

    struct Author
    {
        QString id;
        QString name;
        QStringList biographies; // distinct texts, from every author file that knows the author
    };

    QString name(const QString &raw)
    {
        auto it = m_names.constFind(raw);
        if (it == m_names.cend())
            it = m_names.insert(raw, m_converter.convert(raw));
        return *it;
    }

    QString era(const QString &eraName)
    {
        auto it = m_eras.constFind(eraName);
        if (it == m_eras.cend()) {
            it = m_eras.insert(eraName, m_writer.addEra(eraName));
            ++m_summary.eras;
        }
        return *it;
    }

    QString author(const QString &rawName)
    {
        const QString authorName = name(rawName);
        const QString eraId = era(m_collection->authorEras.value(rawName, m_collection->era));
        const QString key = eraId + QChar(0x1f) + authorName;
        auto it = m_authorIndex.constFind(key);
        if (it == m_authorIndex.cend()) {
            it = m_authorIndex.insert(key, m_authors.size());
            m_authors.append({m_writer.addAuthor(authorName, eraId), authorName, {}});
            ++m_summary.authors;
        }
        const qsizetype index = *it;
        if (!m_attached.contains(index)) {
            m_attached.insert(index);
            Author &entry = m_authors[index];
            for (const QString &raw : m_biographies.value(authorName)) {
                const QString text = m_converter.convert(raw);
                if (!entry.biographies.contains(text))
                    entry.biographies << text;
            }
        }
        return m_authors.at(index).id;
    }

    CatalogueWriter m_writer;
    const ScriptConverter &m_converter;
    Fames &m_fames;
    const Collection *m_collection = nullptr;
    QHash<QString, QStringList> m_biographies;
    CorpusTones::PackedStrains m_strains; // this collection's
    QSet<qsizetype> m_attached; // authors that have this collection's biographies already
    QHash<QString, QString> m_names;
    QHash<QString, QString> m_eras;
    QHash<QString, qsizetype> m_authorIndex;
    QList<Author> m_authors;
    ImportSummary m_summary;
};

struct CollectionFiles
{
    Collection collection;
    QStringList biographies;
    QStringList poems;
    QStringList tones;
};

QString distFolder(const QString &corpus)
{
    const QDir root(corpus);
    if (corpus.isEmpty() || !root.exists())
        throw ImportError(QStringLiteral("%1: the corpus folder does not exist").arg(corpus));
    return root.exists(QStringLiteral("dist")) ? root.filePath(QStringLiteral("dist")) : root.path();
}

// The importer converts every text of the corpus, so it pays the slower
// load of the tables rebuilt for speed.
std::unique_ptr<const ScriptConverter> scriptConverter(bool keepScript)
{
    try {
        return std::make_unique<const ScriptConverter>(
            keepScript ? ScriptConverter::Script::Original : ScriptConverter::Script::Simplified,
            ScriptConverter::Tables::RebuiltForSpeed);
    } catch (const ScriptConverter::LoadError &error) {
        throw ImportError(QString::fromLocal8Bit(error.what()));
    }
}

ImportError inUse(const QFileInfo &output)
{
    return ImportError(QStringLiteral("%1: is open in 吟墨轩; end the program, then import again").arg(output.filePath()));
}

// Only a regular file is replaced, or nothing. Told by lstat alone: opening
// a FIFO to look at it would wait for a writer for ever. rename(2) would put
// the catalogue in the place of a device, and in that of a link rather than
// of the file it leads to: a link is refused, so that neither the link nor
// a file in another folder is replaced without being named.
void requireReplaceable(const QString &path)
{
    struct stat entry = {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0)
        return;
    if (S_ISLNK(entry.st_mode)) {
        throw ImportError(QStringLiteral("%1: is a symbolic link (to %2); give the file it leads to as --output: "
                                         "only a regular file is replaced")
                              .arg(path, QFileInfo(path).symLinkTarget()));
    }
    if (S_ISDIR(entry.st_mode))
        throw ImportError(QStringLiteral("%1: is a folder, not a catalogue file").arg(path));
    if (!S_ISREG(entry.st_mode)) {
        const QString kind = S_ISFIFO(entry.st_mode)           ? QStringLiteral("a FIFO")
            : S_ISSOCK(entry.st_mode)                          ? QStringLiteral("a socket")
            : S_ISCHR(entry.st_mode) || S_ISBLK(entry.st_mode) ? QStringLiteral("a device")
                                                               : QStringLiteral("not a regular file");
        throw ImportError(QStringLiteral("%1: is %2, not a catalogue file: only a regular file is replaced").arg(path, kind));
    }
}

void checkOutput(const QFileInfo &output, bool force)
{
    if (output.fileName().isEmpty())
        throw ImportError(QStringLiteral("no output file given"));
    requireReplaceable(output.filePath());
    if (output.exists() && !force)
        throw ImportError(QStringLiteral("%1: exists already; use --force to replace it").arg(output.filePath()));
    // Checked before the long import; the replacement itself checks again.
    if (output.exists() && CatalogueLock::isInUse(output.filePath()))
        throw inUse(output);
    const QFileInfo folder(output.absolutePath());
    if (!folder.isDir())
        throw ImportError(QStringLiteral("%1: the output folder does not exist").arg(folder.filePath()));
    if (!folder.isWritable())
        throw ImportError(QStringLiteral("%1: the output folder is not writable").arg(folder.filePath()));
}

} // namespace

CorpusImporter::CorpusImporter(ImportOptions options)
    : m_options(std::move(options))
{
}

void CorpusImporter::stageEnded(const QString &stage) const
{
    if (m_stage)
        m_stage(stage);
}

ImportSummary CorpusImporter::run()
{
    const QFileInfo output(m_options.output);
    checkOutput(output, m_options.force);

    // Every file is found before anything is written.
    const QString dist = distFolder(m_options.corpus);
    const QList<Collection> collections
        = m_options.selection == ImportOptions::Selection::Starter ? Collections::starter() : Collections::wholeCorpus();
    QList<CollectionFiles> plan;
    int files = 0;
    for (const Collection &collection : collections) {
        CollectionFiles entry {collection, {}, {}, {}};
        for (const QString &pattern : collection.biographyFiles)
            entry.biographies << CorpusReader::expand(dist, pattern);
        for (const QString &pattern : collection.files)
            entry.poems << CorpusReader::expand(dist, pattern);
        for (const QString &pattern : collection.toneFiles)
            entry.tones << CorpusReader::expand(dist, pattern);
        files += int(entry.biographies.size() + entry.poems.size() + entry.tones.size());
        plan << entry;
    }

    const std::unique_ptr<const ScriptConverter> converter = scriptConverter(m_options.keepScript);

    // Workers read, parse and convert the files; this thread writes their
    // rows in the files' order, so the catalogue is the same however many
    // workers there are.
    using Work = OrderedWork<FileContents>;
    std::vector<Work::Job> jobs;
    const QStringList rankFiles = Fames::files(dist);
    for (const QString &path : rankFiles)
        jobs.push_back([path, &converter] { return FileContents {Fames::read(path, *converter), {}, {}, {}}; });
    for (const CollectionFiles &entry : std::as_const(plan)) {
        for (const QString &path : entry.biographies)
            jobs.push_back([path] { return FileContents {{}, CorpusReader::readAuthors(path), {}, {}}; });
        for (const QString &path : entry.tones)
            jobs.push_back([path] {
                FileContents contents;
                contents.strains.insert(CorpusTones::readStrains(path));
                return contents;
            });
        for (const QString &path : entry.poems) {
            jobs.push_back([path, layout = entry.collection.layout, &converter] {
                return FileContents {{}, {}, {}, preparePoems(path, layout, *converter)};
            });
        }
    }
    const int threads = m_options.threads > 0 ? m_options.threads : std::max(1, QThread::idealThreadCount());
    // Two files a worker ahead keep it busy while a large file is written;
    // more only hold more memory.
    Work work(std::move(jobs), threads, 2 * threads);

    TemporaryCatalogue::sweepLeftovers(output);
    TemporaryCatalogue temporary(output);
    ImportSummary summary;
    try {
        std::unique_ptr<sqlite::Database> db = Catalogue::create(temporary.path());
        CatalogueWriter::tuneForBulkLoad(*db);
        // The search index is built once every row is in, not row by row.
        SearchIndex::drop(*db);
        sqlite::Transaction transaction(*db);
        const QStringList indexes = CatalogueWriter::dropIndexes(*db);
        {
            // The fames, names and statements go before the index is built.
            Fames fames;
            for (qsizetype i = 0; i < rankFiles.size(); ++i)
                fames.add(work.take().fames);
            stageEnded(QStringLiteral("fames"));
            CatalogueBuilder builder(*db, *converter, fames);

            ImportProgress progress {{}, {}, 0, files, 0};
            const auto advance = [&](const QString &path) {
                ++progress.filesDone;
                progress.file = path;
                if (m_progress)
                    m_progress(progress);
            };
            for (const CollectionFiles &entry : std::as_const(plan)) {
                progress.collection = entry.collection.name;
                QList<CorpusAuthor> biographies;
                for (const QString &path : entry.biographies) {
                    biographies << work.take().authors;
                    advance(path);
                }
                CorpusTones::PackedStrains strains;
                for (const QString &path : entry.tones) {
                    strains.insert(work.take().strains);
                    advance(path);
                }
                builder.beginCollection(entry.collection, biographies, std::move(strains));
                for (const QString &path : entry.poems) {
                    for (const PreparedPoem &poem : work.take().poems)
                        builder.addPoem(poem);
                    progress.poems = builder.poems();
                    advance(path);
                }
            }
            summary = builder.finish();
        }
        // What the rows took goes back to the system rather than staying in
        // the allocator beside what the indexes take.
        ::malloc_trim(0);
        CatalogueWriter::restoreIndexes(*db, indexes);
        stageEnded(QStringLiteral("rows"));
        Catalogue::setScript(*db, m_options.keepScript ? Catalogue::Script::Original : Catalogue::Script::Simplified);
        // Indexed here, so the program's first start need not.
        SearchIndex::build(*db);
        stageEnded(QStringLiteral("index"));
        // Every poem's form was written beside it.
        PoemForms::markBuilt(*db);
        transaction.commit();
        stageEnded(QStringLiteral("commit"));
    } catch (const DatabaseError &error) {
        throw ImportError(QStringLiteral("%1: cannot write the catalogue: %2 (%3)")
                              .arg(temporary.path(), error.description())
                              .arg(error.number()));
    }
    // A program that has the catalogue open would go on with the replaced
    // file: none may open it while it is replaced.
    requireReplaceable(output.filePath());
    std::unique_ptr<CatalogueLock> hold;
    if (QFileInfo::exists(output.filePath()) && !(hold = CatalogueLock::exclusive(output.filePath())))
        throw inUse(output);
    // The old file's journal is rolled back into it before the new file takes
    // its name; the old file stays locked until then. (Declared after hold:
    // it lets go first.)
    std::unique_ptr<sqlite::Database> settled;
    try {
        settled = Catalogue::settleBeforeReplacing(output.filePath());
    } catch (const DatabaseError &error) {
        throw ImportError(QStringLiteral("%1: a journal that an interrupted write left beside it cannot be rolled back: %2 (%3); "
                                         "the new catalogue would be ruined by it")
                              .arg(output.filePath(), error.description())
                              .arg(error.number()));
    }
    temporary.moveTo(output.filePath(), m_options.force);
    return summary;
}
