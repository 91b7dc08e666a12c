// The window's place comes back at the next start under a real window
// manager (openbox): moved there through the window manager, closed, and
// made anew. A place on no screen there is now leaves the window at the
// centre of the screen.
#include "chrome/topbt.h"
#include "main/frmmain.h"
#include "main/session.h"
#include "platform/fonts.h"
#include "support/fakeplatform.h"
#include "support/testcatalogue.h"
#include "support/xdesktop.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSessionWm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void placeComesBack();
    void placeOffTheScreensIsNotUsed();

private:
    // A new main window as the program starts it, once the window manager
    // has it in hand.
    void start();
    void close();
    QRect onScreen() const { return XDesktop::geometry(m_form->winId()); }

    QTemporaryDir m_config;
    std::unique_ptr<FakePlatformScope> m_fake;
    std::unique_ptr<TestCatalogue> m_cat;
    QPointer<Frmmain> m_form;
};

void TestSessionWm::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    Fonts::install();
}

void TestSessionWm::init()
{
    QSettings(u"yinmoxuan"_s, u"yinmoxuan"_s).clear();
    m_fake = std::make_unique<FakePlatformScope>();
    m_cat = std::make_unique<TestCatalogue>();
    const QString era = m_cat->addEra(u"唐"_s);
    m_cat->addPoem(m_cat->addAuthor(u"李白"_s, era), u"静夜思"_s, u"床前明月光"_s);
    m_cat->install();
}

void TestSessionWm::cleanup()
{
    delete m_form;
    m_cat.reset();
    m_fake.reset();
}

void TestSessionWm::start()
{
    m_form = new Frmmain;
    Session::attach(*m_form);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QTRY_VERIFY(XDesktop::xprop(m_form->winId(), u"_NET_WM_ALLOWED_ACTIONS"_s).contains(u"_NET_WM_ACTION_MOVE"_s));
    QVERIFY(XDesktop::roundTrip(m_form->windowHandle()));
}

void TestSessionWm::close()
{
    m_form->TopBt1->Click();
    QTRY_VERIFY(!m_form);
}

void TestSessionWm::placeComesBack()
{
    start();
    const QPoint centred = onScreen().topLeft();
    const QPoint moved = centred + QPoint(-211, 157);
    XDesktop::xdotool(
        {u"windowmove"_s, QString::number(m_form->winId()), QString::number(moved.x()), QString::number(moved.y())});
    QTRY_COMPARE(onScreen().topLeft(), moved);
    QTRY_COMPARE(m_form->pos(), moved);
    close();

    start();
    QCOMPARE(onScreen().topLeft(), moved);
    QCOMPARE(onScreen().size(), QSize(633, 450));
}

void TestSessionWm::placeOffTheScreensIsNotUsed()
{
    start();
    const QPoint centred = onScreen().topLeft();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(centred, screen.center() - m_form->rect().center());
    close();
    // As if saved beside a second screen that is gone now.
    {
        QSettings stored(u"yinmoxuan"_s, u"yinmoxuan"_s);
        stored.beginGroup(Session::kGroup);
        QVERIFY(stored.contains(u"pos"_s));
        stored.setValue(u"pos"_s, screen.topRight() + QPoint(200, 100));
    }

    start();
    QCOMPARE(onScreen().topLeft(), centred);
}

QTEST_MAIN(TestSessionWm)
#include "tst_sessionwm.moc"
