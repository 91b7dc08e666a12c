// bench-search [CORPUS] [--cache DIR] [--runs N] [--scales third,whole,triple]
//
// Measures what a reader waits for on the whole corpus, through the
// program's own code on its real widgets: the start-up to the main window
// shown with its tree, against a bare Qt window with a tree of the same size;
// a click on the author with the most poems; each search mode for a fixed set
// of texts, from the click on the search button to the list filled and
// painted (offscreen, the box answered at once) and, on an X server with the
// real platform, to the real box and the list painted, the first search of a
// process and the later ones; the store's search alone, also the first of a
// fresh process; the favourites list with 1,000 favourites; and peak memory,
// also after a search that finds every poem. The same texts are run as one
// plain LIKE statement and as memmem scans over the texts held in memory. It
// runs on the whole corpus, a third of it and three times it, and prints how
// the figures grow. The whole corpus is imported once into the cache folder.
//
// Each measurement runs in a process of its own (this program, started with
// --child), so memory, start-up and first searches are those of a fresh
// program. Without an X server the whole run goes under xvfb-run.

#include "app/application.h"
#include "app/moddata.h"
#include "benchcatalogues.h"
#include "benchsupport.h"
#include "benchwindow.h"
#include "buttons/xpcommand.h"
#include "main/frmmain.h"
#include "main/itemdatarole.h"
#include "main/poemlistview.h"
#include "platform/fonts.h"
#include "platform/formregistry.h"
#include "platform/qtplatform.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/likepattern.h"
#include "store/plainsearch.h"
#include "support/fakeplatform.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

// Arguments for the children's applications, which read none.
int g_argc = 1;
char g_name[] = "bench-search";
char *g_argv[] = {g_name, nullptr};

// The monotonic clock, which the parent and its children share.
qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Search
{
    const char *label;
    QString text;
};

// One character, two, a four-character phrase, a five-character line, a
// line with a forgotten character, a text no poem holds, and a wildcard
// alone, which matches every value (of a character at least, for "_").
const QList<Search> &searches()
{
    static const QList<Search> list = {
        {"1 char", QStringLiteral("月")},
        {"2 chars", QStringLiteral("明月")},
        {"phrase", QStringLiteral("春风得意")},
        {"line", QStringLiteral("床前明月光")},
        {"with _", QStringLiteral("白日依山_")},
        {"no hits", QStringLiteral("电脑")},
        {"only %", QStringLiteral("%")},
        {"only _", QStringLiteral("_")},
    };
    return list;
}

const char *const kModeNames[] = {"title", "text", "author", "notes"};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// A figure a child reports: "@name<TAB>median ms<TAB>rows".
void report(const QString &name, double value, qint64 rows = -1)
{
    Bench::print(QStringLiteral("@%1\t%2\t%3").arg(name).arg(value, 0, 'f', 3).arg(rows));
}

// Memory of this process from /proc: "VmRSS" now, "VmHWM" its peak, in MB.
double memory(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field)) + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

double timeOnce(const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    return double(timer.nsecsElapsed()) / 1e6;
}

double timeRuns(int runs, const std::function<void()> &action)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i)
        ms << timeOnce(action);
    return median(ms);
}

// A search's name in the figures: "title 1 char".
QString searchKey(int mode, const Search &search)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(kModeNames[mode]), QString::fromLatin1(search.label));
}

// --- children ------------------------------------------------------------

// The program's start: the catalogue opened, the main window shown with its
// tree, painted.
int childStartup(const QString &folder)
{
    Application app(g_argc, g_argv);
    FakePlatformScope fake;
    std::unique_ptr<Bench::PaintCounter> painted;
    QElapsedTimer timer;
    timer.start();
    if (!Bench::startMainWindow(folder, [&](Frmmain *form) { painted = std::make_unique<Bench::PaintCounter>(form); }))
        return 1;
    Bench::settle(*painted);
    report(QStringLiteral("startup"), double(timer.nsecsElapsed()) / 1e6);
    report(QStringLiteral("painted at"), double(monotonicNs()) / 1e6);
    return 0;
}

// A bare Qt window of the same size with a tree of the same eras and
// authors, read through the same store.
int childBareStartup(const QString &folder)
{
    QApplication app(g_argc, g_argv);
    QElapsedTimer timer;
    timer.start();
    CatalogueConnection = Catalogue::open(QDir(folder).filePath(QString::fromUtf16(kCatalogueFileName)));
    QWidget window;
    // The tree's Chinese names in the program's face, as the program shows them.
    Fonts::install();
    window.setFont(Fonts::songTi(9));
    window.resize(633, 450);
    auto *tree = new QTreeWidget(&window);
    tree->setGeometry(10, 90, 176, 300);
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    QHash<CatalogueId, QTreeWidgetItem *> eras;
    for (const Era &era : CatalogueStore::eras()) {
        auto *node = new QTreeWidgetItem(tree, QStringList {era.name});
        eras.insert(era.id, node);
    }
    for (const Author &author : CatalogueStore::authors()) {
        if (QTreeWidgetItem *era = eras.value(author.eraId))
            new QTreeWidgetItem(era, QStringList {author.name});
    }
    Bench::PaintCounter painted(&window);
    window.show();
    Bench::settle(painted);
    report(QStringLiteral("startup"), double(timer.nsecsElapsed()) / 1e6);
    report(QStringLiteral("painted at"), double(monotonicNs()) / 1e6);
    return 0;
}

QTreeWidgetItem *authorNode(QTreeWidget *tree, CatalogueId author)
{
    const QString key = ItemKey::author(author);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, ItemDataRole::Key).toString() == key)
            return *it;
    }
    return nullptr;
}

// The main window's clicks and searches, and memory.
int childWindow(const QString &folder, int runs)
{
    Application app(g_argc, g_argv);
    FakePlatformScope fake;
    Frmmain *form = Bench::startMainWindow(folder);
    if (!form)
        return 1;
    QCoreApplication::processEvents();
    report(QStringLiteral("memory after start-up"), memory("VmRSS:"));
    Bench::PaintCounter listPainted(form->ListView1->viewport());

    // The author with the most poems, clicked in the tree.
    CatalogueId largest = 0;
    qsizetype most = -1;
    for (const Author &author : CatalogueStore::authors()) {
        const qsizetype poems = CatalogueStore::authorPoemIds(author.id).size();
        if (poems > most) {
            most = poems;
            largest = author.id;
        }
    }
    QTreeWidgetItem *node = authorNode(form->TreeV, largest);
    if (node->parent())
        form->TreeV->expandItem(node->parent());
    form->TreeV->scrollToItem(node);
    QCoreApplication::processEvents();
    const double click = timeRuns(runs, [&] {
        QTest::mouseClick(form->TreeV->viewport(), Qt::LeftButton, {}, form->TreeV->visualItemRect(node).center());
        Bench::settle(listPainted);
    });
    report(QStringLiteral("largest author (%1)").arg(node->text(0)), click, form->ListView1->listCount());

    for (int mode = 0; mode < 4; ++mode) {
        form->Combo1->setCurrentIndex(mode);
        for (const Search &search : searches()) {
            form->Text1->setText(search.text);
            const double ms = timeRuns(runs, [&] {
                QTest::mouseClick(form->XpCommand1, Qt::LeftButton);
                Bench::settle(listPainted);
            });
            report(searchKey(mode, search), ms, form->ListView1->listCount());
        }
    }
    const int paints = listPainted.count;

    // A search that finds every poem.
    form->Combo1->setCurrentIndex(int(SearchMode::Text));
    form->Text1->setText(QStringLiteral("%"));
    const double all = timeOnce([&] {
        QTest::mouseClick(form->XpCommand1, Qt::LeftButton);
        Bench::settle(listPainted);
    });
    report(QStringLiteral("text every poem"), all, form->ListView1->listCount());
    report(QStringLiteral("memory after every poem listed"), memory("VmRSS:"));

    // 1,000 favourites spread over the catalogue, then the list of them:
    // by ids, the titles read for the rows shown, and with every title read
    // first.
    const int poems = form->ListView1->listCount();
    {
        auto transaction = Catalogue::beginTransaction(*CatalogueConnection);
        for (int i = 0; i < 1000; ++i)
            CatalogueStore::setFavourite(form->ListView1->poems()->idAt(int(qint64(i) * poems / 1000)), true);
        transaction->commit();
    }
    const double favourites = timeRuns(runs, [&] {
        form->ListView1->Clear();
        form->ListView1->addPoems(CatalogueStore::favouriteIds());
        Bench::settle(listPainted);
    });
    report(QStringLiteral("favourites"), favourites, form->ListView1->listCount());
    const double favouriteTitles = timeRuns(runs, [&] {
        form->ListView1->Clear();
        form->ListView1->addItems(CatalogueStore::favourites());
        Bench::settle(listPainted);
    });
    report(QStringLiteral("favourites, titles read first"), favouriteTitles, form->ListView1->listCount());
    report(QStringLiteral("peak memory"), memory("VmHWM:"));
    report(QStringLiteral("list paints"), paints);
    UnloadAllForms();
    return 0;
}

// The texts of one column in memory, one after another with a NUL between
// them, with the row each starts.
struct TextsInMemory
{
    QByteArray bytes;
    QList<qsizetype> starts;
    QList<CatalogueId> ids;
};

TextsInMemory loadTexts(const QString &table, const QString &column)
{
    TextsInMemory texts;
    for (auto rs = OpenRecordset(*CatalogueConnection, Query {table, {}, Query::Compare::None, {}, {}}); !rs->Eof();
         rs->MoveNext()) {
        texts.starts.append(texts.bytes.size());
        texts.ids.append(rs->Fields(QStringLiteral("id")).toLongLong());
        texts.bytes.append(rs->textOrEmpty(column).toUtf8());
        texts.bytes.append('\0');
    }
    return texts;
}

// LIKE's pieces matched against a value in memory, for the rows where the
// longest run of characters was found.
bool likeMatches(const std::vector<Like::Char> &value, const Like::LikePattern &pattern)
{
    std::size_t from = 0;
    for (const Like::LikePattern::Piece &piece : pattern.pieces()) {
        bool found = false;
        for (std::size_t at = from; at + piece.size() <= value.size() && !found; ++at) {
            found = std::equal(piece.begin(), piece.end(), value.begin() + qsizetype(at),
                [](const Like::LikePattern::Token &token, Like::Char c) { return token.any || token.c == c; });
            if (found)
                from = at + piece.size();
        }
        if (!found)
            return false;
    }
    return true;
}

// The rows holding the text, by memmem over the texts in memory.
QList<CatalogueId> memmemSearch(const TextsInMemory &texts, const QString &text)
{
    const QByteArray pattern = (QLatin1Char('%') + text + QLatin1Char('%')).toUtf8();
    const Like::LikePattern like(pattern);
    std::vector<Like::Char> longest;
    for (const auto &run : like.literalRuns()) {
        if (run.size() > longest.size())
            longest = run;
    }
    const QByteArray needle = QString::fromUcs4(longest.data(), qsizetype(longest.size())).toUtf8();
    const bool plain = like.isSubstring();
    QList<CatalogueId> rows;
    const char *const begin = texts.bytes.constData();
    const char *const end = begin + texts.bytes.size();
    const char *at = begin;
    while (at < end) {
        const void *hit = memmem(at, std::size_t(end - at), needle.constData(), std::size_t(needle.size()));
        if (!hit)
            break;
        const qsizetype offset = static_cast<const char *>(hit) - begin;
        const qsizetype row = std::upper_bound(texts.starts.begin(), texts.starts.end(), offset) - texts.starts.begin() - 1;
        const qsizetype rowEnd = row + 1 < texts.starts.size() ? texts.starts.at(row + 1) : texts.bytes.size();
        if (plain
            || likeMatches(Like::characters(QByteArrayView(begin + texts.starts.at(row), rowEnd - texts.starts.at(row))), like))
            rows.append(texts.ids.at(row));
        at = begin + rowEnd;
    }
    return rows;
}

// The search as one plain LIKE statement reading the ids alone, and by
// memmem over the texts held in memory.
int childBaselines(const QString &path, int runs)
{
    QCoreApplication app(g_argc, g_argv);
    CatalogueConnection = Catalogue::open(path);
    for (int mode = 0; mode < 4; ++mode) {
        for (const Search &search : searches()) {
            qint64 rows = 0;
            const double ms = timeRuns(
                runs, [&] { rows = PlainSearch::searchPoems(*CatalogueConnection, SearchMode(mode), search.text).size(); });
            report(QStringLiteral("like ") + searchKey(mode, search), ms, rows);
        }
    }

    // The program's own search, without the window: the store's answer.
    for (int mode = 0; mode < 4; ++mode) {
        for (const Search &search : searches()) {
            qsizetype rows = 0;
            const double ms = timeRuns(runs, [&] {
                QList<CatalogueId> hits;
                CatalogueStore::searchPoems(SearchMode(mode), search.text, hits);
                rows = hits.size();
            });
            report(QStringLiteral("store ") + searchKey(mode, search), ms, rows);
        }
    }

    const QString poems = QStringLiteral("shici");
    const TextsInMemory columns[] = {loadTexts(poems, QStringLiteral("Title")), loadTexts(poems, QStringLiteral("Text")), {},
        loadTexts(poems, QStringLiteral("js"))};
    const TextsInMemory names = loadTexts(QStringLiteral("zuozhe"), QStringLiteral("zz"));
    QHash<CatalogueId, QList<CatalogueId>> poemsOf;
    for (auto rs = OpenRecordset(*CatalogueConnection, Query {poems, {}, Query::Compare::None, {}, {}}); !rs->Eof();
         rs->MoveNext())
        poemsOf[rs->text(QStringLiteral("zzid")).toLongLong()].append(rs->Fields(QStringLiteral("id")).toLongLong());
    for (int mode = 0; mode < 4; ++mode) {
        for (const Search &search : searches()) {
            qsizetype rows = 0;
            const double ms = timeRuns(runs, [&] {
                if (SearchMode(mode) == SearchMode::Author) {
                    QList<CatalogueId> found;
                    for (const CatalogueId author : memmemSearch(names, search.text))
                        found += poemsOf.value(author);
                    rows = found.size();
                } else {
                    rows = memmemSearch(columns[mode], search.text).size();
                }
            });
            report(QStringLiteral("memmem ") + searchKey(mode, search), ms, rows);
        }
    }
    return 0;
}

// One search by the store in a fresh process: its first run finds SQLite's
// page cache empty (the system's file cache stays warm), the later runs find
// it full. The check of the text's length that the click runs first goes
// before the timing: it reads what the store learns of a catalogue once a
// connection (whether it is indexed, its script), which is no part of a
// search.
int childStoreFirst(const QString &path, int runs, int mode, const Search &search)
{
    QCoreApplication app(g_argc, g_argv);
    CatalogueConnection = Catalogue::open(path);
    if (CatalogueStore::searchTextTooLong(search.text))
        return 1;
    QList<double> ms;
    qsizetype rows = 0;
    for (int i = 0; i < std::max(2, runs); ++i) {
        ms << timeOnce([&] {
            QList<CatalogueId> hits;
            CatalogueStore::searchPoems(SearchMode(mode), search.text, hits);
            rows = hits.size();
        });
    }
    report(QStringLiteral("store first ") + searchKey(mode, search), ms.takeFirst(), rows);
    report(QStringLiteral("store later ") + searchKey(mode, search), median(ms), rows);
    return 0;
}

// Watches the real "搜索完成！" box: notes when it has painted for the first
// time (and the window system has its pixels), then answers it with Return,
// as a reader would.
class BoxAnswerer : public QObject
{
public:
    BoxAnswerer() { qApp->installEventFilter(this); }
    qint64 paintedAt = 0; // monotonic ns; 0 until the box has painted

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && event->type() == QEvent::Paint && paintedAt == 0 && !m_answering) {
            m_answering = true;
            // The box's labels and buttons paint after it and the window is
            // flushed in the same pass; a queued call runs once all that is done.
            QTimer::singleShot(0, box, [this, box] {
                paintedAt = monotonicNs();
                m_answering = false;
                QTest::keyClick(box, Qt::Key_Return);
            });
        }
        return false;
    }

private:
    bool m_answering = false;
};

// Notes when the list has finished a paint.
class PaintEnd : public QObject
{
public:
    explicit PaintEnd(QWidget *widget) { widget->installEventFilter(this); }
    qint64 paintedAt = 0; // monotonic ns of the last paint's end

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_inside)
            return false;
        // The paint is handed on through every filter and handler, then timed.
        m_inside = true;
        QCoreApplication::sendEvent(watched, event);
        m_inside = false;
        paintedAt = monotonicNs();
        return true;
    }

private:
    bool m_inside = false;
};

// The real platform without the box made ready ahead: what the first box of
// a session costs without that.
class UnpreparedPlatform : public QtPlatform
{
public:
    void prepareMessageBox(QWidget *, const Message &) override { }
};

// The real platform, timing how long making the box ready holds the event
// loop after the window's first paint.
class TimedPlatform : public QtPlatform
{
public:
    void prepareMessageBox(QWidget *owner, const Message &message) override
    {
        preparing += timeOnce([&] { QtPlatform::prepareMessageBox(owner, message); });
    }
    double preparing = 0;
};

// One search in the program as the reader runs it, on an X server with the
// real platform and its real box: from the click on the search button to the
// box painted, and to the box and the list both painted. The first search
// of a fresh process, then the median of the later ones. Unprepared: with
// the box not made ready once the window has painted (the first figure only).
int childBox(const QString &folder, int runs, int mode, const Search &search, bool prepared)
{
    Application app(g_argc, g_argv);
    TimedPlatform *timed = nullptr;
    if (prepared) {
        auto platform = std::make_unique<TimedPlatform>();
        timed = platform.get();
        setPlatform(std::move(platform));
    } else {
        setPlatform(std::make_unique<UnpreparedPlatform>());
    }
    Frmmain *form = Bench::startMainWindow(folder);
    if (!form || !QTest::qWaitForWindowExposed(form))
        return 1;
    // A reader clicks some while after the window shows; whatever the
    // program does once idle has run by then.
    QTest::qWait(500);
    form->Combo1->setCurrentIndex(mode);
    form->Text1->setText(search.text);
    PaintEnd list(form->ListView1->viewport());
    QList<double> box;
    QList<double> visible;
    for (int i = 0; i < std::max(2, runs); ++i) {
        BoxAnswerer answerer;
        list.paintedAt = 0;
        const qint64 clicked = monotonicNs();
        QTest::mouseClick(form->XpCommand1, Qt::LeftButton);
        // A list the box's own loop has not painted yet paints now (an empty
        // list cleared again may not paint at all).
        for (int round = 0; round < 10 && list.paintedAt == 0; ++round)
            QCoreApplication::processEvents();
        if (answerer.paintedAt == 0)
            return 1;
        box << double(answerer.paintedAt - clicked) / 1e6;
        visible << double(std::max(answerer.paintedAt, list.paintedAt) - clicked) / 1e6;
        QTest::qWait(50);
    }
    const QString key = searchKey(mode, search);
    if (!prepared) {
        report(QStringLiteral("unprepared box first ") + key, box.constFirst());
        UnloadAllForms();
        return 0;
    }
    report(QStringLiteral("box first ") + key, box.takeFirst(), form->ListView1->listCount());
    report(QStringLiteral("box made ready ") + key, timed->preparing);
    report(QStringLiteral("box later ") + key, median(box));
    report(QStringLiteral("visible first ") + key, visible.takeFirst());
    report(QStringLiteral("visible later ") + key, median(visible));
    UnloadAllForms();
    return 0;
}

// --- the run -------------------------------------------------------------

struct Figure
{
    double ms = 0;
    qint64 rows = -1;
};
using Figures = QMap<QString, Figure>;

// Runs this program as a child and collects the figures it reports; on the
// offscreen platform unless the real one (an X server) is asked for.
Figures runChild(const QStringList &arguments, bool onX = false)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), onX ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    const double started = double(monotonicNs()) / 1e6;
    child.start(QCoreApplication::applicationFilePath(), QStringList {QStringLiteral("--child")} + arguments);
    child.waitForFinished(-1);
    Figures figures;
    figures.insert(QStringLiteral("started at"), {started, -1});
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith('@'))
            continue;
        const QList<QByteArray> fields = line.mid(1).split('\t');
        figures.insert(QString::fromUtf8(fields.value(0)), {fields.value(1).toDouble(), fields.value(2).toLongLong()});
    }
    // Qt's remarks on the offscreen platform are shown only when a child fails.
    if (child.exitCode() != 0 || figures.isEmpty())
        Bench::print(QStringLiteral("child %1 failed:\n%2")
                         .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(child.readAllStandardError())));
    return figures;
}

// A figure by name; the largest author's name differs between scales.
Figure figure(const Figures &figures, const QString &name)
{
    if (name.startsWith(QStringLiteral("largest"))) {
        for (auto it = figures.cbegin(); it != figures.cend(); ++it) {
            if (it.key().startsWith(QStringLiteral("largest")))
                return it.value();
        }
    }
    return figures.value(name);
}

QString ms(double value)
{
    return QString::number(value, 'f', value < 10 ? 2 : 1);
}

struct ScaleFigures
{
    Figures window;
    Figures baselines;
    Figures firsts; // each search alone in a fresh process: the store's and the real box's
    double startup = 0;
    double bareStartup = 0;
    double startupTotal = 0;
    double bareStartupTotal = 0;
    QList<double> startupRatios; // of each alternating pair, from starting the process
    qint64 size = 0;
    qint64 sizeWithout = 0;
};

// Whether the real box can be measured: an X server to show it on.
bool haveX()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

ScaleFigures measure(const QString &catalogue, int runs, int startups)
{
    ScaleFigures scale;
    QTemporaryDir work;
    const QString copy = work.filePath(QString::fromUtf16(kCatalogueFileName));
    QFile::copy(catalogue, copy);
    scale.size = QFileInfo(catalogue).size();
    scale.sizeWithout = Bench::sizeWithoutIndex(catalogue, work.path());
    // The copies above leave hundreds of megabytes to write back; written
    // while a start-up is timed, they would be timed with it.
    ::sync();

    QList<double> ours;
    QList<double> bare;
    QList<double> oursTotal;
    QList<double> bareTotal;
    for (int i = 0; i < startups; ++i) {
        const Figures o = runChild({QStringLiteral("startup"), work.path()});
        const Figures b = runChild({QStringLiteral("bare"), work.path()});
        ours << o.value(QStringLiteral("startup")).ms;
        bare << b.value(QStringLiteral("startup")).ms;
        const auto sinceSpawn = [](const Figures &f) {
            return f.value(QStringLiteral("painted at")).ms - f.value(QStringLiteral("started at")).ms;
        };
        oursTotal << sinceSpawn(o);
        bareTotal << sinceSpawn(b);
        scale.startupRatios << sinceSpawn(o) / sinceSpawn(b);
    }
    scale.startup = median(ours);
    scale.bareStartup = median(bare);
    scale.startupTotal = median(oursTotal);
    scale.bareStartupTotal = median(bareTotal);
    scale.window = runChild({QStringLiteral("window"), work.path(), QString::number(runs)});
    scale.baselines = runChild({QStringLiteral("baselines"), copy, QString::number(runs)});
    for (int mode = 0; mode < 4; ++mode) {
        for (int text = 0; text < searches().size(); ++text) {
            const QStringList which {QString::number(runs), QString::number(mode), QString::number(text)};
            scale.firsts.insert(runChild(QStringList {QStringLiteral("storefirst"), copy} + which));
            if (haveX())
                scale.firsts.insert(runChild(QStringList {QStringLiteral("box"), work.path()} + which, true));
            // What making the box ready saves, beside it: one character and no hits.
            if (haveX() && (text == 0 || searches().at(text).label == QByteArrayView("no hits")))
                scale.firsts.insert(runChild(QStringList {QStringLiteral("unprepared"), work.path()} + which, true));
        }
    }
    return scale;
}

// "min / median / max" of a list of figures.
QString spread(QList<double> values, int decimals)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty())
        return QStringLiteral("-");
    return QStringLiteral("%1 / %2 / %3")
        .arg(values.constFirst(), 0, 'f', decimals)
        .arg(median(values), 0, 'f', decimals)
        .arg(values.constLast(), 0, 'f', decimals);
}

// A table's column: its heading and its width, negative to align it left.
struct Column
{
    QString heading;
    int width = 0;
};

// The headings of a table's columns, one space between them.
void printHeader(const QList<Column> &columns)
{
    QStringList cells;
    for (const Column &column : columns)
        cells << QStringLiteral("%1").arg(column.heading, column.width);
    Bench::print(cells.join(QLatin1Char(' ')));
}

void printScale(const QString &name, const ScaleFigures &scale, double searchTarget)
{
    Bench::print(QString());
    Bench::print(QStringLiteral("== %1 the corpus: %2 MB catalogue, %3 MB without the search index (+%4%)")
                     .arg(name)
                     .arg(double(scale.size) / 1e6, 0, 'f', 1)
                     .arg(double(scale.sizeWithout) / 1e6, 0, 'f', 1)
                     .arg(100.0 * double(scale.size - scale.sizeWithout) / double(scale.sizeWithout), 0, 'f', 1));
    Bench::print(QStringLiteral("start-up, from starting the process to the main window painted with its tree: %1 ms,"
                                " a bare Qt window with the same tree %2 ms (medians): %3x")
                     .arg(ms(scale.startupTotal), ms(scale.bareStartupTotal))
                     .arg(scale.startupTotal / scale.bareStartupTotal, 0, 'f', 2));
    Bench::print(QStringLiteral("  each of the %1 alternating pairs' ratio, min / median / max: %2")
                     .arg(scale.startupRatios.size())
                     .arg(spread(scale.startupRatios, 2)));
    Bench::print(QStringLiteral("  of which after the application object: %1 ms against %2 ms: %3x")
                     .arg(ms(scale.startup), ms(scale.bareStartup))
                     .arg(scale.startup / scale.bareStartup, 0, 'f', 2));
    for (auto it = scale.window.cbegin(); it != scale.window.cend(); ++it) {
        if (it.key().startsWith(QStringLiteral("largest")) || it.key().startsWith(QStringLiteral("favourites")))
            Bench::print(QStringLiteral("%1 %2 ms, %3 rows").arg(it.key(), -32).arg(ms(it.value().ms), 8).arg(it.value().rows));
    }
    Bench::print(QStringLiteral("%1 %2 ms, %3 rows")
                     .arg(QStringLiteral("text search finding every poem"), -32)
                     .arg(ms(scale.window.value(QStringLiteral("text every poem")).ms), 8)
                     .arg(scale.window.value(QStringLiteral("text every poem")).rows));
    Bench::print(QStringLiteral("memory: %1 MB after start-up, %2 MB with every poem listed, peak %3 MB")
                     .arg(scale.window.value(QStringLiteral("memory after start-up")).ms, 0, 'f', 1)
                     .arg(scale.window.value(QStringLiteral("memory after every poem listed")).ms, 0, 'f', 1)
                     .arg(scale.window.value(QStringLiteral("peak memory")).ms, 0, 'f', 1));
    Bench::print(QStringLiteral("searches, the store and list part (offscreen, the box answered at once): click to list"
                                " painted (list ms); the store's search alone, median (store ms) and the first of a"
                                " fresh process, SQLite's cache empty, the system's file cache warm, what the store"
                                " reads once a connection read before (store 1st); one plain LIKE statement reading the ids"
                                " (LIKE ms); memmem over the texts in memory"
                                " (memmem ms); x: how many times faster the store is than each"));
    printHeader({{QStringLiteral("mode, text"), -16}, {QStringLiteral("rows"), 7}, {QStringLiteral("list ms"), 7},
        {QStringLiteral("store ms"), 8}, {QStringLiteral("store 1st"), 9}, {QStringLiteral("LIKE ms"), 8},
        {QStringLiteral("memmem ms"), 9}, {QStringLiteral("store xLIKE"), 11}, {QStringLiteral("xmemmem"), 7}});
    for (int mode = 0; mode < 4; ++mode) {
        for (const Search &search : searches()) {
            const QString key = searchKey(mode, search);
            const Figure ours = scale.window.value(key);
            const Figure store = scale.baselines.value(QStringLiteral("store ") + key);
            const Figure first = scale.firsts.value(QStringLiteral("store first ") + key);
            const Figure like = scale.baselines.value(QStringLiteral("like ") + key);
            const Figure memmem = scale.baselines.value(QStringLiteral("memmem ") + key);
            const bool agree = ours.rows == like.rows && like.rows == memmem.rows && store.rows == like.rows;
            Bench::print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9%10")
                             .arg(key, -16)
                             .arg(ours.rows, 7)
                             .arg(ms(ours.ms), 7)
                             .arg(ms(store.ms), 8)
                             .arg(ms(first.ms), 9)
                             .arg(ms(like.ms), 8)
                             .arg(ms(memmem.ms), 9)
                             .arg(like.ms / store.ms, 11, 'f', 1)
                             .arg(memmem.ms / store.ms, 7, 'f', 2)
                             .arg(agree ? QString()
                                        : QStringLiteral("  (rows differ: list %1, store %2, LIKE %3, memmem %4)")
                                              .arg(ours.rows)
                                              .arg(store.rows)
                                              .arg(like.rows)
                                              .arg(memmem.rows)));
        }
    }
    if (!scale.firsts.contains(QStringLiteral("box first ") + searchKey(0, searches().constFirst()))) {
        Bench::print(QStringLiteral("the real box: not measured (no X server, and xvfb-run not found)"));
        return;
    }
    Bench::print(QStringLiteral("searches as the reader sees them (an X server, the real platform and its real box, each"
                                " search in a fresh process): click to the \"搜索完成！\" box painted (box), and to the box"
                                " and the list both painted (shown), for the first search of the process (1st) and the"
                                " median of the later ones; unready 1st: the first box painted when the box was not made"
                                " ready after the window's first paint (1 char and no hits only); xLIKE: how many times"
                                " faster the later click to shown is than the plain LIKE statement; target: %1 ms to"
                                " shown, the first included, and 5x LIKE")
                     .arg(searchTarget));
    QList<double> readying;
    for (auto it = scale.firsts.cbegin(); it != scale.firsts.cend(); ++it) {
        if (it.key().startsWith(QStringLiteral("box made ready ")))
            readying << it.value().ms;
    }
    Bench::print(QStringLiteral("making the box ready after the window's first paint held the event loop for (ms, min / median"
                                " / max over the processes): %1")
                     .arg(spread(readying, 1)));
    Bench::print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                     .arg(QStringLiteral("mode, text"), -16)
                     .arg(QStringLiteral("rows"), 7)
                     .arg(QStringLiteral("unready 1st"), 11)
                     .arg(QStringLiteral("box 1st"), 8)
                     .arg(QStringLiteral("box"), 7)
                     .arg(QStringLiteral("shown 1st"), 9)
                     .arg(QStringLiteral("shown"), 7)
                     .arg(QStringLiteral("xLIKE"), 7)
                     .arg(QStringLiteral("target")));
    for (int mode = 0; mode < 4; ++mode) {
        for (const Search &search : searches()) {
            const QString key = searchKey(mode, search);
            const Figure boxFirst = scale.firsts.value(QStringLiteral("box first ") + key);
            const Figure box = scale.firsts.value(QStringLiteral("box later ") + key);
            const Figure shownFirst = scale.firsts.value(QStringLiteral("visible first ") + key);
            const Figure shown = scale.firsts.value(QStringLiteral("visible later ") + key);
            const Figure like = scale.baselines.value(QStringLiteral("like ") + key);
            const QString unready = QStringLiteral("unprepared box first ") + key;
            const bool fast = std::max(shownFirst.ms, shown.ms) <= searchTarget;
            const bool faster = like.ms >= 5 * shown.ms;
            Bench::print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                             .arg(key, -16)
                             .arg(boxFirst.rows, 7)
                             .arg(scale.firsts.contains(unready) ? ms(scale.firsts.value(unready).ms) : QStringLiteral("-"), 11)
                             .arg(ms(boxFirst.ms), 8)
                             .arg(ms(box.ms), 7)
                             .arg(ms(shownFirst.ms), 9)
                             .arg(ms(shown.ms), 7)
                             .arg(like.ms / shown.ms, 7, 'f', 1)
                             .arg(fast && faster ? QStringLiteral("met")
                                     : fast      ? QStringLiteral("<=%1 ms, not 5x LIKE").arg(searchTarget)
                                                 : QStringLiteral("MISSED")));
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
        const QString what = QString::fromLocal8Bit(argv[2]);
        const QString where = QString::fromLocal8Bit(argv[3]);
        const int runs = argc >= 5 ? std::max(1, std::atoi(argv[4])) : 1;
        if (what == QStringLiteral("startup"))
            return childStartup(where);
        if (what == QStringLiteral("bare"))
            return childBareStartup(where);
        if (what == QStringLiteral("window"))
            return childWindow(where, runs);
        if (what == QStringLiteral("baselines"))
            return childBaselines(where, runs);
        // One search: its mode and the place of its text in searches().
        const int mode = argc >= 7 ? std::atoi(argv[5]) : -1;
        const int text = argc >= 7 ? std::atoi(argv[6]) : -1;
        if (mode < 0 || mode > 3 || text < 0 || text >= searches().size())
            return 2;
        if (what == QStringLiteral("storefirst"))
            return childStoreFirst(where, runs, mode, searches().at(text));
        if (what == QStringLiteral("box") || what == QStringLiteral("unprepared"))
            return childBox(where, runs, mode, searches().at(text), what == QStringLiteral("box"));
        return 2;
    }

    // The real box needs an X server: without one, the whole run goes under
    // a virtual one of its own (the children share it).
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("YMX_BENCH_UNDER_XVFB")) {
        qputenv("YMX_BENCH_UNDER_XVFB", "1");
        std::vector<char *> command {const_cast<char *>("xvfb-run"), const_cast<char *>("-a"), const_cast<char *>("-s"),
            const_cast<char *>("-screen 0 1280x1024x24")};
        for (int i = 0; i < argc; ++i)
            command.push_back(argv[i]);
        command.push_back(nullptr);
        ::execvp(command.front(), command.data());
        // No xvfb-run: the run goes on without the real box.
    }

    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const QStringList options {QStringLiteral("--cache"), QStringLiteral("--runs"), QStringLiteral("--scales")};
    const QString cache = Bench::option(arguments, QStringLiteral("--cache"),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bench-cache")));
    const int runs = std::max(1, Bench::option(arguments, QStringLiteral("--runs"), QStringLiteral("7")).toInt());
    const QStringList scales
        = Bench::option(arguments, QStringLiteral("--scales"), QStringLiteral("third,whole,triple")).split(QLatin1Char(','));
    const QString corpus = Bench::corpusFolder(Bench::withoutOptions(arguments, options));

    QMap<int, ScaleFigures> measured;
    const QList<QPair<QString, Bench::Scale>> all {{QStringLiteral("third"), Bench::Scale::Third},
        {QStringLiteral("whole"), Bench::Scale::Whole}, {QStringLiteral("triple"), Bench::Scale::Triple}};
    for (const auto &[name, scale] : all) {
        if (!scales.contains(name))
            continue;
        const QString catalogue = Bench::cachedCatalogue(scale, cache, corpus);
        Bench::print(QStringLiteral("measuring %1 the corpus (%2 runs each)...").arg(Bench::scaleName(scale)).arg(runs));
        measured.insert(int(scale), measure(catalogue, runs, std::max(3, runs / 2 + 1)));
    }
    for (auto it = measured.cbegin(); it != measured.cend(); ++it)
        printScale(
            Bench::scaleName(Bench::Scale(it.key())), it.value(), Bench::Scale(it.key()) == Bench::Scale::Triple ? 40 : 20);

    // How each figure grows with the catalogue.
    if (measured.size() > 1) {
        Bench::print(QString());
        Bench::print(QStringLiteral("== growth: ms (memory and catalogue in MB), and the factor against the smallest"));
        QList<Column> header {{QStringLiteral("figure"), -32}};
        for (auto it = measured.cbegin(); it != measured.cend(); ++it)
            header.append({Bench::scaleName(Bench::Scale(it.key())), 18});
        printHeader(header);
        const ScaleFigures &first = measured.first();
        const auto row = [&](const QString &name, const std::function<double(const ScaleFigures &)> &value) {
            QStringList cells {QStringLiteral("%1").arg(name, -32)};
            for (auto it = measured.cbegin(); it != measured.cend(); ++it)
                cells
                    << QStringLiteral("%1 (x%2)").arg(ms(value(it.value())), 9).arg(value(it.value()) / value(first), 4, 'f', 1);
            Bench::print(cells.join(QLatin1Char(' ')));
        };
        row(QStringLiteral("start-up"), [](const ScaleFigures &s) { return s.startupTotal; });
        row(QStringLiteral("bare tree window"), [](const ScaleFigures &s) { return s.bareStartupTotal; });
        for (auto it = first.window.cbegin(); it != first.window.cend(); ++it) {
            const QString &key = it.key();
            if (key == QStringLiteral("list paints") || key == QStringLiteral("started at"))
                continue;
            row(key.startsWith(QStringLiteral("largest")) ? QStringLiteral("largest author") : key,
                [key](const ScaleFigures &s) { return figure(s.window, key).ms; });
        }
        row(QStringLiteral("catalogue MB"), [](const ScaleFigures &s) { return double(s.size) / 1e6; });
    }
    return 0;
}
