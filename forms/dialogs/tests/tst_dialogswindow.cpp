// Each dialog in a real window: opened from its menu entry as a person does,
// typed into with the keyboard, confirmed with its button; then the
// catalogue is read back.
#include "buttons/flatcmd.h"
#include "buttons/xpcommand.h"
#include "chrome/cflatcontrol.h"
#include "dialogs/frmadduser.h"
#include "dialogs/frmaddyear.h"
#include "dialogs/frmedittxt.h"
#include "dialogs/frmnewtxt.h"
#include "dialogsfixture.h"
#include "platform/fonts.h"
#include "store/cataloguestore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>

// Runs each test on a fixture set up in init and torn down in cleanup, so the rows one test adds
// are set up afresh for the next. openFromMenu brings up the dialog through the main window's
// button and menu. The type and tab helpers then send keys to whichever widget has the focus, so a
// test first sets the focus and waits for it to arrive. After the confirming click, the fixture's
// messages tell how the dialog answered, and CatalogueStore tells what was kept.
class TestDialogsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Fonts::install(); }
    void init() { m_f.setUp(); }
    void cleanup() { m_f.tearDown(); }

    void addEra();
    void addAuthor();
    void newPoem();
    void editPoem();
    void openListsDropBelowTheirBoxes_data();
    void openListsDropBelowTheirBoxes();

private:
    // Opens the edit menu with its button and chooses an entry with the mouse.
    template<class Dialog> Dialog *openFromMenu(QAction *entry)
    {
        // Each stage waits for its window before the next event is sent, since a click or key sent
        // too early could miss. Any window that fails to appear gives nullptr, so callers check
        // the result before using it.
        FrmMenu &menu = m_f.menu();
        m_f.form->activateWindow();
        if (!QTest::qWaitForWindowActive(m_f.form))
            return nullptr;
        QTest::mouseClick(m_f.form->FlatCmd3, Qt::LeftButton);
        if (!QTest::qWaitForWindowExposed(menu.Edit))
            return nullptr;
        // A menu entry is no widget of its own, so the click goes to the menu at the centre of the
        // entry's rectangle.
        QTest::mouseClick(menu.Edit, Qt::LeftButton, {}, menu.Edit->actionGeometry(entry).center());
        Dialog *dialog = DialogsFixture::loaded<Dialog>();
        if (!dialog || !QTest::qWaitForWindowActive(dialog))
            return nullptr;
        return dialog;
    }

    // Types into the control with the focus, as the keyboard does.
    static void type(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    // The focus widget is looked up anew on each call, so a type() after tab() goes to the box
    // that tab reached.
    static void tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

    DialogsFixture m_f;
};

void TestDialogsWindow::addEra()
{
    auto *dialog = openFromMenu<FrmAddYear>(m_f.menu().mAddYear);
    QVERIFY(dialog);
    dialog->Text1->setFocus();
    // Focus may arrive only after events are processed, hence the retrying compare. The cast gives
    // both sides the same type, which the macro needs.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->Text1));
    type(QStringLiteral("yuan"));
    QTest::mouseClick(dialog->XpCommand1, Qt::LeftButton);
    QCOMPARE(m_f.said(), QStringList {QStringLiteral("information:年代新增成功！")});
    QCOMPARE(CatalogueStore::eras().last().name, QStringLiteral("yuan"));
    QVERIFY(!DialogsFixture::loaded<FrmAddYear>());
}

void TestDialogsWindow::addAuthor()
{
    auto *dialog = openFromMenu<FrmAddUser>(m_f.menu().mAddUser);
    QVERIFY(dialog);
    dialog->Combo1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->Combo1));
    QTest::keyClick(dialog->Combo1, Qt::Key_Down); // 宋
    tab();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->Text1));
    type(QStringLiteral("Lu You"));
    tab();
    type(QStringLiteral("wu guan"));
    QTest::mouseClick(dialog->XpCommand1, Qt::LeftButton);
    QCOMPARE(m_f.said(), QStringList {QStringLiteral("information:新增作者成功！")});
    // Looking under this era alone also checks that the Down key changed the era before the name
    // was typed.
    const QList<Author> song = CatalogueStore::eraAuthors(m_f.song.toLongLong());
    QCOMPARE(song.last().name, QStringLiteral("Lu You"));
    QCOMPARE(CatalogueStore::biography(song.last().id).value_or(QString()), QStringLiteral("wu guan"));
}

void TestDialogsWindow::newPoem()
{
    auto *dialog = openFromMenu<FrmNewTxt>(m_f.menu().mAdd);
    QVERIFY(dialog);
    dialog->Text1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->Text1));
    type(QStringLiteral("Chun Xiao"));
    tab();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->Text2));
    // Selects the template the box starts with, so that the typing replaces it; otherwise the
    // exact comparison of the stored text would fail.
    QTest::keyClick(dialog->Text2, Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("chun mian"));
    QTest::keyClick(dialog->Text2, Qt::Key_Return);
    type(QStringLiteral("bu jue xiao"));
    QTest::mouseClick(dialog->XpCommand1, Qt::LeftButton);
    QCOMPARE(m_f.said(), QStringList {QStringLiteral("information:诗词添加成功！")});
    const QList<PoemTitle> poems = CatalogueStore::authorPoems(m_f.libai.toLongLong());
    QCOMPARE(poems.last().title, QStringLiteral("Chun Xiao"));
    const auto poem = CatalogueStore::readPoem(poems.last().id);
    QVERIFY(poem);
    // The Return key's line break is stored as CR LF.
    QCOMPARE(poem->text, QStringLiteral("chun mian\r\nbu jue xiao"));
}

void TestDialogsWindow::editPoem()
{
    // The dialog takes its contents from the poem on view, so one must be shown before the menu
    // entry is chosen.
    m_f.clickNode(QStringLiteral("Au") + m_f.libai);
    m_f.showPoem(1);
    auto *dialog = openFromMenu<FrmEditTxt>(m_f.menu().mEdit);
    QVERIFY(dialog);
    dialog->Text1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->Text1));
    // Puts the caret after the title and drops any selection, so 静夜思 becomes 静夜思 II rather than
    // being replaced.
    QTest::keyClick(dialog->Text1, Qt::Key_End);
    type(QStringLiteral(" II"));
    QTest::mouseClick(dialog->XpCommand1, Qt::LeftButton);
    QCOMPARE(m_f.said(), QStringList {QStringLiteral("information:诗词修改成功！")});
    QCOMPARE(CatalogueStore::readPoem(m_f.jingyesi.toLongLong())->title, QStringLiteral("静夜思 II"));
}

// Both columns hold object names, which the test looks up with findChild.
void TestDialogsWindow::openListsDropBelowTheirBoxes_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("box");
    QTest::newRow("新增诗词, era") << QStringLiteral("mAdd") << QStringLiteral("Combo1");
    QTest::newRow("新增诗词, author") << QStringLiteral("mAdd") << QStringLiteral("Combo2");
    QTest::newRow("新增作者, era") << QStringLiteral("mAddUser") << QStringLiteral("Combo1");
}

void TestDialogsWindow::openListsDropBelowTheirBoxes()
{
    QFETCH(QString, entry);
    QFETCH(QString, box);
    // The base class serves as the type because the rows open different dialogs.
    auto *dialog = openFromMenu<EditDialog>(m_f.menu().findChild<QAction *>(entry));
    QVERIFY(dialog);
    auto *combo = dialog->findChild<QComboBox *>(box);
    QTest::mouseClick(combo, Qt::LeftButton);
    QWidget *list = combo->view()->window();
    QVERIFY(QTest::qWaitForWindowExposed(list));
    const QRect place(combo->mapToGlobal(QPoint(0, 0)), combo->size());
    // QRect::bottom() is top + height - 1: a box at 100 that is 20 high gives 119, so a list
    // starting at 119 or lower on the screen passes.
    QVERIFY(list->geometry().top() >= place.bottom());

    // On the screen: the box is in sight, its drop button in the dropped fill.
    const int right = combo->width() - 1;
    const QPoint fill = place.topLeft() + QPoint(right - cFlatControl::kButtonWidth + 2, 3);
    QColor seen;
    // Each retry grabs the pixel again, as painting may lag behind the click; seen keeps the last
    // colour for the failure message.
    QTRY_VERIFY2((seen = QGuiApplication::primaryScreen()->grabWindow(0, fill.x(), fill.y(), 1, 1).toImage().pixelColor(0, 0))
            == QColor(146, 171, 195),
        qPrintable(seen.name()));
    QTest::keyClick(list, Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
}

QTEST_MAIN(TestDialogsWindow)
#include "tst_dialogswindow.moc"
