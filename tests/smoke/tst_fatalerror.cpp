// The real program, under a window manager, on catalogues with a row it
// cannot read: the error box is painted and answered with a key like any
// other box, the program then ends with a non-zero status, and the catalogue
// is left as it was.
#include "store/sqlite.h"
#include "support/testcatalogue.h"
#include "support/xdesktop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QTest>

#include <optional>

#ifndef YMX_PROGRAM
#error "YMX_PROGRAM names the program's executable"
#endif

using namespace Qt::StringLiterals;

namespace {

const QString kMainWindowTitle = u"吟墨轩 v3.0"_s;
const QString kErrorBoxTitle = u"吟墨轩"_s;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Painted: a box shows mostly its window colour, with its text and button
// drawn in darker ink. A box that is never painted shows whatever lay under
// it on the screen.
bool painted(WId box)
{
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(XDesktop::geometry(box));
    const QRgb window = QApplication::palette().color(QPalette::Window).rgb() & RGB_MASK;
    qsizetype background = 0;
    qsizetype ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y) & RGB_MASK;
            background += pixel == window;
            ink += qGray(pixel) < 96;
        }
    }
    const qsizetype all = qsizetype(image.width()) * image.height();
    return all > 0 && background * 2 > all && ink > 20;
}

} // namespace

class TestFatalError : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void errorBoxIsShownThenTheProgramEnds_data();
    void errorBoxIsShownThenTheProgramEnds();
    void hostileCatalogueAtStartUp_data();
    void hostileCatalogueAtStartUp();

private:
    QProcess m_program;
};

void TestFatalError::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished();
    }
}

void TestFatalError::errorBoxIsShownThenTheProgramEnds_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("whileLoading");
    // Opening the author fills the list, which reads every poem's title.
    QTest::newRow("after start-up: a poem without a title") << u"shici"_s << u"Title"_s << false;
    // The tree reads every era's name while the main window loads.
    QTest::newRow("while the main window loads: an era without a name") << u"niandai"_s << u"niandai"_s << true;
}

void TestFatalError::errorBoxIsShownThenTheProgramEnds()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, whileLoading);

    TestCatalogue cat;
    const QString era = cat.addEra(u"唐"_s);
    const QString author = cat.addAuthor(u"李白"_s, era, u"字太白"_s);
    const QString poem = cat.addPoem(author, u"静夜思"_s, u"床前明月光"_s, u"五言绝句"_s, u"0"_s);
    cat.setNull(table, table == u"shici"_s ? poem : era, column);
    // The program opens the Update.DLL of its own folder.
    const QString program = QDir(cat.folder()).filePath(u"yinmoxuan"_s);
    QVERIFY(QFile::copy(QStringLiteral(YMX_PROGRAM), program));
    const QByteArray before = contents(cat.path());
    QVERIFY(!before.isEmpty());

    m_program.start(program, {});
    QVERIFY(m_program.waitForStarted());
    const qint64 pid = m_program.processId();

    if (!whileLoading) {
        QTRY_VERIFY_WITH_TIMEOUT(!XDesktop::windowsOf(pid, kMainWindowTitle).isEmpty(), 20000);
        const QString main = QString::number(XDesktop::windowsOf(pid, kMainWindowTitle).constFirst());
        // The era, the tree's first row, then the keyboard opens its author.
        XDesktop::xdotool({u"windowactivate"_s, main});
        XDesktop::xdotool({u"mousemove"_s, u"--window"_s, main, u"60"_s, u"93"_s, u"click"_s, u"1"_s});
        XDesktop::xdotool({u"key"_s, u"Right"_s, u"Down"_s});
    }

    QTRY_VERIFY_WITH_TIMEOUT(!XDesktop::windowsOf(pid, kErrorBoxTitle).isEmpty(), 20000);
    const WId box = XDesktop::windowsOf(pid, kErrorBoxTitle).constFirst();
    if (whileLoading)
        QVERIFY(XDesktop::windowsOf(pid, kMainWindowTitle).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(painted(box), 10000);

    // Answered from the keyboard, as a person would.
    XDesktop::xdotool({u"windowactivate"_s, QString::number(box)});
    QTRY_COMPARE(XDesktop::xdotool({u"getactivewindow"_s}), QString::number(box));
    XDesktop::xdotool({u"key"_s, u"Return"_s});
    QVERIFY(m_program.waitForFinished(20000));

    const QString err = QString::fromLocal8Bit(m_program.readAllStandardError());
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 1);
    QVERIFY2(err.contains(u"运行时错误 '94'"_s) && err.contains(table + QLatin1Char('.') + column), qPrintable(err));
    QCOMPARE(contents(cat.path()), before);
    QCOMPARE(QDir(cat.folder()).entryList(QDir::Files | QDir::Hidden), (QStringList {u"Update.DLL"_s, u"yinmoxuan"_s}));
}

void TestFatalError::hostileCatalogueAtStartUp_data()
{
    QTest::addColumn<QString>("hostile");
    QTest::addColumn<QString>("error"); // the report's first line; empty: the program starts
    QTest::newRow("random bytes") << u"random"_s << u"运行时错误 '26'"_s;
    QTest::newRow("a required column missing") << u"column"_s << u"运行时错误 '1'"_s;
    QTest::newRow("locked by another process for a moment") << u"locked"_s << QString();
}

void TestFatalError::hostileCatalogueAtStartUp()
{
    QFETCH(QString, hostile);
    QFETCH(QString, error);

    TestCatalogue cat;
    cat.addEra(u"唐"_s);
    if (hostile == u"column"_s)
        cat.db().execute(u"ALTER TABLE shici RENAME COLUMN Title TO Heading"_s);
    cat.uninstall();
    if (hostile == u"random"_s) {
        QFile file(cat.path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QRandomGenerator bytes(14);
        for (int i = 0; i < 8192; ++i)
            file.putChar(char(bytes.bounded(256)));
    }
    const QString program = QDir(cat.folder()).filePath(u"yinmoxuan"_s);
    QVERIFY(QFile::copy(QStringLiteral(YMX_PROGRAM), program));
    const QByteArray before = contents(cat.path());

    // This process holds the file's lock, as another copy of the program
    // does while it commits, and lets go a moment after the start.
    std::optional<sqlite::Database> holder;
    if (hostile == u"locked"_s) {
        holder.emplace(cat.path(), sqlite::Database::Mode::ReadWrite);
        holder->execute(u"BEGIN EXCLUSIVE"_s);
    }
    m_program.start(program, {});
    QVERIFY(m_program.waitForStarted());
    const qint64 pid = m_program.processId();
    if (holder) {
        QTest::qWait(1500);
        holder->execute(u"COMMIT"_s);
        holder.reset();
    }

    if (error.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(!XDesktop::windowsOf(pid, kMainWindowTitle).isEmpty(), 20000);
        QVERIFY(XDesktop::windowsOf(pid, kErrorBoxTitle).isEmpty());
        QCOMPARE(m_program.state(), QProcess::Running);
        m_program.terminate();
        QVERIFY(m_program.waitForFinished(20000));
    } else {
        // The box, painted and answered; then the program ends, having shown
        // no main window.
        QTRY_VERIFY_WITH_TIMEOUT(!XDesktop::windowsOf(pid, kErrorBoxTitle).isEmpty(), 20000);
        const WId box = XDesktop::windowsOf(pid, kErrorBoxTitle).constFirst();
        QTRY_VERIFY_WITH_TIMEOUT(painted(box), 10000);
        QVERIFY(XDesktop::windowsOf(pid, kMainWindowTitle).isEmpty());
        XDesktop::xdotool({u"windowactivate"_s, QString::number(box)});
        QTRY_COMPARE(XDesktop::xdotool({u"getactivewindow"_s}), QString::number(box));
        XDesktop::xdotool({u"key"_s, u"Return"_s});
        QVERIFY(m_program.waitForFinished(20000));
        const QString err = QString::fromLocal8Bit(m_program.readAllStandardError());
        QCOMPARE(m_program.exitCode(), 1);
        QVERIFY2(err.contains(error), qPrintable(err));
    }
    QCOMPARE(contents(cat.path()), before);
    QCOMPARE(QDir(cat.folder()).entryList(QDir::Files | QDir::Hidden), (QStringList {u"Update.DLL"_s, u"yinmoxuan"_s}));
}

QTEST_MAIN(TestFatalError)
#include "tst_fatalerror.moc"
