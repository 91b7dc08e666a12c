// Real windows on an X server without a window manager: the shape the
// server shows and moving the window by its surface.
#include "chrome/box.h"
#include "chrome/transform.h"
#include "skinform.h"

#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

constexpr std::uint32_t kMagentaOle = 0xFF00FF;

// What the screen shows at a point of the form.
QRgb screenPixel(const QWidget &form, QPoint at)
{
    // Taken from the screen and not from the widget, because only the screen shows what is visible
    // through the cut parts.
    const QPoint global = form.mapToGlobal(at);
    return form.screen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixel(0, 0) & RGB_MASK;
}

} // namespace

// init and cleanup run around every data row, so each one gets a new form and control. Clicks go
// to the QWindow, which leaves it to Qt to find the widget under the pointer.
class TestTransFormWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void skinTakesItsOutlineOnScreen_data();
    void skinTakesItsOutlineOnScreen();
    void pressOnTheSurfaceMovesTheWindow();
    void pressOnAControlDoesNotMove_data();
    void pressOnAControlDoesNotMove();

private:
    void showForm();

    // Owns the form. m_skin is only a plain pointer to the control on it and is not valid between
    // cleanup and the next init.
    std::unique_ptr<SkinForm> m_form;
    TransForm *m_skin = nullptr;
};

void TestTransFormWindow::init()
{
    m_form = std::make_unique<SkinForm>();
    m_form->picture = SkinForm::skin();
    // Deliberately not the picture's size, so the later check for 633 by 450 proves that shaping
    // resized the form.
    m_form->resize(400, 300);
    m_skin = new TransForm(m_form.get());
    m_skin->setMaskColor(kMagentaOle);
    m_skin->setFormPicture(m_form->picture);
}

void TestTransFormWindow::cleanup()
{
    m_form.reset();
}

void TestTransFormWindow::showForm()
{
    m_form->move(60, 50);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestTransFormWindow::skinTakesItsOutlineOnScreen_data()
{
    QTest::addColumn<bool>("shapedBeforeShowing");
    QTest::newRow("shaped at load, then shown") << true;
    QTest::newRow("shaped while on screen") << false;
}

void TestTransFormWindow::skinTakesItsOutlineOnScreen()
{
    QFETCH(bool, shapedBeforeShowing);
    if (shapedBeforeShowing)
        m_skin->setTransparent(true);
    showForm();
    if (!shapedBeforeShowing)
        m_skin->setTransparent(true);
    QCOMPARE(m_form->size(), QSize(633, 450));
    QCOMPARE(m_form->mask(), SkinForm::skinShape());
    // The cut corners show what lies under the window, the rest the skin.
    QTRY_VERIFY(screenPixel(*m_form, QPoint(0, 0)) != (SkinForm::kMagenta & RGB_MASK));
    // 632 is the last column of a form 633 wide.
    QTRY_VERIFY(screenPixel(*m_form, QPoint(632, 1)) != (SkinForm::kMagenta & RGB_MASK));
    // The kept pixels nearest to the cut corner, which pin the outline to the pixel. The check
    // repeats because painting reaches the screen some time after the call.
    QTRY_COMPARE(screenPixel(*m_form, QPoint(2, 0)), qRgb(236, 233, 216) & RGB_MASK);
    QTRY_COMPARE(screenPixel(*m_form, QPoint(1, 1)), qRgb(236, 233, 216) & RGB_MASK);

    m_skin->setTransparent(false);
    QVERIFY(m_form->mask().isEmpty());
    // The corners were outside the window until now and have to be painted before magenta can show
    // there.
    m_form->update();
    QTRY_COMPARE(screenPixel(*m_form, QPoint(0, 0)), SkinForm::kMagenta & RGB_MASK);
    QTRY_COMPARE(screenPixel(*m_form, QPoint(632, 1)), SkinForm::kMagenta & RGB_MASK);
}

void TestTransFormWindow::pressOnTheSurfaceMovesTheWindow()
{
    m_skin->setTransparent(true);
    showForm();
    QWindow *window = m_form->windowHandle();
    const QPoint origin = m_form->mapToGlobal(QPoint(0, 0));
    const QPoint press(300, 200);
    const QPoint target = origin + press + QPoint(45, 35);

    QTest::mousePress(window, Qt::LeftButton, {}, press);
    // The window has not moved yet, so its old origin still applies: 300 + 45 = 345 and 200 + 35 =
    // 235.
    QTest::mouseMove(window, target - origin);
    QTRY_COMPARE(m_form->mapToGlobal(QPoint(0, 0)), origin + QPoint(45, 35));
    // Mapped only after the window has arrived. The pointer stays at the same screen point, which
    // is now 300, 200 in the form again.
    QTest::mouseRelease(window, Qt::LeftButton, {}, m_form->mapFromGlobal(target));

    // The release must not shift the window a second time.
    QCOMPARE(m_form->mapToGlobal(QPoint(0, 0)), origin + QPoint(45, 35));
    QCOMPARE(m_form->presses, QList<QPoint> {press});
    QCOMPARE(m_form->releases, QList<QPoint> {press});
}

void TestTransFormWindow::pressOnAControlDoesNotMove_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("caption label") << u"LabCaption"_s;
    QTest::newRow("framed panel") << u"Box1"_s;
}

void TestTransFormWindow::pressOnAControlDoesNotMove()
{
    QFETCH(QString, control);
    auto *caption = new QLabel(u"吟墨轩 v3.0"_s, m_form.get());
    caption->setObjectName(u"LabCaption"_s);
    caption->setGeometry(40, 8, 120, 16);
    auto *box = new Box(m_form.get());
    box->setObjectName(u"Box1"_s);
    box->setGeometry(16, 83, 145, 329);
    m_skin->setTransparent(true);
    showForm();

    const QWidget *target = m_form->findChild<QWidget *>(control);
    QVERIFY(target);
    QWindow *window = m_form->windowHandle();
    const QPoint origin = m_form->mapToGlobal(QPoint(0, 0));
    // Both controls sit directly on the form, so their geometry is in form coordinates. The
    // label's centre is 99, 15 and the panel's 88, 247.
    const QPoint press = target->geometry().center();

    QTest::mousePress(window, Qt::LeftButton, {}, press);
    QTest::mouseMove(window, press + QPoint(40, 30));
    QTest::mouseRelease(window, Qt::LeftButton, {}, press + QPoint(40, 30));
    // Lets any pending move take effect first, so that an unchanged position means something.
    QCoreApplication::processEvents();
    QCOMPARE(m_form->mapToGlobal(QPoint(0, 0)), origin);
}

QTEST_MAIN(TestTransFormWindow)
#include "tst_transformwindow.moc"
