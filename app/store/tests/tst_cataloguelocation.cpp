#include "store/cataloguelocation.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The files stand in for catalogues: what is copied where is told by content.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(content) == content.size();
}

} // namespace

class TestCatalogueLocation : public QObject
{
    Q_OBJECT

private slots:
    void prepareFindsOrMakesTheCatalogue_data();
    void prepareFindsOrMakesTheCatalogue();
    void starterIsInThePackagesDataFolder();
    void userDataFolderIsTheProgramsDataLocation_data();
    void userDataFolderIsTheProgramsDataLocation();
};

void TestCatalogueLocation::prepareFindsOrMakesTheCatalogue_data()
{
    // Which files there are beforehand, and which file the program then
    // opens with what in it. "blocked": a file stands where the user's data
    // folder would be made; "dangling": a broken link stands in the user's
    // catalogue's place, so the copy cannot be put there. "portableLink": a
    // link stands in the program's folder, leading to a file that is not
    // there ("dangling") or round to itself ("loop"): it is the catalogue
    // meant, and the user's is not fallen back on.
    QTest::addColumn<bool>("portable");
    QTest::addColumn<bool>("user");
    QTest::addColumn<bool>("starter");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<QString>("portableLink");
    QTest::addColumn<QString>("opens");
    QTest::addColumn<QByteArray>("holding");

    const QString portable = u"portable"_s, user = u"user"_s;
    QTest::newRow("portable only") << true << false << false << false << false << QString() << portable << "portable"_ba;
    QTest::newRow("portable before the user's")
        << true << true << true << false << false << QString() << portable << "portable"_ba;
    QTest::newRow("the user's own") << false << true << false << false << false << QString() << user << "user"_ba;
    QTest::newRow("the user's is never replaced") << false << true << true << false << false << QString() << user << "user"_ba;
    QTest::newRow("first start copies the starter")
        << false << false << true << false << false << QString() << user << "starter"_ba;
    QTest::newRow("nothing to open or copy") << false << false << false << false << false << QString() << user << QByteArray();
    QTest::newRow("the user's folder cannot be made")
        << false << false << true << true << false << QString() << user << QByteArray();
    QTest::newRow("a dangling link beside the program")
        << false << true << true << false << false << u"dangling"_s << portable << QByteArray();
    QTest::newRow("a link loop beside the program")
        << false << true << true << false << false << u"loop"_s << portable << QByteArray();
    QTest::newRow("the copy cannot be put in place")
        << false << false << true << false << true << QString() << user << QByteArray();
}

void TestCatalogueLocation::prepareFindsOrMakesTheCatalogue()
{
    QFETCH(bool, portable);
    QFETCH(bool, user);
    QFETCH(bool, starter);
    QFETCH(bool, blocked);
    QFETCH(bool, dangling);
    QFETCH(QString, portableLink);
    QFETCH(QString, opens);
    QFETCH(QByteArray, holding);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString programFolder = root.filePath(u"bin"_s);
    const QString userFolder = root.filePath(u"data/yinmoxuan"_s);
    QVERIFY(QDir().mkpath(programFolder));
    const CatalogueLocation location(programFolder, userFolder);
    QCOMPARE(location.portableCatalogue(), programFolder + u"/Update.DLL"_s);
    QCOMPARE(location.userCatalogue(), userFolder + u"/Update.DLL"_s);

    if (portable)
        QVERIFY(writeFile(location.portableCatalogue(), "portable"));
    if (user)
        QVERIFY(writeFile(location.userCatalogue(), "user"));
    if (starter)
        QVERIFY(writeFile(location.starterCatalogue(), "starter"));
    if (blocked)
        QVERIFY(writeFile(root.filePath(u"data"_s), "a file, not a folder"));
    if (dangling) {
        QVERIFY(QDir().mkpath(userFolder));
        QVERIFY(QFile::link(root.filePath(u"nowhere"_s), location.userCatalogue()));
    }
    if (portableLink == u"dangling"_s)
        QVERIFY(QFile::link(root.filePath(u"unplugged/Update.DLL"_s), location.portableCatalogue()));
    if (portableLink == u"loop"_s) {
        QVERIFY(QFile::link(programFolder + u"/loop.DLL"_s, location.portableCatalogue()));
        QVERIFY(QFile::link(location.portableCatalogue(), programFolder + u"/loop.DLL"_s));
    }
    // A failed copy says why on stderr, at each start.
    if (blocked || dangling) {
        for (int start = 0; start < 2; ++start)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^cannot make the catalogue: "_s));
    }

    const QString expected = opens == u"portable"_s ? location.portableCatalogue() : location.userCatalogue();
    // Asking where the catalogue is changes nothing.
    QCOMPARE(location.catalogue(), expected);
    QCOMPARE(QFileInfo::exists(location.userCatalogue()), user);

    QCOMPARE(location.prepare(), expected);
    QCOMPARE(fileContent(expected), holding);
    QCOMPARE(QFileInfo::exists(expected), !holding.isEmpty());
    // Nothing else is touched: the starter stays, the user's catalogue is
    // there only when it was or was made, with no temporary file beside it,
    // and no empty folder is left when nothing was made.
    if (starter)
        QCOMPARE(fileContent(location.starterCatalogue()), "starter"_ba);
    if (portable)
        QCOMPARE(fileContent(location.portableCatalogue()), "portable"_ba);
    if (user)
        QCOMPARE(fileContent(location.userCatalogue()), "user"_ba);
    const bool userMade = user || dangling || (opens == u"user"_s && !holding.isEmpty());
    QCOMPARE(QFileInfo::exists(userFolder), userMade);
    if (userMade)
        QCOMPARE(QDir(userFolder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {u"Update.DLL"_s});
    if (dangling)
        QCOMPARE(QFileInfo(location.userCatalogue()).symLinkTarget(), root.filePath(u"nowhere"_s));
    if (blocked)
        QCOMPARE(fileContent(root.filePath(u"data"_s)), "a file, not a folder"_ba);

    // The next start finds the same catalogue and copies nothing again.
    QCOMPARE(location.prepare(), expected);
    QCOMPARE(fileContent(expected), holding);
}

void TestCatalogueLocation::starterIsInThePackagesDataFolder()
{
    // bin/yinmoxuan finds share/yinmoxuan/Update.DLL, however the tree is
    // called and wherever it was moved to.
    for (const QString &prefix : {u"/usr"_s, u"/tmp/stage/usr"_s, u"/home/诗/opt"_s}) {
        const CatalogueLocation location(prefix + u"/bin"_s, u"/home/u/.local/share/yinmoxuan"_s);
        QCOMPARE(location.starterCatalogue(), prefix + u"/share/yinmoxuan/Update.DLL"_s);
    }
}

void TestCatalogueLocation::userDataFolderIsTheProgramsDataLocation_data()
{
    QTest::addColumn<bool>("testMode");
    QTest::newRow("XDG_DATA_HOME") << false;
    QTest::newRow("test mode") << true;
}

void TestCatalogueLocation::userDataFolderIsTheProgramsDataLocation()
{
    QFETCH(bool, testMode);
    QTemporaryDir dataHome;
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    QStandardPaths::setTestModeEnabled(testMode);
    // The importer has an application name of its own and still writes
    // where the program reads.
    for (const QString &name : {u"yinmoxuan"_s, u"yinmoxuan-import"_s}) {
        QCoreApplication::setApplicationName(name);
        const QString folder = CatalogueLocation::userDataFolder();
        QCoreApplication::setApplicationName(u"yinmoxuan"_s);
        QCOMPARE(folder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        if (!testMode)
            QCOMPARE(folder, dataHome.path() + u"/yinmoxuan"_s);
        QCOMPARE(CatalogueLocation::ofThisProgram().userCatalogue(), folder + u"/Update.DLL"_s);
    }
    QStandardPaths::setTestModeEnabled(false);
    if (hadDataHome)
        qputenv("XDG_DATA_HOME", oldDataHome);
    else
        qunsetenv("XDG_DATA_HOME");
}

QTEST_GUILESS_MAIN(TestCatalogueLocation)
#include "tst_cataloguelocation.moc"
