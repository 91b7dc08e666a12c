// Installs the build into a staging folder and checks what a desktop and a
// package manager see: every file in its place, the desktop entry and the
// metainfo valid, the installed program making the user's catalogue from
// the packaged one and keeping it, and the Debian package holding the same
// files.
#include "store/catalogue.h"
#include "store/cataloguewriter.h"
#include "support/testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// The build defines this id. It is the file name of the desktop entry, the metainfo and the icons,
// and the tests also expect it inside the first two, so all of them have to change together.
const QString kAppId = QStringLiteral(YMX_APP_ID);
const QList<int> kIconSizes = {16, 32, 48, 64, 128, 256, 512};

struct Run
{
    // Stays -1 for a tool that did not start, ran past its deadline or crashed, so a check against
    // 0 covers these cases too.
    int exitCode = -1;
    QString output;
};

// Runs a tool to its end, with a deadline far beyond what it needs.
Run run(const QString &program, const QStringList &arguments, int deadlineMs = 120000)
{
    QProcess process;
    // Error messages arrive in the same stream as normal output, so a failed check can print
    // whatever the tool said.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {-1, program + u": "_s + process.errorString()};
    if (!process.waitForFinished(deadlineMs)) {
        process.kill();
        // Waits again after the kill, so the process has really ended before its QProcess is
        // destroyed.
        process.waitForFinished();
        return {-1, program + u": did not finish"_s};
    }
    // After a crash the exit code means nothing, so it is replaced by -1.
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, QString::fromLocal8Bit(process.readAll())};
}

// Whether the process holds the file open, as /proc lists its descriptors.
bool holdsOpen(qint64 pid, const QString &path)
{
    // The links under /proc show resolved paths, so the path is resolved as well. For a file that
    // does not exist yet the result is empty, and the answer is then false. It is worked out
    // afresh on every call, which lets a caller poll for a file the process has still to create.
    const QString target = QFileInfo(path).canonicalFilePath();
    // Descriptors may be sockets or pipes, whose links point to no real path; QDir::System keeps
    // such entries in the listing. A process that has ended gives no entries, hence false.
    QDirIterator it(u"/proc/%1/fd"_s.arg(pid), QDir::System | QDir::Files);
    while (it.hasNext()) {
        it.next();
        if (!target.isEmpty() && it.fileInfo().symLinkTarget() == target)
            return true;
    }
    return false;
}

bool hasEra(const QString &catalogue, const QString &name)
{
    const auto db = Catalogue::open(catalogue);
    return !OpenRecordset(*db, Queries::eraByName(name))->Eof();
}

} // namespace

// Qt Test calls initTestCase first and runs the other slots in the order of their declaration; if
// it fails, none of them run. They share the staging folder and the list of its files made there,
// and do not install again.
class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installHoldsEveryFile();
    void iconsHaveTheirSizes_data();
    void iconsHaveTheirSizes();
    void desktopEntryNamesTheProgram();
    void metainfoDescribesTheProgram();
    void validatorsPass_data();
    void validatorsPass();
    void programKeepsTheUsersCatalogue();
    void packageHoldsTheInstall();

private:
    QString staged(const QString &relative) const { return m_stage.filePath(relative); }
    // Gives a path relative to the staging folder, the form used in m_files and in the package's
    // listing. To open such a file, pass the result through staged().
    QString prefixed(const QString &relative) const { return u"usr/"_s + relative; }
    QString desktopEntry() const { return prefixed(QStringLiteral(YMX_DATADIR) + u"/applications/"_s + kAppId + u".desktop"_s); }
    QString metainfo() const { return prefixed(QStringLiteral(YMX_DATADIR) + u"/metainfo/"_s + kAppId + u".metainfo.xml"_s); }
    QString starter() const { return prefixed(QStringLiteral(YMX_PKGDATADIR) + u"/Update.DLL"_s); }
    QString icon(int size) const
    {
        // Both %1 take the size: 48 gives icons/hicolor/48x48/apps/ and then the id with .png.
        return prefixed(QStringLiteral(YMX_DATADIR) + u"/icons/hicolor/%1x%1/apps/"_s.arg(size) + kAppId + u".png"_s);
    }

    QTemporaryDir m_stage;
    QStringList m_files; // every file installed, relative to the staging folder
};

void TestInstall::initTestCase()
{
    QVERIFY(m_stage.isValid());
    // The prefix given here replaces the configured one, so the files land under usr in the
    // staging folder and the system is left alone.
    const Run install = run(
        QStringLiteral(YMX_CMAKE), {u"--install"_s, QStringLiteral(YMX_BUILD_DIR), u"--prefix"_s, m_stage.filePath(u"usr"_s)});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    // Hidden files are listed too, so a stray dot file in the install shows up as a difference.
    QDirIterator it(m_stage.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        m_files << QDir(m_stage.path()).relativeFilePath(it.next());
    // The iterator promises no order; the later comparisons are between sorted lists.
    m_files.sort();
}

void TestInstall::installHoldsEveryFile()
{
    // The lists must be equal, so an extra file fails the test just as a missing one does. A newly
    // installed file has to be added here.
    QStringList expected = {
        prefixed(QStringLiteral(YMX_BINDIR) + u"/yinmoxuan"_s),
        prefixed(QStringLiteral(YMX_BINDIR) + u"/yinmoxuan-import"_s),
        starter(),
        desktopEntry(),
        metainfo(),
        prefixed(QStringLiteral(YMX_DOCDIR) + u"/copyright"_s),
    };
    for (const int size : kIconSizes)
        expected << icon(size);
    expected.sort();
    QCOMPARE(m_files, expected);

    for (const QString &program : {u"yinmoxuan"_s, u"yinmoxuan-import"_s})
        QVERIFY(QFileInfo(staged(prefixed(QStringLiteral(YMX_BINDIR) + u"/"_s + program))).isExecutable());
    // The packaged catalogue is the one the build wrote, and a catalogue.
    QCOMPARE(fileContent(staged(starter())), fileContent(QStringLiteral(YMX_BUILD_STARTER)));
    QVERIFY(hasEra(staged(starter()), u"唐"_s));
    // The corpus's licence travels with the catalogue made from it.
    QVERIFY(fileContent(staged(prefixed(QStringLiteral(YMX_DOCDIR) + u"/copyright"_s))).contains("The MIT License"));
}

void TestInstall::iconsHaveTheirSizes_data()
{
    QTest::addColumn<int>("size");
    for (const int size : kIconSizes)
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void TestInstall::iconsHaveTheirSizes()
{
    QFETCH(int, size);
    const QImage image(staged(icon(size)));
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
}

void TestInstall::desktopEntryNamesTheProgram()
{
    QHash<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(fileContent(staged(desktopEntry()))).split(u'\n');
    for (const QString &line : lines) {
        // "Exec=yinmoxuan" has its sign at 4, giving the key "Exec" and the value "yinmoxuan".
        // Group headings and blank lines have no sign and are passed over. Groups are not told
        // apart: a key that appears twice keeps its last value.
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    QCOMPARE(keys.value(u"Type"_s), u"Application"_s);
    QCOMPARE(keys.value(u"Name"_s), u"吟墨轩"_s);
    QCOMPARE(keys.value(u"Name[zh_CN]"_s), u"吟墨轩"_s);
    QCOMPARE(keys.value(u"Exec"_s), u"yinmoxuan"_s);
    QCOMPARE(keys.value(u"Icon"_s), kAppId);
    // The list may end in a semicolon, which would otherwise add an empty category.
    const QStringList categories = keys.value(u"Categories"_s).split(u';', Qt::SkipEmptyParts);
    QVERIFY(categories.contains(u"Education"_s));
    QVERIFY(categories.contains(u"Literature"_s));
}

void TestInstall::metainfoDescribesTheProgram()
{
    QXmlStreamReader xml(fileContent(staged(metainfo())));
    const QStringList leaves = {u"id"_s, u"launchable"_s, u"name"_s, u"image"_s};
    QHash<QString, QString> texts; // the first of each leaf element
    QHash<QString, int> counts;
    // The loop also ends at the first XML error, so hasError() must be asked before the collected
    // texts mean anything.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        ++counts[name];
        // readElementText() moves past the closing tag and raises an error on a child element, so
        // it is called just for these names and just the first time each appears.
        if (leaves.contains(name) && !texts.contains(name))
            texts.insert(name, xml.readElementText().trimmed());
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(texts.value(u"id"_s), kAppId);
    QCOMPARE(texts.value(u"launchable"_s), kAppId + u".desktop"_s);
    QCOMPARE(texts.value(u"name"_s), u"吟墨轩"_s);
    QVERIFY(counts.value(u"p"_s) >= 1);
    QVERIFY(texts.value(u"image"_s).startsWith(u"https://"_s));
    QCOMPARE(counts.value(u"release"_s), 1);
}

void TestInstall::validatorsPass_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("desktop-file-validate") << u"desktop-file-validate"_s << QStringList {staged(desktopEntry())};
    // --no-net: the screenshot's address is not fetched.
    QTest::newRow("appstreamcli") << u"appstreamcli"_s << QStringList {u"validate"_s, u"--no-net"_s, staged(metainfo())};
}

void TestInstall::validatorsPass()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    // A missing validator fails the test and does not skip it, so the check cannot drop out
    // unnoticed.
    QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), qPrintable(tool + u" is missing: scripts/setup.sh installs it"_s));
    const Run check = run(tool, arguments);
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
}

void TestInstall::programKeepsTheUsersCatalogue()
{
    // An empty home folder, as for a user who has never started the program.
    QTemporaryDir home;
    const QString user = home.filePath(u".local/share/yinmoxuan/Update.DLL"_s);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With XDG_DATA_HOME set, the user's data would not be looked for under HOME, and the test
    // could reach the real user's catalogue. keys() returns a list of its own, so removing entries
    // while looping is fine.
    for (const QString &name : env.keys()) {
        if (name.startsWith(u"XDG_"_s))
            env.remove(name);
    }
    env.insert(u"HOME"_s, home.path());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);

    // Starts the installed program, waits until it has the user's catalogue
    // open, and sees that it goes on running; then ends it.
    const auto startOnce = [&] {
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(staged(prefixed(QStringLiteral(YMX_BINDIR) + u"/yinmoxuan"_s)), {});
        QVERIFY(program.waitForStarted());
        // Whatever check fails, the program is not left running.
        const auto end = qScopeGuard([&] {
            program.kill();
            program.waitForFinished();
        });
        const qint64 pid = program.processId();
        // The second condition stops the wait early when the program dies. The check of its state
        // below then fails and shows its output, where a timeout would show none.
        QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(pid, user) || program.state() == QProcess::NotRunning, 60000);
        // A start that fails ends within moments; this one must not.
        program.waitForFinished(2000);
        QVERIFY2(program.state() == QProcess::Running, qPrintable(QString::fromLocal8Bit(program.readAll())));
        QVERIFY(holdsOpen(pid, user));
        program.terminate();
        QVERIFY(program.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(program.readAll());
        QVERIFY2(!output.contains(u"运行时错误"_s), qPrintable(output));
    };

    startOnce();
    // A failed QVERIFY inside the lambda returns from the lambda alone, so the test has to stop
    // itself here.
    if (QTest::currentTestFailed())
        return;
    // The first start copied the packaged catalogue, and left that as it was.
    QCOMPARE(fileContent(user), fileContent(staged(starter())));
    QCOMPARE(fileContent(staged(starter())), fileContent(QStringLiteral(YMX_BUILD_STARTER)));

    // A change of the user's, which the next start must not undo.
    const QString era = u"测试年代"_s;
    {
        // The block closes the transaction and then the connection before the program starts again
        // on the same file.
        const auto db = Catalogue::open(user);
        const auto transaction = Catalogue::beginTransaction(*db);
        CatalogueWriter(*db).addEra(era);
        transaction->commit();
    }
    startOnce();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(hasEra(user, era));
    // The era is in the user's copy alone, so the write did not reach the packaged file.
    QVERIFY(!hasEra(staged(starter()), era));
}

void TestInstall::packageHoldsTheInstall()
{
#ifdef YMX_SANITIZE
    QSKIP("no package is made of a sanitizer build");
#endif
    const QDir build(QStringLiteral(YMX_BUILD_DIR));
    const QString pattern = u"yinmoxuan_%1_*.deb"_s.arg(QStringLiteral(YMX_VERSION));
    // Packages left by earlier runs are removed first, so the single match found afterwards was
    // made by this run.
    for (const QString &old : build.entryList({pattern}, QDir::Files))
        QVERIFY(QFile::remove(build.filePath(old)));
    const Run cpack = run(QStringLiteral(YMX_CPACK), {u"--config"_s, build.filePath(u"CPackConfig.cmake"_s)}, 300000);
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.output));
    const QStringList made = build.entryList({pattern}, QDir::Files);
    QCOMPARE(made.size(), 1);
    const QString package = build.filePath(made.constFirst());

    // dpkg-deb -c lists "-rwxr-xr-x root/root 123 2024-01-01 00:00 ./usr/bin/yinmoxuan".
    const Run contents = run(u"dpkg-deb"_s, {u"-c"_s, package});
    QCOMPARE(contents.exitCode, 0);
    QStringList files;
    for (const QString &line : contents.output.split(u'\n', Qt::SkipEmptyParts)) {
        // Only regular files start with "-"; folders start with "d" and are left out, as they are
        // in m_files. The last field, "./usr/bin/yinmoxuan", loses its first two characters and
        // becomes "usr/bin/yinmoxuan". This relies on paths without spaces.
        if (line.startsWith(u'-'))
            files << line.section(u' ', -1).mid(2);
    }
    files.sort();
    QCOMPARE(files, m_files);

    // Asked for several fields, dpkg-deb prints each with its name in front; asked for one, it
    // prints the bare value, and the checks below would not match.
    const Run fields = run(u"dpkg-deb"_s, {u"-f"_s, package, u"Package"_s, u"Version"_s, u"Depends"_s});
    QCOMPARE(fields.exitCode, 0);
    QVERIFY2(fields.output.contains(u"Package: yinmoxuan\n"_s), qPrintable(fields.output));
    // Any patch number passes, but a new major or minor version needs this pattern changed.
    QVERIFY2(fields.output.contains(QRegularExpression(u"Version: 3\\.0\\.\\d+\n"_s)), qPrintable(fields.output));
    // What dpkg-shlibdeps found, and what it cannot see.
    for (const QString &dependency :
        {u"libqt6widgets6"_s, u"libsqlite3-0"_s, u"libopencc1.1"_s, u"qt6-qpa-plugins"_s, u"fonts-noto-cjk"_s})
        QVERIFY2(fields.output.contains(dependency), qPrintable(fields.output));
}

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
