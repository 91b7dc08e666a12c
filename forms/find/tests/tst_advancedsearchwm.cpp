// The advanced search under a real window manager (openbox): opened with the
// main window's key pressed on the X server, framed by the window manager
// as an ordinary window, and a result it shows opened in the main window
// with the keys a reader uses.
#include "findfixture.h"
#include "main/poemlistview.h"
#include "platform/fonts.h"
#include "support/xdesktop.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class TestAdvancedSearchWm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensFromTheKeyAndShowsAPoem();

private:
    QTemporaryDir m_config;
    FindFixture m_f;
};

void TestAdvancedSearchWm::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    Fonts::install();
}

void TestAdvancedSearchWm::init()
{
    m_f.setUp(false);
}

void TestAdvancedSearchWm::cleanup()
{
    m_f.tearDown();
}

void TestAdvancedSearchWm::opensFromTheKeyAndShowsAPoem()
{
    m_f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_f.form));
    QVERIFY(XDesktop::roundTrip(m_f.form->windowHandle()));
    XDesktop::xdotool({u"key"_s, u"ctrl+shift+f"_s});
    QTRY_VERIFY(AdvancedSearchWindow::instance());
    AdvancedSearchWindow *window = AdvancedSearchWindow::instance();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // The window manager framed it: an ordinary window of the desktop.
    QTRY_VERIFY(XDesktop::xprop(window->winId(), u"_NET_FRAME_EXTENTS"_s).contains(u'='));
    QVERIFY(XDesktop::xprop(window->winId(), u"_NET_WM_ALLOWED_ACTIONS"_s).contains(u"_NET_WM_ACTION_RESIZE"_s));
    QTRY_COMPARE(QApplication::focusWidget(), window->Text);

    // Typed, then Down and Enter on the X server's keyboard.
    window->Text->setText(u"国破"_s);
    QTRY_COMPARE(window->Count->text(), u"共 1 首"_s);
    XDesktop::xdotool({u"key"_s, u"Down"_s});
    QTRY_COMPARE(QApplication::focusWidget(), window->Results);
    XDesktop::xdotool({u"key"_s, u"Return"_s});
    QTRY_COMPARE(m_f.form->CurrentPoemId(), m_f.chunwang);
    QCOMPARE(m_f.form->selectedNodeKey(), u"Au"_s + m_f.dufu);
    QCOMPARE(m_f.form->ListView1->selectedPoemId(), m_f.chunwang.toLongLong());
    QCOMPARE(m_f.form->Text3->toPlainText(), u"国破山河在\n城春草木深"_s);

    // Esc closes it.
    XDesktop::xdotool({u"key"_s, u"Escape"_s});
    QTRY_VERIFY(!AdvancedSearchWindow::instance());
}

QTEST_MAIN(TestAdvancedSearchWm)
#include "tst_advancedsearchwm.moc"
