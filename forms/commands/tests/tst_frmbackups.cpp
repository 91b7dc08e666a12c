// The backups dialog from the 文件 menu, on the main window with the fake
// platform: the question before a restore, a backup that is no catalogue
// refused, and the word, once, about a backup that could not be made.
#include "app/moddata.h"
#include "buttons/xpcommand.h"
#include "commands/frmbackups.h"
#include "commandsfixture.h"
#include "store/backups.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

// Each test starts with no backups, and the first change it makes to the catalogue creates the
// day's backup. That is why the tests can count the rows of the list exactly. The dialog is always
// reached through its menu entry, and its questions are answered from a list set beforehand.
class TestFrmBackups : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answeringNoChangesNothing();
    void aBrokenBackupIsListedAndRefused();
    void aBackupThatCannotBeMadeIsToldOnce();

private:
    FrmBackups *open();
    QString catalogue() const { return CatalogueConnection->path(); }
    // A backup with this flag belongs to a restore that went ahead, so finding none shows that the
    // restore stopped before touching the catalogue.
    bool anyBeforeRestore() const
    {
        const QList<Backups::Backup> backups = Backups::list(catalogue());
        return std::ranges::any_of(backups, [](const Backups::Backup &backup) { return backup.beforeRestore; });
    }

    CommandsFixture m_f;
};

void TestFrmBackups::init()
{
    m_f.setUp();
    // Done after setUp(), because the folder is worked out from the path of the open catalogue.
    QDir(Backups::folderOf(catalogue())).removeRecursively();
}

void TestFrmBackups::cleanup()
{
    m_f.tearDown();
    // The hook is shared by the whole program and would otherwise still be set in the next test.
    Backups::setFailureHook({});
}

// Takes the newest form in the registry as the dialog, and gives null if that is a form of another
// kind, so callers check the result first. The entry must return while the dialog stays open.
FrmBackups *TestFrmBackups::open()
{
    m_f.menu().mRestore->trigger();
    return qobject_cast<FrmBackups *>(FormRegistry::instance().forms().constLast());
}

void TestFrmBackups::answeringNoChangesNothing()
{
    QVERIFY(CatalogueStore::deletePoem(CatalogueStore::idFromText(m_f.chunwang)));
    const QStringList changed = m_f.poemRows();
    FrmBackups *dialog = open();
    QVERIFY(dialog);
    QCOMPARE(dialog->List1->topLevelItemCount(), 1);
    QCOMPARE(
        dialog->List1->topLevelItem(0)->text(3), QFileInfo(Backups::dailyPath(catalogue(), QDate::currentDate())).fileName());

    (*m_f.fake)->answers = {Platform::Answer::No};
    QTest::mouseClick(dialog->XpCommand1, Qt::LeftButton);
    QCOMPARE((*m_f.fake)->messages.size(), 1);
    const Platform::Message &question = (*m_f.fake)->messages.constFirst();
    QCOMPARE(question.icon, Platform::Icon::Question);
    QCOMPARE(question.buttons, Platform::Buttons::YesNo);
    // No is the default, so pressing Enter without reading does not restore.
    QCOMPARE(question.defaultAnswer, Platform::Answer::No);
    QCOMPARE(m_f.poemRows(), changed);
    QVERIFY(!anyBeforeRestore());
}

void TestFrmBackups::aBrokenBackupIsListedAndRefused()
{
    // A backup of an earlier day, cut to its first kilobyte.
    QVERIFY(CatalogueStore::setFavourite(CatalogueStore::idFromText(m_f.chunwang), true));
    // Dated yesterday, so it is listed below today's backup, as row 1.
    const QString broken = Backups::dailyPath(catalogue(), QDate::currentDate().addDays(-1));
    {
        // The block closes both files, so the cut copy is fully on disk before the dialog reads
        // it.
        QFile whole(Backups::dailyPath(catalogue(), QDate::currentDate()));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QFile cut(broken);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(whole.read(1024));
    }
    const QStringList rows = m_f.poemRows();
    FrmBackups *dialog = open();
    QVERIFY(dialog);
    QCOMPARE(dialog->List1->topLevelItemCount(), 2);
    QTreeWidgetItem *item = dialog->List1->topLevelItem(1);
    QCOMPARE(item->text(2), u"无法读取"_s);
    dialog->List1->setCurrentItem(item);

    (*m_f.fake)->answers = {Platform::Answer::Yes};
    QTest::mouseClick(dialog->XpCommand1, Qt::LeftButton);
    // The question, answered with Yes, comes first and the refusal second.
    QCOMPARE((*m_f.fake)->messages.size(), 2);
    const Platform::Message &refusal = (*m_f.fake)->messages.at(1);
    QCOMPARE(refusal.icon, Platform::Icon::Critical);
    QVERIFY2(refusal.text.startsWith(u"不能从这个文件恢复"_s), qPrintable(refusal.text));
    QVERIFY(refusal.text.endsWith(u"诗词目录没有改变。"_s));
    QCOMPARE(m_f.poemRows(), rows);
    QVERIFY(!anyBeforeRestore());
}

void TestFrmBackups::aBackupThatCannotBeMadeIsToldOnce()
{
    Backups::setFailureHook(ShowBackupFailure);
    // A file where the folder should be.
    QFile blocker(Backups::folderOf(catalogue()));
    // Opening works because init() removed the folder; with a file under that name the folder
    // cannot be created, and each backup fails.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QVERIFY(CatalogueStore::setFavourite(CatalogueStore::idFromText(m_f.chunwang), true));
    QVERIFY(CatalogueStore::deletePoem(CatalogueStore::idFromText(m_f.jingyesi)));
    // One of four poems is gone: the change is kept although its backup failed.
    QCOMPARE(m_f.poemRows().size(), 3);
    // Told once the command is done, from the event loop.
    QTRY_COMPARE((*m_f.fake)->messages.size(), 1);
    const Platform::Message &told = (*m_f.fake)->messages.constFirst();
    QCOMPARE(told.icon, Platform::Icon::Exclamation);
    QVERIFY(told.text.contains(QDir::toNativeSeparators(Backups::folderOf(catalogue()))));
    QVERIFY(told.text.contains(u"这次修改已经照常保存"_s));
    QVERIFY(CatalogueStore::setFavourite(CatalogueStore::idFromText(m_f.chunwang), false));
    // Delivers a second message if one was queued, so the count below would show it.
    QCoreApplication::sendPostedEvents();
    QCOMPARE((*m_f.fake)->messages.size(), 1);
}

QTEST_MAIN(TestFrmBackups)
#include "tst_frmbackups.moc"
