// The commands on a real X server: a menu opened with the mouse and with Alt
// and its letter, and the desktop services the fake platform stands in for
// elsewhere, the clipboard and the save dialog, answered as a user would.
#include "buttons/flatcmd.h"
#include "buttons/xpcommand.h"
#include "commands/frmbackups.h"
#include "commands/frmexport.h"
#include "commandsfixture.h"
#include "platform/addresses.h"
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "platform/qtplatform.h"
#include "store/backups.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Answers the first visible window of the given kind once it shows up, from
// within the event loop of the modal dialog the code under test runs.
template<typename Window> void whenShown(QObject *context, std::function<void(Window *)> answer)
{
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, answer] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *found = qobject_cast<Window *>(window);
            if (found && found->isVisible()) {
                poll->stop();
                poll->deleteLater();
                answer(found);
                return;
            }
        }
    });
    poll->start(20);
}

// Answers the next message box with its default button and keeps its text.
void answerMessage(QObject *context, QString &text)
{
    whenShown<QMessageBox>(context, [&text](QMessageBox *box) {
        text = box->text();
        box->defaultButton()->click();
    });
}

// The real desktop, except that the save dialog is answered with a path.
class SaveAnsweredPlatform : public QtPlatform
{
public:
    explicit SaveAnsweredPlatform(QString path)
        : m_path(std::move(path))
    {
    }
    QString saveFileName(QWidget *, const SaveFile &) override { return m_path; }

private:
    QString m_path;
};

// What a real message box showed.
struct ShownBox
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the next message box with its default button, keeping what it showed.
void answerBox(QObject *context, ShownBox &shown)
{
    whenShown<QMessageBox>(context, [&shown](QMessageBox *box) {
        shown = {box->windowTitle(), box->text(), box->icon()};
        box->defaultButton()->click();
    });
}

} // namespace

class TestCommandsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void menusOpenWithTheMouseAndWithAltLetter();
    void copyPutsTheTextOnTheClipboard();
    void saveDialogIsAnsweredAndTheFileWritten();
    void failedSaveSaysWhyInARealBox();
    void exportAnswersTheRealFileDialog();
    void pageThatCannotBeOpenedIsNamedInARealBox();
    void ctrlZUndoesADeleteInTheActiveWindow();
    void backupIsMadeAndRestoredThroughTheMenu();

private:
    FrmMenu &menu() { return m_f.menu(); }
    // Waits for the menu to show, checks it stands under its button and
    // returns it.
    void checkOpenUnder(QMenu *popup, const FlatCmd *button);

    CommandsFixture m_f;
};

void TestCommandsWindow::initTestCase()
{
    Fonts::install();
    // The desktop's own dialog, where there is one, cannot be driven here.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestCommandsWindow::cleanup()
{
    m_f.tearDown();
}

void TestCommandsWindow::checkOpenUnder(QMenu *popup, const FlatCmd *button)
{
    QTRY_VERIFY(popup->isVisible());
    // Left edges aligned, one pixel row free under the button.
    QCOMPARE(popup->pos(), m_f.form->mapToGlobal(QPoint(button->x(), button->y() + button->height() + 1)));
}

void TestCommandsWindow::menusOpenWithTheMouseAndWithAltLetter()
{
    m_f.setUp();
    Frmmain *form = m_f.form;
    m_f.clickNode(u"Au"_s + m_f.libai);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));

    // The mouse: the button pops its menu up, a click on an entry runs it.
    QTest::mouseClick(form->FlatCmd4, Qt::LeftButton);
    checkOpenUnder(menu().ChaKan, form->FlatCmd4);
    QCOMPARE(form->FlatCmd4->pos(), QPoint(120, 29));
    QTest::mouseClick(menu().ChaKan, Qt::LeftButton, {}, menu().ChaKan->actionGeometry(menu().Next).center());
    QTRY_VERIFY(!menu().ChaKan->isVisible());
    QCOMPARE(form->ListView1->selectedIndex(), 2);
    QCOMPARE(form->CurrentPoemId(), m_f.jiangjinjiu);

    // Alt and the underlined letter open the menu; the entry's letter runs it.
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::keyClick(form, Qt::Key_V, Qt::AltModifier);
    checkOpenUnder(menu().ChaKan, form->FlatCmd4);
    QTest::keyClick(menu().ChaKan, Qt::Key_H);
    QTRY_VERIFY(!menu().ChaKan->isVisible());
    QCOMPARE(form->ListView1->selectedIndex(), 1);
    QCOMPARE(form->CurrentPoemId(), m_f.jingyesi);

    const QList<std::pair<Qt::Key, std::pair<FlatCmd *, QMenu *>>> others = {
        {Qt::Key_F, {form->FlatCmd2, menu().File}},
        {Qt::Key_E, {form->FlatCmd3, menu().Edit}},
        {Qt::Key_S, {form->FlatCmd5, menu().ShouChang}},
        {Qt::Key_H, {form->FlatCmd6, menu().Help}},
    };
    for (const auto &[letter, target] : others) {
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, letter, Qt::AltModifier);
        checkOpenUnder(target.second, target.first);
        QTest::keyClick(target.second, Qt::Key_Escape);
        QTRY_VERIFY(!target.second->isVisible());
    }
    QVERIFY((*m_f.fake)->messages.isEmpty());
}

void TestCommandsWindow::copyPutsTheTextOnTheClipboard()
{
    m_f.setUp(CommandsFixture::Platform::Real);
    m_f.clickNode(u"Au"_s + m_f.libai);
    m_f.showPoem(1);

    QString said;
    answerMessage(this, said);
    QTest::mouseClick(m_f.form->FlatCmd10, Qt::LeftButton);
    QCOMPARE(said, u"诗词内容已经复制到剪贴板！"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"字太白\r\n\r\n床前明月光\r\n疑是地上霜\r\n\r\n五言绝句"_s);
}

void TestCommandsWindow::saveDialogIsAnsweredAndTheFileWritten()
{
    m_f.setUp(CommandsFixture::Platform::Real);
    m_f.clickNode(u"Au"_s + m_f.libai);
    m_f.showPoem(1);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"poem.txt"_s);

    QStringList asked;
    QString said;
    whenShown<QFileDialog>(this, [&](QFileDialog *dialog) {
        asked << dialog->windowTitle() << dialog->nameFilters();
        dialog->setDirectory(dir.path());
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(name);
        name->clear();
        QTest::keyClicks(name, u"poem.txt"_s);
        answerMessage(this, said);
        QTest::keyClick(name, Qt::Key_Return);
    });
    menu().Save->trigger();
    QCOMPARE(asked, QStringList({u"保存诗词到文件"_s, u"文本文件 (*.txt)"_s}));
    QCOMPARE(said, u"诗词已经保存到 "_s + path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QCOMPARE(CodePage936::toUnicode(written), u"字太白\r\n\r\n床前明月光\r\n疑是地上霜\r\n\r\n五言绝句\r\n"_s);

    // The next save offers the same file; cancelling writes nothing.
    QStringList offered;
    whenShown<QFileDialog>(this, [&](QFileDialog *dialog) {
        offered = dialog->selectedFiles();
        dialog->reject();
    });
    menu().Save->trigger();
    QCOMPARE(offered, QStringList {path});
    QCOMPARE(file.size(), written.size());
}

void TestCommandsWindow::exportAnswersTheRealFileDialog()
{
    m_f.setUp(CommandsFixture::Platform::Real);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"poems.html"_s);
    menu().mExport->trigger();
    auto *dialog = qobject_cast<FrmExport *>(FormRegistry::instance().forms().constLast());
    QVERIFY(dialog);
    dialog->Combo1->setCurrentIndex(dialog->Combo1->count() - 1); // everything
    dialog->Combo2->setCurrentIndex(int(PoemExport::Format::Html));

    QStringList asked;
    QString said;
    whenShown<QFileDialog>(this, [&](QFileDialog *files) {
        asked << files->windowTitle() << files->nameFilters();
        files->setDirectory(dir.path());
        auto *name = files->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(name);
        name->clear();
        QTest::keyClicks(name, u"poems.html"_s);
        answerMessage(this, said);
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::mouseClick(dialog->XpCommand1, Qt::LeftButton);
    QCOMPARE(asked, QStringList({u"导出诗词"_s, u"网页文件 (*.html *.htm)"_s}));
    QCOMPARE(said, u"已经导出 4 首诗词！"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains(u"<h4>水调歌头</h4>"_s.toUtf8()));
}

void TestCommandsWindow::failedSaveSaysWhyInARealBox()
{
    m_f.setUp(CommandsFixture::Platform::Real);
    m_f.clickNode(u"Au"_s + m_f.libai);
    m_f.showPoem(1);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"missing/poem.txt"_s);
    std::unique_ptr<Platform> previous = setPlatform(std::make_unique<SaveAnsweredPlatform>(path));
    ShownBox shown;
    answerBox(this, shown);
    menu().Save->trigger();
    setPlatform(std::move(previous));
    QCOMPARE(shown.title, u"提示"_s);
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QCOMPARE(shown.text, u"无法打开文件 %1，诗词没有保存。\n文件夹不存在。"_s.arg(path));
}

void TestCommandsWindow::pageThatCannotBeOpenedIsNamedInARealBox()
{
    // The desktop's handler is there but has nothing to open a page with,
    // and says so only by its exit status, after it has started.
    QTemporaryDir bin;
    {
        QFile handler(bin.filePath(u"xdg-open"_s));
        QVERIFY(handler.open(QIODevice::WriteOnly));
        handler.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
        handler.close();
        QVERIFY(handler.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    const auto restore = qScopeGuard([path] { qputenv("PATH", path); });
    qputenv("PATH", QFile::encodeName(bin.path()));
    m_f.setUp(CommandsFixture::Platform::Real);
    ShownBox shown;
    answerBox(this, shown);
    menu().Update->trigger();
    QTRY_VERIFY(!shown.text.isEmpty());
    QCOMPARE(shown.title, u"提示"_s);
    QCOMPARE(shown.icon, QMessageBox::Information);
    QVERIFY2(shown.text.endsWith(u"\n"_s + UpdatePageAddress()), qPrintable(shown.text));
}

void TestCommandsWindow::ctrlZUndoesADeleteInTheActiveWindow()
{
    m_f.setUp(CommandsFixture::Platform::Real);
    Frmmain *form = m_f.form;
    QVERIFY(CatalogueStore::deletePoem(CatalogueStore::idFromText(m_f.jiangjinjiu)));
    m_f.clickNode(u"Au"_s + m_f.dufu);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));

    // The Edit menu, opened by its letter, offers the entry with its key.
    QTest::keyClick(form, Qt::Key_E, Qt::AltModifier);
    checkOpenUnder(menu().Edit, form->FlatCmd3);
    QVERIFY(menu().mUndo->isEnabled());
    QCOMPARE(menu().mUndo->shortcut(), QKeySequence(QKeySequence::Undo));
    QTest::keyClick(menu().Edit, Qt::Key_Escape);
    QTRY_VERIFY(!menu().Edit->isVisible());

    // Ctrl+Z in the window: the poem is back, and a real box says so.
    QVERIFY(QTest::qWaitForWindowActive(form));
    ShownBox shown;
    answerBox(this, shown);
    QTest::keyClick(form->TreeV, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shown.title, u"提示"_s);
    QCOMPARE(shown.text, u"删除的诗词 将进酒 已经恢复！"_s);
    QCOMPARE(shown.icon, QMessageBox::Information);
    QCOMPARE(m_f.listed(), QStringList({u"静夜思"_s, u"[将进酒]"_s}));
    QCOMPARE(m_f.poemRows().size(), 4);
}

void TestCommandsWindow::backupIsMadeAndRestoredThroughTheMenu()
{
    m_f.setUp(CommandsFixture::Platform::Real);
    const QString catalogue = CatalogueConnection->path();
    QDir(Backups::folderOf(catalogue)).removeRecursively();
    const QStringList before = m_f.poemRows();
    // The day's first write backs the catalogue up before it.
    QVERIFY(CatalogueStore::deletePoem(CatalogueStore::idFromText(m_f.chunwang)));
    QVERIFY(CatalogueStore::setFavourite(CatalogueStore::idFromText(m_f.jingyesi), true));
    const QStringList changed = m_f.poemRows();
    QVERIFY(changed != before);
    QVERIFY(QFileInfo::exists(Backups::dailyPath(catalogue, QDate::currentDate())));

    menu().mRestore->trigger();
    auto *dialog = qobject_cast<FrmBackups *>(FormRegistry::instance().forms().constLast());
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->windowTitle(), u"恢复备份"_s);
    QVERIFY(!dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(dialog->List1->topLevelItemCount(), 1);
    QCOMPARE(dialog->List1->topLevelItem(0)->text(2), u"4"_s);

    // The question answered yes, then the report read.
    ShownBox question;
    ShownBox report;
    whenShown<QMessageBox>(this, [&](QMessageBox *box) {
        question = {box->windowTitle(), box->text(), box->icon()};
        answerBox(this, report);
        box->button(QMessageBox::Yes)->click();
    });
    QTest::mouseClick(dialog->XpCommand1, Qt::LeftButton);
    QTRY_VERIFY(!report.text.isEmpty());
    QCOMPARE(question.title, u"恢复备份"_s);
    QCOMPARE(question.icon, QMessageBox::Question);
    QVERIFY(question.text.contains(u"替换现在的诗词目录"_s));
    QCOMPARE(report.title, u"提示"_s);
    QVERIFY(report.text.startsWith(u"已经恢复了"_s));

    QCOMPARE(m_f.poemRows(), before);
    // The main window shows the restored catalogue: 杜甫 lists 春望 again.
    m_f.clickNode(u"Au"_s + m_f.dufu);
    QCOMPARE(m_f.listed(), QStringList {u"[春望]"_s});
    // The catalogue as it was is listed beside the day's backup.
    QCOMPARE(dialog->List1->topLevelItemCount(), 2);
    const QList<Backups::Backup> backups = Backups::list(catalogue);
    QVERIFY(std::ranges::any_of(backups, [](const Backups::Backup &backup) { return backup.beforeRestore; }));
    dialog->unload();
}

QTEST_MAIN(TestCommandsWindow)
#include "tst_commandswindow.moc"
