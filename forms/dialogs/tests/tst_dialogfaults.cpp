#include "app/application.h"
#include "buttons/xpcommand.h"
#include "dialogs/frmadduser.h"
#include "dialogsfixture.h"
#include "support/faultvfs.h"

#include <QLineEdit>
#include <QPlainTextEdit>

// A write that fails on the disk, from a real dialog through the program's
// own guard: the error box gives the failure's number and description, the
// program ends with a non-zero status, and the catalogue holds nothing of
// the write. (The store's tests go through every write at every failing
// point; this is the way from the click to the end, once.)
class TestDialogFaults : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { m_f.tearDown(); }
    void aFullDiskWhileAddingAnAuthorIsShownAndEndsTheProgram();

private:
    DialogsFixture m_f;
};

void TestDialogFaults::aFullDiskWhileAddingAnAuthorIsShownAndEndsTheProgram()
{
    FaultVfs vfs;
    m_f.setUp();
    const int authors = m_f.cat->count(QStringLiteral("zuozhe"));
    const int biographies = m_f.cat->count(QStringLiteral("xiaozhuan"));
    m_f.menu().mAddUser->trigger();
    FrmAddUser *dialog = DialogsFixture::loaded<FrmAddUser>();
    QVERIFY(dialog);
    dialog->Text1->setText(QStringLiteral("白居易"));
    dialog->Text2->setPlainText(QStringLiteral("字乐天"));

    // The disk is full from the first write on.
    vfs.failAt(1, FaultVfs::Fault::DiskFull, FaultVfs::Span::FromThenOn);
    QTest::mouseClick(dialog->XpCommand1, Qt::LeftButton);
    QCOMPARE(vfs.injected(), 13);

    // The report shows the error from the event loop.
    const auto &fake = **m_f.fake;
    QTRY_COMPARE(fake.messages.size(), 1);
    QCOMPARE(fake.messages.constFirst().icon, Platform::Icon::Critical);
    QCOMPARE(fake.messages.constFirst().text, QStringLiteral("运行时错误 '13':\r\n\r\ndatabase or disk is full"));
    QCOMPARE(fake.exitStatuses, QList<int> {1});

    // The next start, with room on the disk again.
    vfs.countOnly();
    m_f.cat->uninstall();
    QCOMPARE(m_f.cat->count(QStringLiteral("zuozhe")), authors);
    QCOMPARE(m_f.cat->count(QStringLiteral("xiaozhuan")), biographies);
}

int main(int argc, char **argv)
{
    // The guard lives in the program's own QApplication.
    Application app(argc, argv);
    TestDialogFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialogfaults.moc"
