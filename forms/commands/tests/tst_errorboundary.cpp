// A database error raised where the toolkit entered the program's code (a
// slot, the poem list's titles read while it paints, an event handler)
// stops at that boundary and reaches the error report without unwinding
// through the toolkit: the application's last-resort catch in notify() is
// never reached. The report then shows the error from the event loop and
// ends the program.
#include "app/application.h"
#include "commandsfixture.h"
#include "platform/boundary.h"
#include "store/cataloguestore.h"
#include "store/databaseerror.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace {

Application &app()
{
    return *static_cast<Application *>(QCoreApplication::instance());
}

QString describe(const DatabaseError &error)
{
    return QString::number(error.number()) + u": "_s + error.description();
}

// Stands in for the application's report while it lives, recording each
// error handed over.
class RecordedErrors
{
public:
    RecordedErrors()
        : m_previous(Boundary::setReport([this](std::exception_ptr error) { record(error); }))
    {
    }
    ~RecordedErrors() { Boundary::setReport(std::move(m_previous)); }
    RecordedErrors(const RecordedErrors &) = delete;
    RecordedErrors &operator=(const RecordedErrors &) = delete;

    QStringList errors;

private:
    void record(const std::exception_ptr &error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const DatabaseError &raised) {
            errors << describe(raised);
        } catch (const std::exception &raised) {
            errors << QString::fromLocal8Bit(raised.what());
        }
    }

    Boundary::Report m_previous;
};

// A form whose mouse handler reads the store and fails, guarded as every
// handler that reads the store is.
class GuardedForm : public QWidget
{
protected:
    void mousePressEvent(QMouseEvent *) override
    {
        Boundary::guard([] { throw DatabaseError(3021, u"no current row"_s); });
    }
};

// A widget that counts the presses that reach it.
class PressCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

class TestErrorBoundary : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_f.setUp(); }
    void cleanup() { m_f.tearDown(); }
    void errorStopsWhereTheToolkitEntered_data();
    void errorStopsWhereTheToolkitEntered();
    // Last: the program is ending afterwards.
    void reportShowsTheErrorFromTheEventLoopAndEnds();

private:
    void openAuthorWithAnUntitledPoem();

    CommandsFixture m_f;
};

void TestErrorBoundary::openAuthorWithAnUntitledPoem()
{
    m_f.cat->setNull(u"shici"_s, m_f.jingyesi, u"Title"_s);
    m_f.clickNode(ItemKey::author(CatalogueStore::idFromText(m_f.libai)));
}

void TestErrorBoundary::errorStopsWhereTheToolkitEntered_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("error");
    // Listing the author's poems reads whether each has a title.
    QTest::newRow("a slot: the tree opens an author") << u"tree"_s << u"94: Invalid use of Null: shici.Title"_s;
    QTest::newRow("a slot: a menu entry refills the tree") << u"menu"_s << u"94: Invalid use of Null: niandai.niandai"_s;
    QTest::newRow("the list's titles, read while it paints") << u"paint"_s << u"1: no such table: shici"_s;
    QTest::newRow("an event handler") << u"handler"_s << u"3021: no current row"_s;
}

void TestErrorBoundary::errorStopsWhereTheToolkitEntered()
{
    QFETCH(QString, entry);
    QFETCH(QString, error);
    RecordedErrors report;
    GuardedForm form;
    if (entry == u"tree"_s) {
        openAuthorWithAnUntitledPoem();
    } else if (entry == u"menu"_s) {
        m_f.cat->setNull(u"niandai"_s, m_f.tang, u"niandai"_s);
        m_f.menu().mRefresh->trigger();
    } else if (entry == u"paint"_s) {
        m_f.cat->db().execute(u"DROP TABLE shici"_s);
        m_f.form->showPoemList({CatalogueStore::idFromText(m_f.jingyesi)});
        m_f.form->ListView1->grab();
    } else {
        form.resize(50, 50);
        form.show();
        QTest::mouseClick(&form, Qt::LeftButton);
    }
    QCOMPARE(app().lastResortCatches(), 0);
    QVERIFY(!report.errors.isEmpty());
    // A handler the toolkit calls again after the first failure (the tree's
    // click and its current node, each row of the list) hands the same
    // error over again; the report shows only the first.
    for (const QString &handed : std::as_const(report.errors))
        QCOMPARE(handed, error);
    QVERIFY((*m_f.fake)->messages.isEmpty());
}

void TestErrorBoundary::reportShowsTheErrorFromTheEventLoopAndEnds()
{
    openAuthorWithAnUntitledPoem();
    QCOMPARE(app().lastResortCatches(), 0);
    // Not yet, while the toolkit's frames that called the slot may still
    // be on the stack; but the user's input stops at once.
    QVERIFY((*m_f.fake)->messages.isEmpty());
    PressCounter other;
    other.resize(50, 50);
    other.show();
    QTest::mouseClick(&other, Qt::LeftButton);
    QCOMPARE(other.presses, 0);

    QCoreApplication::sendPostedEvents();
    const auto &fake = **m_f.fake;
    QCOMPARE(fake.messages.size(), 1);
    QCOMPARE(fake.messages.constFirst().icon, Platform::Icon::Critical);
    QCOMPARE(fake.messages.constFirst().title, u"吟墨轩"_s);
    QCOMPARE(fake.messages.constFirst().text, u"运行时错误 '94':\r\n\r\nInvalid use of Null: shici.Title"_s);
    QCOMPARE(fake.exitStatuses, QList<int> {1});
    QCOMPARE(app().lastResortCatches(), 0);
}

int main(int argc, char **argv)
{
    // The report lives in the program's own QApplication.
    Application app(argc, argv);
    TestErrorBoundary test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorboundary.moc"
