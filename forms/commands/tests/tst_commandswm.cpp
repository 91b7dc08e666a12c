// The menus and message boxes of a main window just started under a real
// window manager, opened with the real pointer before the window was ever
// moved: a menu stands under its button and a box on the middle of the
// window, where the X server has them, on every start. A window manager
// that takes the window into a frame may leave Qt with a stale idea of
// where the window is, on some starts and not others, so each row is a
// start of its own.
#include "buttons/flatcmd.h"
#include "commandsfixture.h"
#include "platform/fonts.h"
#include "support/xdesktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStarts = 12;
// How far from the middle of its window Qt's own placing may leave a box.
constexpr int kNearTheMiddle = 50;

QString at(QPoint point)
{
    return QString::number(point.x()) + QLatin1Char(' ') + QString::number(point.y());
}

// The frame a window manager put around a window: left, right, top, bottom.
QList<int> frameExtents(WId window)
{
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 22, 4"
    const QString value = XDesktop::xprop(window, u"_NET_FRAME_EXTENTS"_s).section(QLatin1Char('='), 1);
    QList<int> extents;
    for (const QString &part : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
        extents << part.trimmed().toInt();
    return extents.size() == 4 ? extents : QList<int> {0, 0, 0, 0};
}

} // namespace

class TestCommandsWm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void menuAndBoxStandByTheWindow_data();
    void menuAndBoxStandByTheWindow();

private:
    WId window() const { return m_f.form->winId(); }

    CommandsFixture m_f;
};

void TestCommandsWm::initTestCase()
{
    Fonts::install();
}

void TestCommandsWm::cleanup()
{
    m_f.tearDown();
}

void TestCommandsWm::menuAndBoxStandByTheWindow_data()
{
    QTest::addColumn<int>("start");
    for (int start = 1; start <= kStarts; ++start)
        QTest::addRow("start %d", start) << start;
}

void TestCommandsWm::menuAndBoxStandByTheWindow()
{
    m_f.setUp(CommandsFixture::Platform::Real);
    Frmmain *form = m_f.form;
    // Managed: the window manager has published what the window allows.
    QTRY_VERIFY(XDesktop::xprop(window(), u"_NET_WM_ALLOWED_ACTIONS"_s).contains(u"_NET_WM_ACTION_MOVE"_s));
    const QRect placed = XDesktop::geometry(window());
    QCOMPARE(placed.size(), form->size());

    // The real pointer clicks 编辑; the menu opens with its left edge under
    // the button's, one pixel row below it.
    FlatCmd *button = form->FlatCmd3;
    XDesktop::xdotool({u"mousemove"_s, u"--window"_s, QString::number(window()), QString::number(button->geometry().center().x()),
        QString::number(button->geometry().center().y()), u"click"_s, u"1"_s});
    QMenu *menu = m_f.menu().Edit;
    QTRY_VERIFY(menu->isVisible());
    const QPoint expected = placed.topLeft() + QPoint(button->x(), button->y() + button->height() + 1);
    QTRY_COMPARE(XDesktop::geometry(menu->winId()).topLeft(), expected);
    XDesktop::xdotool({u"key"_s, u"Escape"_s});
    QTRY_VERIFY(!menu->isVisible());

    // A "提示" box stands on the middle of its window. Qt places a box by a
    // guess of the frame the window manager will give it, which puts it a
    // few tens of pixels off the middle; a window taken to be elsewhere
    // puts it hundreds of pixels away.
    QRect box;
    QList<int> frame;
    QTimer answering;
    answering.setInterval(20);
    QDeadlineTimer giveUp(20000);
    connect(&answering, &QTimer::timeout, this, [&] {
        auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (shown && giveUp.hasExpired()) {
            answering.stop();
            shown->reject(); // the window manager never framed it: box stays empty
            return;
        }
        if (!shown || !QTest::qWaitForWindowExposed(shown, 0))
            return;
        // Managed: the window manager has put its frame around it.
        frame = frameExtents(shown->winId());
        if (!XDesktop::xprop(shown->winId(), u"_NET_FRAME_EXTENTS"_s).contains(QLatin1Char('=')))
            return;
        answering.stop();
        box = XDesktop::geometry(shown->winId());
        shown->defaultButton()->click();
    });
    answering.start();
    form->SearchPoems(); // "搜索完成！" for an empty search
    QVERIFY(!box.isNull());
    const QRect framed = box.adjusted(-frame[0], -frame[2], frame[1], frame[3]);
    const QPoint off = framed.center() - placed.center();
    QVERIFY2(qAbs(off.x()) <= kNearTheMiddle && qAbs(off.y()) <= kNearTheMiddle,
        qPrintable(u"box at "_s + at(box.topLeft()) + u" size "_s + at(QPoint(box.width(), box.height())) + u" frame "_s
            + QString::number(frame[0]) + u","_s + QString::number(frame[1]) + u","_s + QString::number(frame[2]) + u","_s
            + QString::number(frame[3]) + u", window at "_s + at(placed.topLeft())));
}

QTEST_MAIN(TestCommandsWm)
#include "tst_commandswm.moc"
