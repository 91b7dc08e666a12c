// Start-up on hostile and odd catalogue files, in-process as main() starts
// the program, with the real main window and a fake platform that records
// the error box: each file gives a message with the error's number and
// description and ends the start without a main window, or, for a
// read-only catalogue, starts a program that browses and searches it and
// refuses a write with a clear error. Never a crash or a hang, and the file
// is left as it was, byte for byte and modification time.
#include "app/application.h"
#include "app/moddata.h"
#include "commands/frmmenu.h"
#include "main/frmmain.h"
#include "platform/formregistry.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/databaseerror.h"
#include "support/fakeplatform.h"
#include "support/otherinstance.h"
#include "support/testcatalogue.h"
#include "support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// What stands in the program's folder besides the file's bytes.
enum class Setup {
    File, // Update.DLL holds the bytes
    None, // no Update.DLL
    LockedAMoment, // another process holds the file's lock, then lets go
    LockedTooLong, // another process holds it past the lock wait
    ReadOnlyFile,
    ReadOnlyFolder,
    FolderInstead, // a folder named Update.DLL
    DanglingLink, // a symbolic link to a file that is not there
    LinkLoop, // a symbolic link that leads round to itself
    Fifo, // a named pipe called Update.DLL, which no one writes to
    LinkToFifo,
    LinkToDevice, // a symbolic link to /dev/zero
    LongFolder, // the catalogue in a folder whose path has the given length
};

struct Case
{
    Setup setup = Setup::File;
    QByteArray bytes;
    // The numbers the error may have; none: the program starts.
    QList<int> numbers;
    QString says; // part of the description
    int folderBytes = 0; // for LongFolder
};

// A small catalogue as the program writes it, and variants of it.
QByteArray g_good;

QByteArray withSql(const QString &sql)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"x.db"_s);
    {
        sqlite::Database db(path, sqlite::Database::Mode::ReadWriteCreate);
        if (!sql.isEmpty())
            db.execute(sql);
    }
    return fileContent(path);
}

QByteArray goodWith(const QString &sql)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"x.db"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(g_good) != g_good.size())
        return {};
    file.close();
    {
        sqlite::Database db(path, sqlite::Database::Mode::ReadWrite);
        db.execute(sql);
    }
    return fileContent(path);
}

QByteArray randomBytes(qsizetype size, quint32 seed, const QByteArray &prefix = {})
{
    QRandomGenerator generator(seed);
    QByteArray bytes = prefix;
    while (bytes.size() < size)
        bytes.append(char(generator.bounded(256)));
    return bytes;
}

// The four tables with one of them, or one of its columns, left out.
QString schemaWithout(const QString &table, const QString &column)
{
    const QList<QPair<QString, QStringList>> tables = {
        {u"niandai"_s, {u"id"_s, u"niandai"_s}},
        {u"zuozhe"_s, {u"id"_s, u"zz"_s, u"niandaiid"_s}},
        {u"xiaozhuan"_s, {u"zzid"_s, u"Text"_s}},
        {u"shici"_s, {u"id"_s, u"zzid"_s, u"Title"_s, u"Text"_s, u"js"_s, u"fav"_s}},
    };
    QString sql;
    for (const auto &[name, columns] : tables) {
        if (name == table && column.isEmpty())
            continue;
        QStringList kept = columns;
        if (name == table)
            kept.removeAll(column);
        sql += u"CREATE TABLE %1 (%2);"_s.arg(name, kept.join(u", "_s));
    }
    return sql;
}

struct FileState
{
    QByteArray bytes;
    QDateTime modified;
    QStringList entries;

    static FileState of(const QString &folder)
    {
        const QString path = QDir(folder).filePath(u"Update.DLL"_s);
        const QFileInfo info(path);
        // Only a file is read: a pipe would wait for a writer.
        return {info.isFile() ? fileContent(path) : QByteArray(), info.exists() ? info.lastModified() : QDateTime(),
            QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)};
    }
    bool operator==(const FileState &) const = default;
};

// A folder whose path is exactly bytes long, under base.
QString folderOfLength(const QString &base, int bytes)
{
    QString path = base;
    for (int left = bytes - int(path.toUtf8().size()); left > 0; left = bytes - int(path.toUtf8().size()))
        path += u'/' + QString(left > 201 ? 100 : left - 1, u'd');
    return QDir().mkpath(path) ? path : QString();
}

// The number and description of the error a write raises; 0 for none.
QPair<int, QString> errorOf(const std::function<void()> &write)
{
    try {
        write();
    } catch (const DatabaseError &error) {
        return {error.number(), error.description()};
    }
    return {0, QString()};
}

int g_cases = 0;

} // namespace

Q_DECLARE_METATYPE(Case)

class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void startUp_data();
    void startUp();
    void cleanupTestCase();

private:
    QString m_folder;
    QString m_readOnly; // a file or folder to make writable again
};

void TestHostileFiles::initTestCase()
{
    TestCatalogue cat;
    const QString tang = cat.addEra(u"唐"_s);
    const QString libai = cat.addAuthor(u"李白"_s, tang, u"字太白"_s);
    for (int i = 0; i < 40; ++i)
        cat.addPoem(libai, u"静夜思%1"_s.arg(i), u"床前明月光，疑是地上霜。"_s.repeated(20), u"五言绝句"_s);
    cat.uninstall();
    g_good = fileContent(cat.path());
    QVERIFY(g_good.size() > 8 * 4096);
}

void TestHostileFiles::cleanup()
{
    if (!m_readOnly.isEmpty())
        ::chmod(QFile::encodeName(m_readOnly).constData(), QFileInfo(m_readOnly).isDir() ? 0700 : 0600);
    m_readOnly.clear();
    UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SharedRecordset.reset();
    PoemRecordset.reset();
    BiographyRecordset.reset();
    CatalogueConnection.reset();
    Catalogue::setLockWait(Catalogue::kLockWait);
}

void TestHostileFiles::startUp_data()
{
    QTest::addColumn<Case>("hostile");
    const auto refused = [](const char *name, const QByteArray &bytes, QList<int> numbers, const QString &says = {}) {
        QTest::newRow(name) << Case {Setup::File, bytes, std::move(numbers), says, 0};
    };
    const auto special = [](const char *name, Setup setup, QList<int> numbers, const QString &says = {}, int folder = 0) {
        QTest::newRow(name) << Case {setup, g_good, std::move(numbers), says, folder};
    };

    special("missing", Setup::None, {14}, u"Update.DLL"_s);
    refused("empty, 0 bytes", {}, {1}, u"no such table"_s);
    const QList<qsizetype> cuts
        = {1, 15, 16, 99, 100, 512, 4095, 4096, 4097, 3 * 4096, g_good.size() / 2, g_good.size() - 4096, g_good.size() - 1};
    for (const qsizetype cut : cuts) {
        const QByteArray name = "truncated to " + QByteArray::number(cut) + " of " + QByteArray::number(g_good.size()) + " bytes";
        // A file shorter than a page's header reads as an empty database.
        refused(name.constData(), g_good.first(cut), {1, 11, 26});
    }
    for (const qsizetype size : {1, 100, 4096, 65536}) {
        const QByteArray name = "random bytes, " + QByteArray::number(size);
        refused(name.constData(), randomBytes(size, quint32(size)), {1, 26});
    }
    refused("random bytes after a database header", randomBytes(8192, 7, g_good.first(100)), {11, 26});
    refused("a database without the four tables", withSql(u"CREATE TABLE notes (a, b)"_s), {1}, u"no such table: niandai"_s);
    for (const QString &table : {u"niandai"_s, u"zuozhe"_s, u"xiaozhuan"_s, u"shici"_s}) {
        const QByteArray name = "no table " + table.toLatin1();
        refused(name.constData(), withSql(schemaWithout(table, {})), {1}, u"no such table: "_s + table);
    }
    for (const auto &[table, column] :
        QList<QPair<QString, QString>> {{u"niandai"_s, u"id"_s}, {u"niandai"_s, u"niandai"_s}, {u"zuozhe"_s, u"zz"_s},
            {u"zuozhe"_s, u"niandaiid"_s}, {u"xiaozhuan"_s, u"zzid"_s}, {u"xiaozhuan"_s, u"Text"_s}, {u"shici"_s, u"zzid"_s},
            {u"shici"_s, u"Title"_s}, {u"shici"_s, u"Text"_s}, {u"shici"_s, u"js"_s}, {u"shici"_s, u"fav"_s}}) {
        const QByteArray name = "no column " + table.toLatin1() + '.' + column.toLatin1();
        refused(name.constData(), withSql(schemaWithout(table, column)), {1}, u"no such column: %1.%2"_s.arg(table, column));
    }
    refused("written by a newer version", goodWith(u"PRAGMA user_version = 99"_s), {1}, u"newer version"_s);
    special("a folder named Update.DLL", Setup::FolderInstead, {14}, u"一个文件夹"_s);
    special("a link to nowhere", Setup::DanglingLink, {14}, u"Update.DLL：这个链接所指的文件"_s);
    special("a link loop", Setup::LinkLoop, {14}, u"Update.DLL：这个链接绕成了一个圈"_s);
    special("a named pipe", Setup::Fifo, {14}, u"Update.DLL：这是一个命名管道"_s);
    special("a link to a named pipe", Setup::LinkToFifo, {14}, u"Update.DLL：这是一个命名管道"_s);
    special("a link to a device", Setup::LinkToDevice, {14}, u"Update.DLL：这是一个设备"_s);
    special("locked by another process past the lock wait", Setup::LockedTooLong, {5}, u"locked"_s);
    special("locked by another process for a moment", Setup::LockedAMoment, {});
    special("read-only file", Setup::ReadOnlyFile, {});
    special("read-only folder", Setup::ReadOnlyFolder, {});
    // SQLite takes a path of at most 504 bytes: "-journal" is added to it.
    special("folder path of 493 bytes", Setup::LongFolder, {}, {}, 493);
    special("folder path of 494 bytes", Setup::LongFolder, {14}, u"path is too long"_s, 494);
    special("folder path of 1200 bytes", Setup::LongFolder, {14}, u"path is too long"_s, 1200);
}

void TestHostileFiles::startUp()
{
    QFETCH(Case, hostile);
    QTemporaryDir dir;
    QString folder = dir.path();
    if (hostile.setup == Setup::LongFolder) {
        folder = folderOfLength(dir.path(), hostile.folderBytes);
        QVERIFY(!folder.isEmpty());
        QCOMPARE(folder.toUtf8().size(), hostile.folderBytes);
    }
    const QString path = QDir(folder).filePath(u"Update.DLL"_s);
    switch (hostile.setup) {
    case Setup::None:
        break;
    case Setup::FolderInstead:
        QVERIFY(QDir().mkdir(path));
        break;
    case Setup::DanglingLink:
        QVERIFY(QFile::link(QDir(folder).filePath(u"gone.DLL"_s), path));
        break;
    case Setup::LinkLoop:
        QVERIFY(QFile::link(QDir(folder).filePath(u"loop.DLL"_s), path));
        QVERIFY(QFile::link(path, QDir(folder).filePath(u"loop.DLL"_s)));
        break;
    case Setup::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Setup::LinkToFifo:
        QCOMPARE(::mkfifo(QFile::encodeName(QDir(folder).filePath(u"pipe"_s)).constData(), 0600), 0);
        QVERIFY(QFile::link(QDir(folder).filePath(u"pipe"_s), path));
        break;
    case Setup::LinkToDevice:
        QVERIFY(QFile::link(u"/dev/zero"_s, path));
        break;

    default: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(hostile.bytes), hostile.bytes.size());
    }
    }
    OtherInstance other;
    if (hostile.setup == Setup::LockedAMoment)
        QVERIFY2(other.hold(path, OtherInstance::Hold::Exclusive, 1000), qPrintable(other.output()));
    if (hostile.setup == Setup::LockedTooLong) {
        Catalogue::setLockWait(300ms);
        QVERIFY2(other.hold(path, OtherInstance::Hold::Exclusive, -1), qPrintable(other.output()));
    }
    if (hostile.setup == Setup::ReadOnlyFile || hostile.setup == Setup::ReadOnlyFolder) {
        m_readOnly = hostile.setup == Setup::ReadOnlyFile ? path : folder;
        QCOMPARE(::chmod(QFile::encodeName(m_readOnly).constData(), hostile.setup == Setup::ReadOnlyFile ? 0444 : 0555), 0);
    }
    const FileState before = FileState::of(folder);

    FakePlatformScope fake;
    Frmmain *shown = nullptr;
    const int status = StartProgram(folder, [&] {
        auto *form = new Frmmain;
        FrmMenu::attach(*form);
        form->show();
        shown = form;
    });

    if (hostile.numbers.isEmpty()) {
        // It starts: the catalogue is there to browse and search.
        QCOMPARE(status, 0);
        QVERIFY2(fake->messages.isEmpty(), qPrintable(fake->messages.value(0).text));
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(shown->TreeV->topLevelItemCount(), 1);
        QCOMPARE(shown->TreeV->topLevelItem(0)->text(0), u"唐"_s);
        QCOMPARE(CatalogueStore::authorPoems(CatalogueStore::authors().constFirst().id).size(), 40);
        QList<CatalogueId> hits;
        CatalogueStore::searchPoems(SearchMode::Text, u"地上霜"_s, hits);
        QCOMPARE(hits.size(), 40);
        if (!m_readOnly.isEmpty()) {
            // A write says why it cannot be made, and makes nothing.
            for (const auto &write : QList<std::function<void()>> {[] { CatalogueStore::addEra(u"宋"_s); },
                     [&] { CatalogueStore::setFavourite(hits.constFirst(), true); },
                     [&] { CatalogueStore::deletePoem(hits.constFirst()); }}) {
                const auto [number, description] = errorOf(write);
                QCOMPARE(number, 8);
                QVERIFY2(description.contains(u"readonly"_s), qPrintable(description));
            }
        }
    } else {
        QVERIFY(status != 0);
        QVERIFY(!shown);
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
        QCOMPARE(fake->messages.size(), 1);
        const Platform::Message &box = fake->messages.constFirst();
        QCOMPARE(box.icon, Platform::Icon::Critical);
        const QRegularExpressionMatch match
            = QRegularExpression(u"^运行时错误 '(\\d+)':\r\n\r\n(.+)$"_s, QRegularExpression::DotMatchesEverythingOption)
                  .match(box.text);
        QVERIFY2(match.hasMatch(), qPrintable(box.text));
        QVERIFY2(hostile.numbers.contains(match.captured(1).toInt()), qPrintable(box.text));
        QVERIFY2(match.captured(2).contains(hostile.says), qPrintable(box.text));
        qInfo().noquote() << box.text.simplified();
    }
    UnloadAllForms();
    CatalogueConnection.reset();
    other.kill();
    QCOMPARE(FileState::of(folder), before);
    ++g_cases;
}

void TestHostileFiles::cleanupTestCase()
{
    // The figure the reliability notes quote.
    qInfo("hostile files: %d start-ups ended as they should, with the file as it was", g_cases);
}

int main(int argc, char **argv)
{
    if (const std::optional<int> status = OtherInstance::run(argc, argv))
        return *status;
    Application app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TestHostileFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostilefiles.moc"
