// bench-find [CORPUS] [--catalogue PATH] [--triple PATH] [--cache DIR]
//            [--runs N] [--only TEXT]
//
// Times the advanced search on a whole-corpus catalogue opened as the program
// opens it: working out every poem's form where the catalogue keeps none yet,
// the first searches after opening (which read the lists the search keeps
// until the catalogue changes), then every combination of field, era,
// author, form, tune and order with texts of one, two, four and five
// characters and none, and the rows of the longest result read for the list.
// The same filters then run on a catalogue of three times the corpus. Last,
// in the real window (offscreen), a key typed into its text field, from the
// key event to the results painted, for a few filters, first and median.
//
// Without --catalogue it imports the corpus first; the catalogue of three
// times the corpus is --triple, else bench-search's in the cache folder (made
// there if missing). Given catalogues are copied and left as they were.
// --only runs just the filters whose name holds the text (to profile them).

#include "app/application.h"
#include "benchcatalogues.h"
#include "benchsupport.h"
#include "benchwindow.h"
#include "find/advancedsearchwindow.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/cataloguewriter.h"
#include "store/poemforms.h"
#include "store/recordset.h"
#include "support/fakeplatform.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void prepareForms()
{
    QElapsedTimer timer;
    timer.start();
    const bool formed = PoemForms::isCurrent(*CatalogueConnection);
    PoemForms::prepare(*CatalogueConnection);
    Bench::print(formed ? QStringLiteral("forms kept already")
                        : QStringLiteral("forms worked out on opening: %1 ms").arg(msSince(timer), 0, 'f', 1));
}

std::optional<QString> eraKey(const QString &name)
{
    for (const Era &era : CatalogueStore::eras()) {
        if (era.name == name)
            return era.key;
    }
    return std::nullopt;
}

// The first searches of a catalogue just opened: each reads what the search
// keeps from then on.
void timeFirstSearches()
{
    for (const FilterOrder order : {FilterOrder::Catalogue, FilterOrder::Fame}) {
        PoemFilter filter;
        filter.order = order;
        QElapsedTimer timer;
        timer.start();
        const qsizetype rows = CatalogueStore::findPoems(filter).size();
        Bench::print(QStringLiteral("first search after opening, \"\" all%1: %2 rows, %3 ms")
                         .arg(order == FilterOrder::Fame ? QStringLiteral(" by fame") : QString())
                         .arg(rows)
                         .arg(msSince(timer), 0, 'f', 2));
    }
}

// Every combination of the filter's parts; returns the longest result.
QList<CatalogueId> timeFilters(int runs, const QString &only)
{
    const QString texts[]
        = {QString(), QStringLiteral("月"), QStringLiteral("明月"), QStringLiteral("春风得意"), QStringLiteral("床前明月光")};
    const std::pair<const char *, FilterField> fields[] = {{"title", FilterField::Title}, {"text", FilterField::Text},
        {"author", FilterField::Author}, {"notes", FilterField::Notes}, {"all", FilterField::All}};
    const std::optional<QString> eras[] = {std::nullopt, eraKey(QStringLiteral("唐"))};
    const QString authors[] = {QString(), QStringLiteral("李白")};
    const std::pair<PoemForm, QString> forms[]
        = {{PoemForm::Any, {}}, {PoemForm::QiJue, {}}, {PoemForm::Ci, {}}, {PoemForm::Ci, QStringLiteral("浣溪沙")}};

    QList<CatalogueId> longest;
    for (const QString &text : texts) {
        for (const auto &[fieldName, field] : fields) {
            if (text.isEmpty() && field != FilterField::All)
                continue; // without a text the field changes nothing
            for (const auto &era : eras) {
                for (const QString &author : authors) {
                    for (const auto &[form, tune] : forms) {
                        for (const FilterOrder order : {FilterOrder::Catalogue, FilterOrder::Fame}) {
                            const PoemFilter filter {text, field, era, author, form, tune, order};
                            const QString name
                                = QStringLiteral("\"%1\" %2%3%4%5%6%7")
                                      .arg(text, QString::fromLatin1(fieldName))
                                      .arg(era ? QStringLiteral(" 唐") : QString())
                                      .arg(author.isEmpty() ? QString() : QStringLiteral(" ") + author)
                                      .arg(form == PoemForm::Any ? QString() : QStringLiteral(" form %1").arg(int(form)))
                                      .arg(tune.isEmpty() ? QString() : QStringLiteral(" ") + tune)
                                      .arg(order == FilterOrder::Fame ? QStringLiteral(" by fame") : QString());
                            if (!only.isEmpty() && !name.contains(only))
                                continue;
                            Bench::time(
                                name, runs,
                                [&] {
                                    const QList<CatalogueId> found = CatalogueStore::findPoems(filter);
                                    if (found.size() > longest.size())
                                        longest = found;
                                    return int(found.size());
                                },
                                QStringLiteral("rows"));
                        }
                    }
                }
            }
        }
    }
    return longest;
}

// The catalogue at path (copied), its forms, first searches and filters.
void timeCatalogue(const QString &path, int runs, const QString &only)
{
    Bench::openCatalogue(path);
    prepareForms();
    timeFirstSearches();
    const QList<CatalogueId> longest = timeFilters(runs, only);
    if (only.isEmpty()) {
        Bench::time(
            QStringLiteral("foundPoems, the first 1,000 of the longest result"), runs,
            [&] { return int(CatalogueStore::foundPoems(longest.mid(0, 1000)).size()); }, QStringLiteral("rows"));
        Bench::time(
            QStringLiteral("tunes"), runs, [] { return int(CatalogueStore::tunes().size()); }, QStringLiteral("tunes"));
        Bench::time(
            QStringLiteral("authorNamesStarting 王"), runs,
            [] { return int(CatalogueStore::authorNamesStarting(QStringLiteral("王"), 20).size()); }, QStringLiteral("names"));
    }
    CatalogueConnection.reset();
}

// The catalogue of three times the corpus is made without the poems' fame.
// Each of its poems takes the fame of the whole corpus's poem in its place
// (its id, counted over again past the last), so that ordering by fame
// sorts as many poems, as often equal, as there.
void lendFame(const QString &whole, qint64 wholeLastId)
{
    const Query fameRows {QStringLiteral("poem_fame"), {}, Query::Compare::None, {}, {}};
    if (!OpenRecordset(*CatalogueConnection, fameRows)->Eof() || wholeLastId <= 0)
        return;
    QHash<qint64, double> fame;
    {
        auto source = Catalogue::open(whole);
        for (auto rs = OpenRecordset(*source, fameRows); !rs->Eof(); rs->MoveNext())
            fame.insert(rs->text(QStringLiteral("poem")).toLongLong(), rs->text(QStringLiteral("fame")).toDouble());
    }
    const QList<CatalogueId> poems = CatalogueStore::findPoems(PoemFilter {});
    sqlite::Transaction transaction(*CatalogueConnection);
    CatalogueWriter writer(*CatalogueConnection);
    qsizetype lent = 0;
    for (const CatalogueId id : poems) {
        if (const auto known = fame.constFind((id - 1) % wholeLastId + 1); known != fame.cend()) {
            writer.addFame(QString::number(id), *known);
            ++lent;
        }
    }
    transaction.commit();
    Bench::print(QStringLiteral("fame lent from the whole corpus to %1 poems").arg(lent));
}

struct Typed
{
    QString text; // typed into the field, its last key timed
    QString era;
    QString author;
    QString form;
    bool byFame = false;
};

void choose(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(text.isEmpty() ? 0 : box->findText(text));
}

// In the real window: the filter set up, the text but its last key in the
// field, then that key typed (for no text, the one character there
// deleted), timed from the key event until the results have painted. The
// window's pause for the typing (AdvancedSearchWindow::kPauseMs) is left out:
// the search runs at once, as when the pause has passed.
void timeTyping(const QString &folder, int runs)
{
    Frmmain *form = Bench::startMainWindow(folder);
    if (!form) {
        Bench::print(QStringLiteral("the program did not start on %1").arg(folder));
        return;
    }
    AdvancedSearchWindow &window = AdvancedSearchWindow::open(*form);
    window.resize(900, 700);
    Bench::PaintCounter painted(window.Results->viewport());
    const Typed filters[] = {
        {QString(), {}, {}, {}, false},
        {QStringLiteral("月"), {}, {}, {}, false},
        {QStringLiteral("明月"), {}, {}, {}, false},
        {QStringLiteral("春风得意"), {}, {}, {}, false},
        {QStringLiteral("床前明月光"), {}, {}, {}, false},
        {QString(), {}, {}, {}, true},
        {QStringLiteral("月"), {}, {}, {}, true},
        {QString(), QStringLiteral("唐"), {}, {}, false},
        {QStringLiteral("月"), QStringLiteral("唐"), {}, {}, false},
        {QStringLiteral("明月"), QStringLiteral("唐"), {}, {}, true},
        {QString(), {}, QStringLiteral("李白"), {}, false},
        {QStringLiteral("月"), {}, QStringLiteral("李白"), {}, true},
        {QString(), {}, {}, QStringLiteral("七言绝句"), false},
        {QStringLiteral("月"), {}, {}, QStringLiteral("七言绝句"), true},
        {QStringLiteral("春风得意"), QStringLiteral("唐"), {}, QStringLiteral("七言绝句"), false},
    };
    for (const Typed &typed : filters) {
        choose(window.Era, typed.era);
        window.Author->setText(typed.author);
        choose(window.Form, typed.form);
        window.Order->setCurrentIndex(window.Order->findData(int(typed.byFame ? FilterOrder::Fame : FilterOrder::Catalogue)));
        const QString before = typed.text.isEmpty() ? QStringLiteral("月") : typed.text.chopped(1);
        QList<double> ms;
        int rows = 0;
        for (int run = 0; run < runs; ++run) {
            window.Text->setText(before);
            window.search();
            Bench::settle(painted);
            QElapsedTimer timer;
            timer.start();
            if (typed.text.isEmpty())
                QTest::keyClick(window.Text, Qt::Key_Backspace);
            else
                QTest::sendKeyEvent(QTest::Click, window.Text, Qt::Key_unknown, typed.text.right(1), Qt::NoModifier);
            if (window.searchPending())
                window.search();
            Bench::settle(painted);
            ms << msSince(timer);
            rows = window.foundCount();
        }
        const double first = ms.constFirst();
        std::sort(ms.begin(), ms.end());
        Bench::print(QStringLiteral("key to painted \"%1\"%2%3%4%5 %6 rows  first %7 ms  median %8 ms")
                         .arg(typed.text)
                         .arg(typed.era.isEmpty() ? QString() : QStringLiteral(" ") + typed.era)
                         .arg(typed.author.isEmpty() ? QString() : QStringLiteral(" ") + typed.author)
                         .arg(typed.form.isEmpty() ? QString() : QStringLiteral(" ") + typed.form)
                         .arg(typed.byFame ? QStringLiteral(" by fame") : QString(), -24)
                         .arg(rows, 7)
                         .arg(first, 9, 'f', 2)
                         .arg(ms.at(ms.size() / 2), 9, 'f', 2));
    }
    window.close();
}

// Arguments for the application, which reads none.
int g_argc = 1;
char g_name[] = "bench-find";
char *g_argv[] = {g_name, nullptr};

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QStringList ownOptions {QStringLiteral("--triple"), QStringLiteral("--cache"), QStringLiteral("--only")};
    const std::unique_ptr<Bench::CatalogueRun> catalogue = Bench::prepareCatalogueRun(arguments, 5, ownOptions);
    if (!catalogue)
        return 1;
    // The window keeps its settings in the run's folder, not the reader's.
    qputenv("XDG_CONFIG_HOME", catalogue->folder.filePath(QStringLiteral("config")).toLocal8Bit());
    Application app(g_argc, g_argv);
    const int runs = catalogue->runs;
    const QString only = Bench::option(arguments, QStringLiteral("--only"), QString());

    Bench::print(QStringLiteral("the whole corpus"));
    timeCatalogue(catalogue->path, runs, only);
    Bench::openCatalogue(catalogue->path);
    const QList<CatalogueId> wholePoems = CatalogueStore::findPoems(PoemFilter {});
    const qint64 wholeLastId = wholePoems.isEmpty() ? 0 : wholePoems.constLast();
    CatalogueConnection.reset();

    QString triple = Bench::option(arguments, QStringLiteral("--triple"), QString());
    if (triple.isEmpty()) {
        const QString cache = Bench::option(arguments, QStringLiteral("--cache"),
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bench-cache")));
        triple = Bench::cachedCatalogue(Bench::Scale::Triple, cache,
            Bench::corpusFolder(Bench::withoutOptions(
                arguments, QStringList {QStringLiteral("--catalogue"), QStringLiteral("--runs")} + ownOptions)));
    }
    QTemporaryDir tripleFolder;
    const QString triplePath = tripleFolder.filePath(QStringLiteral("Update.DLL"));
    if (!tripleFolder.isValid() || !QFile::copy(triple, triplePath)) {
        Bench::print(QStringLiteral("cannot copy %1").arg(triple));
        return 1;
    }
    Bench::openCatalogue(triplePath);
    const qsizetype poems = CatalogueStore::findPoems(PoemFilter {}).size();
    lendFame(catalogue->path, wholeLastId);
    CatalogueConnection.reset();
    Bench::print(QStringLiteral("three times the corpus: %1 poems").arg(poems));
    timeCatalogue(triplePath, runs, only);
    QFile::remove(triplePath);

    FakePlatformScope fake;
    Bench::print(QStringLiteral("the window, on the whole corpus"));
    timeTyping(catalogue->folder.path(), runs);
    return 0;
}
