/*
 * Checks TransForm, the control that cuts a form to the outline of its picture, from the pure mask
 * calculation up to dragging the window and its system menu. Tests mostly build a SkinForm, attach
 * a control to it, set colour and picture, and trigger a rebuild through Refresh, setTransparent,
 * ReadProperties or an activation event. The result is then read back from the form: its mask,
 * size, position and the presses and releases it recorded. Forms are local to each test, so no
 * state passes between tests or data rows. Menu tests must arm whenMenuOpens before PopupSysMenu,
 * because that call returns only after the menu has closed.
 */
#include "chrome/transform.h"
#include "platform/propertybag.h"
#include "skinform.h"
#include "support/fakeplatform.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Red and blue are both 255, so the value reads the same in either byte order and can be compared
// with the QRgb magenta of the skin.
constexpr std::uint32_t kMagentaOle = 0xFF00FF;

// Acts on the pop-up menu once it is open, then lets the test go on.
void whenMenuOpens(std::function<void(QMenu *)> act)
{
    // A zero timer fires as soon as an event loop runs, here the one that keeps the menu open. The
    // action has to close the menu, or the call that opened it never returns.
    QTimer::singleShot(0, [act = std::move(act)] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // On failure this leaves only the lambda. The test function carries on and is still
        // reported as failed.
        QVERIFY(menu);
        act(menu);
    });
}

// Both points are in the form's own coordinates, and by is relative to from: 300, 200 dragged by
// 30, 20 puts the pointer at 330, 220.
void dragForm(QWidget &form, Qt::MouseButton button, QPoint from, QPoint by)
{
    QTest::mousePress(&form, button, {}, from);
    QTest::mouseMove(&form, from + by);
    QTest::mouseRelease(&form, button, {}, form.mapFromGlobal(form.mapToGlobal(QPoint()) + from + by));
}

// A TransForm on the form that cuts magenta, shaped once by the picture.
TransForm *shapeBy(SkinForm &form, const QImage &picture)
{
    // The form is passed as parent and no test deletes the control itself.
    auto *skin = new TransForm(&form);
    skin->setMaskColor(kMagentaOle);
    skin->setFormPicture(picture);
    // Has to come last: a new mask colour alone leaves the mask as it was until something rebuilds
    // it.
    skin->Refresh();
    return skin;
}

// sendEvent delivers before it returns, so the mask can be checked on the next line, and the form
// need not be shown or really gain the focus.
void activate(QWidget &form)
{
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
}

// The form at the design size on the skin, shaped, shown at 50, 40.
void showShapedForm(SkinForm &form)
{
    // AutoDrag and Transparent keep their defaults, 2 and true, the pair under which a left drag
    // moves the form.
    form.resize(633, 450);
    auto *skin = new TransForm(&form);
    skin->setFormPicture(SkinForm::skin());
    form.move(50, 40);
    form.show();
    // A failure here returns from this helper only, so callers have to ask currentTestFailed
    // before they go on.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and the
// test of the same name then runs once for each of its rows.
class TestTransForm : public QObject
{
    Q_OBJECT

private slots:
    void maskRegionHoldsExactlyTheKeptPixels_data();
    void maskRegionHoldsExactlyTheKeptPixels();

    void transparentCutsTheSkinShape();
    void rebuildMakesTheClientAreaThePicturesSize();
    void formsWithoutAShapeStayRectangular_data();
    void formsWithoutAShapeStayRectangular();
    void maskColourTakesEffectAtTheNextRebuild_data();
    void maskColourTakesEffectAtTheNextRebuild();
    void activationShapesTheLatestPicture_data();
    void activationShapesTheLatestPicture();

    void propertiesLoadWithDefaults();
    void propertiesSaveWithoutDefaults();
    void propertyWritesAreMarked();

    void secondControlOnAFormDisablesAll();

    void leftPressMovesByDragMode_data();
    void leftPressMovesByDragMode();
    void pressOnAControlDoesNotMove();
    void moveStartsPastTheDragDistance_data();
    void moveStartsPastTheDragDistance();
    void moveEndsWithOneReleaseAtThePressPoint();

    void sysMenuOpensAtTheGivenPoint_data();
    void sysMenuOpensAtTheGivenPoint();
    void sysMenuCommandIsCarriedOut();
    void cancelledSysMenuDoesNothing();
    void sysMenuOffersWhatTheWindowAllows_data();
    void sysMenuOffersWhatTheWindowAllows();
};

// Each row pairs a small picture with the region that must be left, written out by hand so that it
// does not depend on the code under test.
void TestTransForm::maskRegionHoldsExactlyTheKeptPixels_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QRegion>("expected");

    QImage plain(7, 5, QImage::Format_RGB32);
    plain.fill(Qt::white);
    QTest::newRow("no mask pixel") << plain << QRegion(0, 0, 7, 5);

    // The copy shares its pixels until fill writes to it, so plain stays white for the rows below.
    QImage all(plain);
    all.fill(SkinForm::kMagenta);
    QTest::newRow("all mask") << all << QRegion();

    QTest::newRow("skin corners") << SkinForm::skin() << SkinForm::skinShape();

    QImage holes(plain);
    // One pixel in the middle and the two ends of the last row: in a 7 by 5 picture the largest x
    // is 6 and the largest y is 4. The hole splits its row into two runs, 0 to 2 and 4 to 6.
    holes.setPixel(3, 2, SkinForm::kMagenta);
    holes.setPixel(0, 4, SkinForm::kMagenta);
    holes.setPixel(6, 4, SkinForm::kMagenta);
    QTest::newRow("inner hole and bottom corners")
        << holes << QRegion(0, 0, 7, 5) - QRegion(3, 2, 1, 1) - QRegion(0, 4, 1, 1) - QRegion(6, 4, 1, 1);

    QImage ring(9, 9, QImage::Format_ARGB32);
    ring.fill(qRgba(255, 0, 255, 0)); // alpha does not count, only the colour
    // Leaves a frame two pixels wide, since 2 + 5 + 2 = 9. The temporary painter ends with the
    // statement, before the picture is copied into the row.
    QPainter(&ring).fillRect(2, 2, 5, 5, QColor(10, 20, 30));
    QTest::newRow("alpha ignored") << ring << QRegion(2, 2, 5, 5);

    // Pixels are now indexes into a colour table, so the mask colour has to be compared with the
    // looked-up colour and not with the stored byte.
    QImage indexed = holes.convertToFormat(QImage::Format_Indexed8);
    QTest::newRow("indexed picture") << indexed
                                     << QRegion(0, 0, 7, 5) - QRegion(3, 2, 1, 1) - QRegion(0, 4, 1, 1) - QRegion(6, 4, 1, 1);
}

// The region is checked twice: as a whole against the handwritten one, then pixel by pixel against
// the rule itself, which names the failing case even if both regions were built on the same
// mistake.
void TestTransForm::maskRegionHoldsExactlyTheKeptPixels()
{
    QFETCH(QImage, picture);
    QFETCH(QRegion, expected);
    const QRegion region = TransForm::maskRegion(picture, SkinForm::kMagenta);
    QCOMPARE(region, expected);
    for (int y = 0; y < picture.height(); ++y) {
        // pixel() resolves indexed colours and returns alpha in the top byte. Masking both sides
        // drops it, so fully transparent magenta still counts as cut.
        for (int x = 0; x < picture.width(); ++x)
            QCOMPARE(region.contains(QPoint(x, y)), (picture.pixel(x, y) & RGB_MASK) != (SkinForm::kMagenta & RGB_MASK));
    }
}

void TestTransForm::transparentCutsTheSkinShape()
{
    SkinForm form;
    form.resize(633, 450);
    auto *skin = new TransForm(&form);
    skin->setMaskColor(kMagentaOle);
    skin->setFormPicture(SkinForm::skin());
    // Transparent is true from the start, so the setter has to build the shape even when the value
    // does not change. No Refresh is needed.
    skin->setTransparent(true);
    QCOMPARE(form.mask(), SkinForm::skinShape());

    skin->setTransparent(false);
    // An empty region is how QWidget reports that no mask is set; the window is a full rectangle
    // again, not an invisible one.
    QVERIFY(form.mask().isEmpty());
    // Colour and picture are not set again, so the control must have kept both while the shape was
    // off.
    skin->setTransparent(true);
    QCOMPARE(form.mask(), SkinForm::skinShape());
}

void TestTransForm::rebuildMakesTheClientAreaThePicturesSize()
{
    SkinForm form;
    // Narrower and taller than the 300 by 120 picture, so the rebuild has to grow one side and
    // shrink the other.
    form.resize(200, 900);
    shapeBy(form, SkinForm::skin(QSize(300, 120)));
    QCOMPARE(form.size(), QSize(300, 120));
    QCOMPARE(form.mask(), SkinForm::skinShape(QSize(300, 120)));
}

void TestTransForm::formsWithoutAShapeStayRectangular_data()
{
    QTest::addColumn<QImage>("picture");
    // At 40 by 30 it differs from the 120 by 80 form, so a resize to a picture that yields no
    // shape would be noticed.
    QImage allMask(40, 30, QImage::Format_RGB32);
    allMask.fill(SkinForm::kMagenta);
    QTest::newRow("no picture") << QImage();
    QTest::newRow("every pixel the mask colour") << allMask;
}

// The form is shaped first, so the second rebuild has to take an existing mask away and not merely
// fail to set one.
void TestTransForm::formsWithoutAShapeStayRectangular()
{
    QFETCH(QImage, picture);
    SkinForm form;
    form.resize(120, 80);
    TransForm *skin = shapeBy(form, SkinForm::skin(QSize(120, 80)));
    // Without this check the test would also pass if no shape had ever been set.
    QVERIFY(!form.mask().isEmpty());

    skin->setFormPicture(picture);
    skin->Refresh();
    QVERIFY(form.mask().isEmpty());
    // The size left by the first picture stays: neither a null picture nor one that is wholly cut
    // may resize the form.
    QCOMPARE(form.size(), QSize(120, 80));
}

void TestTransForm::maskColourTakesEffectAtTheNextRebuild_data()
{
    QTest::addColumn<QString>("rebuild");
    QTest::newRow("Refresh") << u"Refresh"_s;
    QTest::newRow("Transparent") << u"Transparent"_s;
    QTest::newRow("Activate") << u"Activate"_s;
}

// Setting the colour only stores it. Each row then uses one of the three triggers, and each of
// them must pick up the stored colour.
void TestTransForm::maskColourTakesEffectAtTheNextRebuild()
{
    QFETCH(QString, rebuild);
    SkinForm form;
    form.resize(633, 450);
    auto *skin = new TransForm(&form);
    skin->setFormPicture(SkinForm::skin());
    skin->Refresh(); // light grey mask: nothing of the skin is cut
    // A picture with nothing cut gives a mask covering the whole form, which differs from the
    // empty region of a form without a shape.
    QCOMPARE(form.mask(), QRegion(0, 0, 633, 450));

    skin->setMaskColor(kMagentaOle);
    // Still the old shape: the setter alone must not rebuild.
    QCOMPARE(form.mask(), QRegion(0, 0, 633, 450));

    if (rebuild == u"Refresh") {
        skin->Refresh();
    } else if (rebuild == u"Transparent") {
        // The value was already true, so this row relies on the setter rebuilding without a
        // change.
        skin->setTransparent(true);
    } else {
        activate(form);
    }
    QCOMPARE(form.mask(), SkinForm::skinShape());
}

void TestTransForm::activationShapesTheLatestPicture_data()
{
    QTest::addColumn<bool>("drawnOn"); // the picture drawn on in place, or another one
    QTest::newRow("another picture") << false;
    QTest::newRow("the same picture drawn on") << true;
}

// Activation must notice a replaced picture without a call to Refresh, whether it comes from a
// fresh image or from a copy of the one in use.
void TestTransForm::activationShapesTheLatestPicture()
{
    QFETCH(bool, drawnOn);
    SkinForm form;
    form.resize(633, 450);
    QImage picture = SkinForm::skin();
    TransForm *skin = shapeBy(form, picture);
    QCOMPARE(form.mask(), SkinForm::skinShape());

    // The same size, one more pixel cut.
    QImage next = drawnOn ? picture : SkinForm::skin();
    // Size and all other pixels stay the same, so comparing sizes would miss the change. When next
    // is a copy of picture, this write also gives it pixels of its own.
    next.setPixel(300, 200, SkinForm::kMagenta);
    skin->setFormPicture(next);
    activate(form);
    QCOMPARE(form.mask(), SkinForm::skinShape() - QRect(300, 200, 1, 1));
}

void TestTransForm::propertiesLoadWithDefaults()
{
    SkinForm form;
    auto *skin = new TransForm(&form);
    // All three are moved off their defaults first, so the checks below prove that loading from an
    // empty bag writes the defaults back.
    skin->setAutoDrag(0);
    skin->setTransparent(false);
    skin->setMaskColor(0);
    skin->ReadProperties(PropertyBag());
    QCOMPARE(skin->AutoDrag(), 2);
    QCOMPARE(skin->Transparent(), true);
    QCOMPARE(skin->MaskColor(), 0xC0C0C0u);

    PropertyBag bag;
    // The names differ in case from those that are saved, so the lookup has to ignore case.
    bag.set(u"autodrag"_s, 1);
    bag.set(u"TRANSPARENT"_s, false);
    // The decimal form of 0xFF00FF: 255 * 65536 + 255 = 16711935.
    bag.set(u"maskcolor"_s, 16711935);
    skin->ReadProperties(bag);
    QCOMPARE(skin->AutoDrag(), 1);
    QCOMPARE(skin->Transparent(), false);
    QCOMPARE(skin->MaskColor(), kMagentaOle);
}

void TestTransForm::propertiesSaveWithoutDefaults()
{
    SkinForm form;
    auto *skin = new TransForm(&form);
    PropertyBag bag;
    skin->WriteProperties(bag);
    // An untouched control writes nothing, so its starting values must equal the defaults used
    // when loading.
    QVERIFY(bag.isEmpty());

    skin->setAutoDrag(0);
    skin->setTransparent(false);
    skin->setMaskColor(kMagentaOle);
    skin->WriteProperties(bag);
    // Comparing lists also fixes the order of the keys, which is not alphabetical.
    QCOMPARE(bag.keys(), (QStringList {u"AutoDrag"_s, u"Transparent"_s, u"MaskColor"_s}));
    QCOMPARE(bag.ReadProperty(u"MaskColor"_s).toLongLong(), qlonglong(kMagentaOle));
}

// Each write reports its own name, in the order of the calls. Transparent is already true, so the
// signal must come even when the value stays the same.
void TestTransForm::propertyWritesAreMarked()
{
    SkinForm form;
    auto *skin = new TransForm(&form);
    QSignalSpy changed(skin, &TransForm::PropertyChanged);
    skin->setMaskColor(1);
    skin->setTransparent(true);
    skin->setAutoDrag(1);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.at(0).at(0).toString(), u"MaskColor"_s);
    QCOMPARE(changed.at(1).at(0).toString(), u"Transparent"_s);
    QCOMPARE(changed.at(2).at(0).toString(), u"AutoDrag"_s);
}

void TestTransForm::secondControlOnAFormDisablesAll()
{
    // Stands before the controls so that the message about a second one ends up in its list.
    FakePlatformScope fake;
    SkinForm form;
    form.resize(633, 450);
    PropertyBag bag;
    bag.set(u"MaskColor"_s, kMagentaOle);

    auto *first = new TransForm(&form);
    first->setFormPicture(SkinForm::skin());
    // Loading is enough to shape the form, and a single control raises no message.
    first->ReadProperties(bag);
    QCOMPARE(fake->messages.size(), 0);
    QCOMPARE(form.mask(), SkinForm::skinShape());

    auto *second = new TransForm(&form);
    second->setFormPicture(SkinForm::skin());
    // The conflict has been reported once by the time the second control has loaded, and it
    // reaches back to the first, whose shape is removed.
    second->ReadProperties(bag);

    QCOMPARE(fake->messages.size(), 1);
    const Platform::Message &message = fake->messages.first();
    QCOMPARE(message.title, u"Multiple TransForm Controls"_s);
    QCOMPARE(message.text,
        u"Only one TransForm control is allowed or needed on a single form.\n\n"
        u"All TransForm functionality will be disabled for this form."_s);
    QCOMPARE(message.icon, Platform::Icon::Exclamation);
    QCOMPARE(message.buttons, Platform::Buttons::Ok);

    QVERIFY(first->isDisabled());
    QVERIFY(second->isDisabled());
    QVERIFY(form.mask().isEmpty());
    // Normally this would rebuild the mask; on a disabled control it has to do nothing.
    first->setTransparent(true);
    QVERIFY(form.mask().isEmpty());

    // Neither moves the window nor offers a menu any more.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QPoint start = form.pos();
    // The same drag moves a form with one working control, so staying put is down to the controls
    // being disabled.
    dragForm(form, Qt::LeftButton, QPoint(300, 200), QPoint(30, 20));
    QCOMPARE(form.pos(), start);
    // No whenMenuOpens is armed, since the call has to return at once. A menu opened here would
    // wait for input.
    first->PopupSysMenu();
    QVERIFY(!QApplication::activePopupWidget());
}

// Mode 1 moves the form shaped or not, mode 2 only while it is shaped. The other-button rows use
// mode 1, so that only the button can be what stops the move.
void TestTransForm::leftPressMovesByDragMode_data()
{
    QTest::addColumn<int>("autoDrag");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("moves");
    QTest::newRow("0 never") << 0 << true << Qt::LeftButton << false;
    QTest::newRow("1 shaped") << 1 << true << Qt::LeftButton << true;
    QTest::newRow("1 rectangular") << 1 << false << Qt::LeftButton << true;
    QTest::newRow("2 shaped") << 2 << true << Qt::LeftButton << true;
    QTest::newRow("2 rectangular") << 2 << false << Qt::LeftButton << false;
    QTest::newRow("3 acts as 0") << 3 << true << Qt::LeftButton << false;
    QTest::newRow("right button") << 1 << true << Qt::RightButton << false;
    QTest::newRow("middle button") << 1 << true << Qt::MiddleButton << false;
}

void TestTransForm::leftPressMovesByDragMode()
{
    QFETCH(int, autoDrag);
    QFETCH(bool, transparent);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, moves);

    SkinForm form;
    form.resize(633, 450);
    auto *skin = new TransForm(&form);
    skin->setMaskColor(kMagentaOle);
    skin->setFormPicture(SkinForm::skin());
    skin->setAutoDrag(autoDrag);
    skin->setTransparent(transparent);
    form.move(50, 40);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Read after showing, so the result does not depend on the window landing exactly at 50, 40.
    const QPoint start = form.pos();
    dragForm(form, button, QPoint(300, 200), QPoint(30, 20));
    QCOMPARE(form.pos(), moves ? start + QPoint(30, 20) : start);
}

void TestTransForm::pressOnAControlDoesNotMove()
{
    SkinForm form;
    form.resize(633, 450);
    auto *skin = new TransForm(&form);
    skin->setFormPicture(SkinForm::skin());
    // This mode would move the form for any left press of its own, so only the label can be what
    // prevents it.
    skin->setAutoDrag(1);
    auto *caption = new QLabel(u"吟墨轩 v3.0"_s, &form);
    caption->setGeometry(40, 8, 120, 16);
    form.move(50, 40);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // A label does not take the press, so it reaches the form all the same.
    const QPoint start = form.pos();
    QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(5, 5));
    // The press is passed on in form coordinates: 40 + 5 = 45 and 8 + 5 = 13.
    QCOMPARE(form.presses, QList<QPoint> {QPoint(45, 13)});
    // Far beyond the drag distance and sent to the form itself, so a drag wrongly begun by the
    // passed-on press would show.
    QTest::mouseMove(&form, QPoint(100, 100));
    QTest::mouseRelease(caption, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(form.pos(), start);
}

void TestTransForm::moveStartsPastTheDragDistance_data()
{
    // Taken from the platform's style hints, so the rows hold for whatever distance is configured.
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<bool>("moves");
    QTest::newRow("no movement: a click") << QPoint(0, 0) << false;
    // The two parts add up to one less than the distance: for 10 that is 5 and 4, together 9.
    QTest::newRow("short of the drag distance") << QPoint(distance / 2, distance - distance / 2 - 1) << false;
    QTest::newRow("at the drag distance") << QPoint(distance, 0) << true;
    QTest::newRow("well past it") << QPoint(-30, 45) << true;
}

void TestTransForm::moveStartsPastTheDragDistance()
{
    QFETCH(QPoint, by);
    QFETCH(bool, moves);

    SkinForm form;
    showShapedForm(form);
    // The helper's QVERIFY could only leave the helper. Without this, the checks below would run
    // on a window that never appeared.
    if (QTest::currentTestFailed())
        return;

    dragForm(form, Qt::LeftButton, QPoint(300, 200), by);
    // A move, once started, keeps the press point under the pointer.
    QCOMPARE(form.pos(), moves ? QPoint(50, 40) + by : QPoint(50, 40));
    // Without a move the release arrives where the pointer ended. After a move the window has
    // followed, so the same pointer is back over 300, 200. Either way the form sees exactly one
    // release.
    QCOMPARE(form.releases, QList<QPoint> {moves ? QPoint(300, 200) : QPoint(300, 200) + by});
    // With the button up, the pointer moving on leaves the window alone.
    QTest::mouseMove(&form, QPoint(100, 100));
    QCOMPARE(form.pos(), moves ? QPoint(50, 40) + by : QPoint(50, 40));
}

void TestTransForm::moveEndsWithOneReleaseAtThePressPoint()
{
    SkinForm form;
    showShapedForm(form);
    if (QTest::currentTestFailed())
        return;

    dragForm(form, Qt::LeftButton, QPoint(300, 200), QPoint(-25, 60));
    // 50 - 25 = 25 and 40 + 60 = 100.
    QCOMPARE(form.pos(), QPoint(25, 100));
    QCOMPARE(form.presses, QList<QPoint> {QPoint(300, 200)});
    QCOMPARE(form.releases, QList<QPoint> {QPoint(300, 200)});
}

void TestTransForm::sysMenuOpensAtTheGivenPoint_data()
{
    QTest::addColumn<QVariant>("x");
    QTest::addColumn<QVariant>("y");
    QTest::addColumn<QPoint>("clientPoint"); // null: the cursor
    QTest::newRow("neither: at the cursor") << QVariant() << QVariant() << QPoint();
    // Fractions are rounded to the nearest pixel, not cut off: 120.4 gives 120 and 33.6 gives 34.
    QTest::newRow("both") << QVariant(120.4) << QVariant(33.6) << QPoint(120, 34);
    QTest::newRow("only x: y counts as 0") << QVariant(80.0) << QVariant() << QPoint(80, 0);
    QTest::newRow("only y: x counts as 0") << QVariant() << QVariant(55.0) << QPoint(0, 55);
}

void TestTransForm::sysMenuOpensAtTheGivenPoint()
{
    QFETCH(QVariant, x);
    QFETCH(QVariant, y);
    QFETCH(QPoint, clientPoint);

    SkinForm form;
    form.resize(300, 200);
    form.move(100, 100);
    auto *skin = new TransForm(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A spot that no other row uses, so opening at the cursor cannot be mistaken for opening at a
    // given point.
    QCursor::setPos(form.mapToGlobal(QPoint(150, 90)));

    // A QPoint of 0, 0 also counts as null, so x is asked too before the cursor is expected.
    const QPoint expected = clientPoint.isNull() && x.isNull() ? QCursor::pos() : form.mapToGlobal(clientPoint);
    QPoint shownAt;
    whenMenuOpens([&shownAt](QMenu *menu) {
        // Read before closing, while the menu is still where it was opened; as a pop-up window its
        // position is in screen coordinates.
        shownAt = menu->pos();
        menu->close();
    });
    // An empty variant becomes nullopt, which the control must tell apart from a given 0.
    skin->PopupSysMenu(0, x.isNull() ? std::nullopt : std::optional<double>(x.toDouble()),
        y.isNull() ? std::nullopt : std::optional<double>(y.toDouble()));
    QCOMPARE(shownAt, expected);
}

void TestTransForm::sysMenuCommandIsCarriedOut()
{
    SkinForm form;
    form.resize(300, 200);
    auto *skin = new TransForm(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    whenMenuOpens([](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            // The entry is found by its command number, so the test does not depend on the menu's
            // wording or order.
            if (action->data().toInt() == TransForm::Minimize)
                menu->setActiveAction(action);
        }
        // Return triggers the active entry and closes the menu, which lets PopupSysMenu return.
        QTest::keyClick(menu, Qt::Key_Return);
    });
    skin->PopupSysMenu(0, 10.0, 10.0);
    QVERIFY(!form.isMinimized()); // posted, not yet carried out
    QTRY_VERIFY(form.isMinimized());
}

void TestTransForm::cancelledSysMenuDoesNothing()
{
    SkinForm form;
    form.resize(300, 200);
    auto *skin = new TransForm(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    whenMenuOpens([](QMenu *menu) { QTest::keyClick(menu, Qt::Key_Escape); });
    skin->PopupSysMenu(0, 10.0, 10.0);
    // Commands are posted, so any that was wrongly sent gets its chance to act before the checks.
    QCoreApplication::processEvents();
    QVERIFY(form.isVisible());
    QCOMPARE(form.windowState(), Qt::WindowNoState);
}

// The last two columns say whether Size and Maximize are enabled. Size depends on the form being
// resizable, Maximize in the sizable rows on the maximise button flag.
void TestTransForm::sysMenuOffersWhatTheWindowAllows_data()
{
    QTest::addColumn<bool>("fixedSize");
    QTest::addColumn<Qt::WindowFlags>("flags");
    QTest::addColumn<bool>("size");
    QTest::addColumn<bool>("maximise");
    QTest::newRow("fixed size") << true << Qt::WindowFlags(Qt::FramelessWindowHint) << false << false;
    QTest::newRow("sizable, no maximise button")
        << false << Qt::WindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint) << true << false;
    QTest::newRow("sizable with maximise button")
        << false << Qt::WindowFlags(Qt::FramelessWindowHint | Qt::WindowMaximizeButtonHint) << true << true;
}

void TestTransForm::sysMenuOffersWhatTheWindowAllows()
{
    QFETCH(bool, fixedSize);
    QFETCH(Qt::WindowFlags, flags);
    QFETCH(bool, size);
    QFETCH(bool, maximise);
    SkinForm form;
    // Set before the form is shown, because changing the flags of a visible widget hides it.
    form.setWindowFlags(Qt::Window | flags);
    if (fixedSize)
        form.setFixedSize(300, 200);
    else
        form.setMinimumSize(300, 200);
    auto *skin = new TransForm(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QMap<int, bool> offered;
    whenMenuOpens([&offered](QMenu *menu) {
        for (const QAction *action : menu->actions()) {
            // Separators carry no command; their empty data would read as 0 and add a false entry
            // to the map.
            if (!action->isSeparator())
                offered[action->data().toInt()] = action->isEnabled();
        }
        menu->close();
    });
    skin->PopupSysMenu();
    // The maps must match in full, so a missing or extra command fails as well. Restore is
    // disabled because the window is in its normal state.
    const QMap<int, bool> expected {{TransForm::Restore, false}, {TransForm::Move, true}, {TransForm::Size, size},
        {TransForm::Minimize, true}, {TransForm::Maximize, maximise}, {TransForm::Close, true}};
    QCOMPARE(offered, expected);
}

QTEST_MAIN(TestTransForm)
#include "tst_transform.moc"
