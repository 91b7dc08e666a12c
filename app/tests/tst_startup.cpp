/*
 * Runs the program's start, error reports, form unloading and lock waits inside one test process,
 * with FakePlatformScope recording message boxes, exit statuses and opened addresses for the tests
 * to read back. StartProgram takes a folder and a callback that stands in for showing the main
 * window, and it leaves its database in the global CatalogueConnection. That connection, the
 * pending error and the form registry are shared by the whole process, so a test that changes one
 * puts it back before it ends.
 */
#include "app/application.h"
#include "app/moddata.h"
#include "platform/formregistry.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/databaseerror.h"
#include "store/searchindex.h"
#include "support/fakeplatform.h"
#include "support/testcatalogue.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <functional>

namespace {

// A form that fails the way a database error would, from an event handler.
class FailingForm : public QWidget
{
protected:
    // The exception leaves through Qt's event delivery, the path a failed query in a real handler
    // would take.
    void mousePressEvent(QMouseEvent *) override { throw DatabaseError(3021, QStringLiteral("no current row")); }
};

// A widget that says when it is painted.
class PaintCounter : public QWidget
{
public:
    // May be empty: the window is shown first and given its callback later, and calling an empty
    // std::function would throw.
    std::function<void()> painted;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (painted)
            painted();
    }
};

// A widget that counts the presses that reach it.
class PressCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    // Without a call to the base class the press stays accepted, so it does not go on to the
    // parent widget.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

// Qt Test runs the slots in the order declared here, and each _data slot supplies the rows for the
// slot named like it.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void appFolderEndsInOneSeparator_data();
    void appFolderEndsInOneSeparator();
    void reportErrorShowsThePendingErrorOnce();
    void missingCatalogueEndsWithoutMainWindow();
    void notACatalogueEndsWithoutMainWindow();
    void goodCatalogueShowsMainWindow();
    void olderCatalogueIsIndexedOnOpen_data();
    void olderCatalogueIsIndexedOnOpen();
    void indexingShowsItsProgress();
    void unloadAllFormsGoesNewestFirst();
    void guardShowsDatabaseErrorAndEnds();
    void shellOpenHandsTheAddressOver();
    void shellOpenNamesAnAddressNothingOpens();
    void waitingForALockKeepsTheWindowsPainted();
};

void TestStartup::appFolderEndsInOneSeparator_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    // The root already is its own separator: adding another would give "//".
    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
    QTest::newRow("plain") << QStringLiteral("/opt/ymx") << QStringLiteral("/opt/ymx/");
    QTest::newRow("trailing") << QStringLiteral("/opt/ymx/") << QStringLiteral("/opt/ymx/");
    QTest::newRow("chinese") << QStringLiteral("/home/诗") << QStringLiteral("/home/诗/");
}

void TestStartup::appFolderEndsInOneSeparator()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(AppFolderOf(folder), expected);
    QVERIFY(AppFolder().endsWith(QLatin1Char('/')));
    QVERIFY(!AppFolder().endsWith(QStringLiteral("//")));
}

// The first call, with nothing pending, must stay silent. The second shows the error and sets its
// number back to 0, which is why the third adds no box.
void TestStartup::reportErrorShowsThePendingErrorOnce()
{
    FakePlatformScope fake;
    ReportError();
    QVERIFY(fake->messages.isEmpty());

    Err() = RuntimeError {3021, QStringLiteral("ADODB.Recordset"), QStringLiteral("BOF 或 EOF 中有一个是“真”")};
    ReportError();
    QCOMPARE(fake->messages.size(), 1);
    const auto &box = fake->messages.constFirst();
    QCOMPARE(box.title, QStringLiteral("VB 运行时错误"));
    QCOMPARE(box.text, QStringLiteral("VB 错误 #3021\r\n错误源： ADODB.Recordset\r\n\r\nDescription: BOF 或 EOF 中有一个是“真”"));
    QCOMPARE(box.icon, Platform::Icon::Critical);
    QCOMPARE(box.buttons, Platform::Buttons::Ok);
    QCOMPARE(Err().number, 0);

    ReportError();
    QCOMPARE(fake->messages.size(), 1);
}

// A start that fails returns nonzero, never calls the callback and shows one critical box. The box
// must hold 14, SQLite's code for a file it cannot open, and the file's name.
void TestStartup::missingCatalogueEndsWithoutMainWindow()
{
    FakePlatformScope fake;
    QTemporaryDir dir;
    bool shown = false;
    QVERIFY(StartProgram(dir.path(), [&] { shown = true; }) != 0);
    QVERIFY(!shown);
    QCOMPARE(fake->messages.size(), 1);
    QCOMPARE(fake->messages.constFirst().icon, Platform::Icon::Critical);
    QVERIFY(fake->messages.constFirst().text.contains(QStringLiteral("14")));
    QVERIFY(fake->messages.constFirst().text.contains(QStringLiteral("Update.DLL")));
    // Hidden entries are listed too, so an empty database or a side file created by the failed
    // open would be noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // A failed start must not leave a half-opened connection behind for later code to use.
    QVERIFY(!CatalogueConnection);
}

void TestStartup::notACatalogueEndsWithoutMainWindow()
{
    FakePlatformScope fake;
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Update.DLL")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // An empty file would pass as a new, empty database. These 4096 bytes are longer than SQLite's
    // 100-byte header and do not start like one, so the open ends in code 26, not a database.
    file.write(QByteArray(4096, 'x'));
    file.close();

    bool shown = false;
    QVERIFY(StartProgram(dir.path(), [&] { shown = true; }) != 0);
    QVERIFY(!shown);
    QCOMPARE(fake->messages.size(), 1);
    QVERIFY(fake->messages.constFirst().text.contains(QStringLiteral("26")));
    // The refused file stays alone in its folder and, as the next check shows, keeps its bytes:
    // the program neither replaces nor repairs it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList {QStringLiteral("Update.DLL")});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(4096, 'x'));
}

void TestStartup::goodCatalogueShowsMainWindow()
{
    FakePlatformScope fake;
    TestCatalogue cat;
    cat.addEra(QStringLiteral("唐"));
    bool shown = false;
    QCOMPARE(StartProgram(cat.folder(),
                 [&] {
                     shown = true;
                     // The connection is open before the main window loads.
                     auto rs = OpenRecordset(*CatalogueConnection, Queries::allEras());
                     // A failed check in here only leaves the lambda. The failure is still
                     // recorded, and the test goes on to its own checks.
                     QVERIFY(!rs->Eof());
                 }),
        0);
    QVERIFY(shown);
    QVERIFY(fake->messages.isEmpty());
    // Dropped while cat, and the folder it stands for, still exist.
    CatalogueConnection.reset();
}

// The states in which a catalogue's search index no longer answers for its tables; each must be
// noticed and mended when the program opens it.
enum class IndexLeft { Dropped, ListsDeleted, WrittenWithoutTriggers };

void TestStartup::olderCatalogueIsIndexedOnOpen_data()
{
    QTest::addColumn<IndexLeft>("left");
    QTest::newRow("as a version without the index left it") << IndexLeft::Dropped;
    QTest::newRow("its lists deleted by another program") << IndexLeft::ListsDeleted;
    QTest::newRow("a poem written while its triggers were dropped") << IndexLeft::WrittenWithoutTriggers;
}

void TestStartup::olderCatalogueIsIndexedOnOpen()
{
    QFETCH(IndexLeft, left);
    FakePlatformScope fake;
    TestCatalogue cat;
    const QString tang = cat.addEra(QStringLiteral("唐"));
    cat.addPoem(cat.addAuthor(QStringLiteral("李白"), tang), QStringLiteral("静夜思"), QStringLiteral("床前明月光"));
    switch (left) {
    case IndexLeft::Dropped:
        SearchIndex::drop(cat.db());
        break;
    case IndexLeft::ListsDeleted:
        // Lists written first: a new catalogue's rows are all in the log.
        SearchIndex::build(cat.db());
        cat.db().execute(QStringLiteral("DELETE FROM search_lists"));
        break;
    case IndexLeft::WrittenWithoutTriggers: {
        // The trigger's own text is kept, so that it can be put back exactly. Afterwards the
        // schema looks complete and only the index's content is out of step.
        auto trigger = cat.db().prepare(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'search_shici_update'"));
        QVERIFY(trigger.step());
        const QString sql = trigger.text(0);
        // Ends the read of the schema before the next statement changes it; sql already holds its
        // own copy of the text.
        trigger.reset();
        cat.db().execute(QStringLiteral("DROP TRIGGER search_shici_update"));
        cat.db().execute(QStringLiteral("UPDATE shici SET Text = '举头望明月'"));
        cat.db().execute(sql);
        break;
    }
    }
    // Without this a case that did no damage would pass, having tested nothing.
    QVERIFY(!SearchIndex::isCurrent(cat.db()));
    bool indexedBeforeShown = false;
    // Read inside the callback, since the index must be ready before the main window appears, not
    // merely by the time StartProgram returns.
    QCOMPARE(StartProgram(cat.folder(), [&] { indexedBeforeShown = SearchIndex::isCurrent(*CatalogueConnection); }), 0);
    QVERIFY(indexedBeforeShown);
    QVERIFY(fake->messages.isEmpty());
    // The LIKE query gives the expected answer, so the same texts serve each case. After the
    // update without triggers the poem reads 举头望明月: 明月 and 举头 must find it and 床前 must not, though
    // an index left as it was would answer the other way for the last two.
    for (const QString &text : {QStringLiteral("明月"), QStringLiteral("举头"), QStringLiteral("床前")}) {
        QList<CatalogueId> found;
        QList<CatalogueId> expected;
        CatalogueStore::searchPoems(SearchMode::Text, text, found);
        CatalogueStore::searchPoemsWithLike(SearchMode::Text, text, expected);
        QCOMPARE(found, expected);
    }
    CatalogueConnection.reset();
}

void TestStartup::indexingShowsItsProgress()
{
    IndexingProgress progress;
    // The dialog is made by the first report, so a catalogue that needs no indexing never has one.
    QVERIFY(!progress.dialog());
    progress(0, 4000);
    QProgressDialog *dialog = progress.dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->labelText(), IndexingProgress::kLabel);
    QVERIFY(!dialog->accessibleName().isEmpty());
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    progress(1000, 4000);
    // The value counts in thousandths of the total: 1000 of 4000 is 250, and 3000 of 4000 is 750.
    QCOMPARE(dialog->value(), 250);
    progress(3000, 4000);
    QCOMPARE(dialog->value(), 750);
    // Past the minimum duration the dialog is on screen until the work is done.
    dialog->show();
    // The report whose two numbers are equal ends the work and hides the dialog, which must still
    // exist for the check below.
    progress(4000, 4000);
    QVERIFY(!dialog->isVisible());
}

void TestStartup::unloadAllFormsGoesNewestFirst()
{
    // The registry is one for the process, so the count of 3 below also relies on no earlier test
    // leaving a form loaded.
    FormRegistry &registry = FormRegistry::instance();
    QStringList order;
    auto connection = connect(&registry, &FormRegistry::unloaded, this, [&](const QString &name) { order << name; });
    bool ended = false;
    registry.setOnEmpty([&] { ended = true; });

    const QStringList names = {QStringLiteral("Frmmain"), QStringLiteral("FrmMenu"), QStringLiteral("FrmNewTxt")};
    for (const QString &name : names) {
        auto *form = new QWidget;
        form->setObjectName(name);
        registry.load(form);
        form->show();
    }
    QCOMPARE(registry.count(), 3);

    UnloadAllForms();
    // The reverse of loading: Frmmain, loaded first, goes last.
    QCOMPARE(order, QStringList({QStringLiteral("FrmNewTxt"), QStringLiteral("FrmMenu"), QStringLiteral("Frmmain")}));
    QCOMPARE(registry.count(), 0);
    QVERIFY(ended);
    // This connection and the handler cleared next refer to local variables, and the registry
    // outlives them.
    disconnect(connection);
    registry.setOnEmpty({});
    // Deletions put off with deleteLater wait for an event loop, which this test never enters, so
    // any still pending are carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestStartup::guardShowsDatabaseErrorAndEnds()
{
    FakePlatformScope fake;
    FailingForm form;
    form.resize(50, 50);
    form.show();
    // The press throws, and the guard in Application turns the exception into one box and a
    // request to exit with status 1. The fake only notes that status, so the test can go on.
    QTest::mouseClick(&form, Qt::LeftButton);
    QCOMPARE(fake->messages.size(), 1);
    QCOMPARE(fake->messages.constFirst().text, QStringLiteral("运行时错误 '3021':\r\n\r\nno current row"));
    QCOMPARE(fake->exitStatuses, QList<int> {1});

    // From then on the forms hear nothing more from the user...
    PressCounter other;
    other.resize(50, 50);
    other.show();
    QTest::mouseClick(&other, Qt::LeftButton);
    QCOMPARE(other.presses, 0);
    // ...while the box on top, the error box of the real platform, does.
    QDialog box;
    box.setModal(true);
    // Made before the box is shown, so it appears along with it.
    auto *button = new PressCounter(&box);
    button->resize(30, 20);
    box.show();
    QCOMPARE(QApplication::activeModalWidget(), &box);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->presses, 1);
}

void TestStartup::shellOpenHandsTheAddressOver()
{
    FakePlatformScope fake;
    ShellOpen(nullptr, QStringLiteral("https://example.org/诗"));
    QCOMPARE(fake->openedUrls, QStringList {QStringLiteral("https://example.org/诗")});
}

void TestStartup::shellOpenNamesAnAddressNothingOpens()
{
    FakePlatformScope fake;
    // The fake still notes the address, which shows that opening was tried before the message.
    fake->openFails = true;
    QWidget owner;
    ShellOpen(&owner, QStringLiteral("https://example.org/诗"));
    QCOMPARE(fake->openedUrls, QStringList {QStringLiteral("https://example.org/诗")});
    QCOMPARE(fake->messages.size(), 1);
    QCOMPARE(fake->messages.constFirst().title, QStringLiteral("提示"));
    QCOMPARE(fake->messages.constFirst().icon, Platform::Icon::Information);
    QCOMPARE(fake->messages.constFirst().text,
        QStringLiteral("无法打开网页：没有找到可以打开它的浏览器。\n请在浏览器中打开这个地址：\nhttps://example.org/诗"));
}

void TestStartup::waitingForALockKeepsTheWindowsPainted()
{
    FakePlatformScope fake;
    TestCatalogue cat;
    cat.addEra(QStringLiteral("唐"));
    // A bound on the wait, should nothing end it: the test then fails.
    const auto wait = Catalogue::lockWait();
    // In force only while StartProgram opens the connection; the former value goes back straight
    // after, for whatever runs next.
    Catalogue::setLockWait(std::chrono::seconds(5));
    QCOMPARE(StartProgram(cat.folder(), {}), 0);
    Catalogue::setLockWait(wait);

    // Another connection holds the lock that keeps every reader out. The
    // window it waits under lets it go once it has been painted a few
    // times during the wait, with the wait cursor showing.
    cat.db().execute(QStringLiteral("BEGIN EXCLUSIVE; INSERT INTO niandai (niandai) VALUES ('宋');"));
    PaintCounter window;
    window.resize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QList<int> cursors;
    // Set only once the window is exposed, so its first paints are not counted. Paints one and two
    // each ask for another; the third commits, which frees the reader, and asks for no more. A
    // paint without an override cursor would add -1.
    window.painted = [&] {
        const QCursor *cursor = QApplication::overrideCursor();
        cursors << (cursor ? int(cursor->shape()) : -1);
        if (cursors.size() == 3)
            cat.db().execute(QStringLiteral("COMMIT"));
        else
            window.update();
    };
    // update() only posts a paint. It is delivered when events are next processed, which has to
    // happen inside the wait below.
    window.update();

    const QList<Era> eras = CatalogueStore::eras();
    // The second era is the one inserted under the lock, so the read finished after the commit.
    QCOMPARE(eras.size(), 2);
    QCOMPARE(cursors, QList<int>(3, int(Qt::WaitCursor)));
    // The cursor goes back once the program is back in its event loop.
    QTRY_VERIFY(!QApplication::overrideCursor());
    CatalogueConnection.reset();
}

int main(int argc, char **argv)
{
    // The guard lives in the program's own QApplication.
    Application app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
