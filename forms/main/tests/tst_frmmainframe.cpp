// The main window's self-drawn frame off screen: the nine-part skin
// composition, the layout at several sizes, the title-bar buttons, the home
// page links and the caption's activation colour.
#include "chrome/box.h"
#include "chrome/topbt.h"
#include "chrome/transform.h"
#include "main/frmmain.h"
#include "main/poemlistview.h"
#include "main/skinpainter.h"
#include "mainwindowfixture.h"
#include "platform/addresses.h"
#include "platform/fonts.h"
#include "platform/formregistry.h"
#include "statusbar/xpdovanstatusbar.h"
#include "support/testcatalogue.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The bottom band is the skin's last 87 rows, 122 to 208, and keeps that height in the picture. At
// a height of 450 it therefore starts at row 450 - 87 = 363, the firstBottomRow of the composition
// data.
constexpr QSize kSkinSize(295, 209);
// No part of the synthetic skin has this colour, so a pixel the composition leaves unpainted can't
// pass for a copied one. In the real skin it marks the pixels cut from the top corners.
constexpr QRgb kMagenta = qRgb(255, 0, 255);
// Rows 47 and 48 of the skin are full-width lines that cut through all three top parts. Their
// colours show whether the top band is copied row for row, without a shift.
constexpr QRgb kLineGrey = qRgb(128, 128, 128);
constexpr QRgb kLineWhite = qRgb(255, 255, 255);

// The nine parts of the synthetic skin, [row band][column part].
constexpr QRgb kPart[3][3] = {
    {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200)},
    {qRgb(200, 200, 30), qRgb(30, 200, 200), qRgb(200, 30, 200)},
    {qRgb(90, 40, 10), qRgb(10, 90, 40), qRgb(40, 10, 90)},
};
// Rows 87 to 121 of the two edges, which no copy reads.
constexpr QRgb kEdgeUnused = qRgb(1, 2, 3);
// Rows 122 to 147 of the middle columns: the bottom band's source, and the
// lower end of the centre's 74-row source as well.
constexpr QRgb kCentreTail = qRgb(250, 160, 0);

// Serves the skin and the composed picture alike: the left part has the same width in both, and
// only the start of the right part moves. The bounds are half-open, so with firstRight 454 column
// 453 is still middle and 454 is right.
int columnPart(int x, int firstRight)
{
    return x < SkinPainter::kLeftCut ? 0 : x < firstRight ? 1 : 2;
}

// Each area that the composition treats differently gets one flat colour, so a pixel in the result
// tells which area it came from. Rows that must not be read have a colour that expectedPixel()
// never returns, so a copy taking too many rows fails the test.
QImage syntheticSkin()
{
    QImage skin(kSkinSize, QImage::Format_RGB32);
    for (int y = 0; y < skin.height(); ++y) {
        const int band = y < SkinPainter::kTopCut ? 0 : y < SkinPainter::kBottomCut ? 1 : 2;
        for (int x = 0; x < skin.width(); ++x) {
            const int part = columnPart(x, SkinPainter::kRightCut);
            QRgb colour = kPart[band][part];
            // The lines are tested first because they override the part colours in every column.
            // The two later cases recolour only some rows of a band, and the other pixels keep the
            // colour of their part.
            if (y == 47)
                colour = kLineGrey;
            else if (y == 48)
                colour = kLineWhite;
            else if (band == 1 && part != 1 && y >= 87)
                colour = kEdgeUnused;
            else if (band == 2 && part == 1 && y < 148)
                colour = kCentreTail;
            skin.setPixel(x, y, colour);
        }
    }
    return skin;
}

// What the composition puts at (x, y) of a picture of size whose right part
// starts at firstRight and bottom band at firstBottom; nothing for the rows
// where the stretched centre may round either way.
std::optional<QRgb> expectedPixel(int x, int y, QSize size, int firstRight, int firstBottom)
{
    const int part = columnPart(x, firstRight);
    // The lines lie inside the top band, so they have to be tested before it.
    if (y == 47)
        return kLineGrey;
    if (y == 48)
        return kLineWhite;
    if (y < SkinPainter::kTopCut)
        return kPart[0][part];
    // This has to come before the centre. At height 450 the stretched centre would cover rows 74
    // to 401, while the bottom band starts at row 363: where they overlap, the bottom band is the
    // one expected.
    if (y >= firstBottom) {
        // The band is copied unstretched, so picture rows map one to one to skin rows. With
        // firstBottom 363, row 388 comes from skin row 147, the last one in the tail colour, and
        // row 389 from skin row 148.
        const int sourceRow = SkinPainter::kBottomCut + y - firstBottom;
        return part == 1 && sourceRow < 148 ? kCentreTail : kPart[2][part];
    }
    // The usable edge rows, 74 to 86, all have one colour, so this expectation holds whether they
    // are repeated or stretched.
    if (part != 1)
        return kPart[1][part];
    // The centre stretches skin rows 74 to 147 over the H - 122 rows from
    // row 74; skin row 122 lands here.
    const double tailStart = SkinPainter::kTopCut + 48.0 * (size.height() - 122) / 74.0;
    // At height 450 tailStart is 74 + 48 * 328 / 74, about 286.8. Rows up to 285 must have the
    // centre colour and rows from 288 on the tail colour, and rows 286 and 287 are left open.
    if (y < tailStart - 1)
        return kPart[1][1];
    if (y > tailStart + 1)
        return kCentreTail;
    return std::nullopt;
}

// Draws the widget and its children into an image of the widget's size. DrawWindowBackground is
// left out of the flags, so where nothing is painted the given background stays visible. The fill
// is needed because a new QImage holds undefined pixels.
QImage rendered(QWidget *widget, QRgb background = qRgb(0, 0, 0))
{
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(background);
    widget->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// Counts exact matches only, so the blended pixels at the edges of smoothed text don't count. The
// alpha byte is masked off on both sides.
int countPixels(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & RGB_MASK) == (colour & RGB_MASK);
    return count;
}

} // namespace

// Each test, and each data row of a test, gets a window of its own from init() and loses it in
// cleanup(). The tests rely on this, as they resize, minimise and even destroy the window. Only
// the fonts are installed once for all.
class TestFrmmainFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void compositionCopiesTheNineParts_data();
    void compositionCopiesTheNineParts();
    void realSkinCutsThreePixelsFromEachTopCorner();
    void windowPaintsTheComposedSkin();
    void labelInkStaysInItsBox_data();
    void labelInkStaysInItsBox();
    void layoutFollowsTheSize_data();
    void layoutFollowsTheSize();
    void neverSmallerThanTheMinimum();
    void titleButtons_data();
    void titleButtons();
    void closeButtonUnloadsEveryFormNewestFirst_data();
    void closeButtonUnloadsEveryFormNewestFirst();
    void minimiseButtonDropsTheShapeUntilRestored();
    void homePageLinks_data();
    void homePageLinks();
    void statusBarPanels();
    void captionColourFollowsActivation();

private:
    MainWindowFixture m_fixture;
};

void TestFrmmainFrame::initTestCase()
{
    Fonts::install();
}

void TestFrmmainFrame::init()
{
    m_fixture.setUp();
}

void TestFrmmainFrame::cleanup()
{
    m_fixture.tearDown();
}

// The right part is 179 columns wide and the bottom band 87 rows high at every size, so the
// expected starts are width - 179 and height - 87: 800 - 179 = 621 and 600 - 87 = 513.
void TestFrmmainFrame::compositionCopiesTheNineParts_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("firstRightColumn");
    QTest::addColumn<int>("firstBottomRow");
    QTest::newRow("design 633 x 450") << QSize(633, 450) << 454 << 363;
    QTest::newRow("800 x 600") << QSize(800, 600) << 621 << 513;
    QTest::newRow("minimum 570 x 450") << QSize(570, 450) << 391 << 363;
}

void TestFrmmainFrame::compositionCopiesTheNineParts()
{
    QFETCH(QSize, size);
    QFETCH(int, firstRightColumn);
    QFETCH(int, firstBottomRow);

    QImage target(size, QImage::Format_RGB32);
    // Any pixel that PaintSkin() misses stays magenta and fails the comparison below.
    target.fill(kMagenta);
    SkinPainter::PaintSkin(target, syntheticSkin());

    int checked = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const std::optional<QRgb> expected = expectedPixel(x, y, size, firstRightColumn, firstBottomRow);
            if (!expected)
                continue;
            const QRgb actual = target.pixel(x, y) & RGB_MASK;
            if (actual != (*expected & RGB_MASK)) {
                QFAIL(qPrintable(u"(%1, %2) is %3, expected %4"_s.arg(x)
                                     .arg(y)
                                     .arg(actual, 6, 16, QLatin1Char('0'))
                                     .arg(*expected & RGB_MASK, 6, 16, QLatin1Char('0'))));
            }
            ++checked;
        }
    }
    // Only the centre's few rounding rows go unchecked.
    QVERIFY(checked >= size.width() * size.height() - 3 * size.width());

    const QImage capture = SkinPainter::CapturePicture(target, 0, 0, target.width(), target.height());
    QCOMPARE(capture, target);
    // The whole composition is not copied, until it is painted over.
    QCOMPARE(capture.constBits(), target.constBits());
    // copy() takes pixels of its own. Without it, before and capture could share one buffer, and
    // the last comparison would pass even if the fill had changed the capture.
    const QImage before = capture.copy();
    target.fill(Qt::magenta);
    QCOMPARE(capture, before);
}

void TestFrmmainFrame::realSkinCutsThreePixelsFromEachTopCorner()
{
    const QImage picture = m_fixture.form->Skin->formPicture();
    QCOMPARE(picture.size(), QSize(633, 450));
    QList<QPoint> magenta;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & RGB_MASK) == (kMagenta & RGB_MASK))
                magenta << QPoint(x, y);
    // Three pixels for each corner, two in row 0 and one in row 1. The list is in the order of the
    // scan above, row by row from the left, because QList compares element by element.
    const QList<QPoint> corners {QPoint(0, 0), QPoint(1, 0), QPoint(631, 0), QPoint(632, 0), QPoint(0, 1), QPoint(632, 1)};
    QCOMPARE(magenta, corners);
    QCOMPARE(m_fixture.form->mask(), cornerCutShape(QSize(633, 450)));
}

void TestFrmmainFrame::windowPaintsTheComposedSkin()
{
    const QImage picture = m_fixture.form->Skin->formPicture();
    const QImage window = rendered(m_fixture.form);
    // The title band, the grey and white lines under the menu buttons, the
    // body between the panels and under them, the right-hand border.
    for (const QPoint at :
        {QPoint(300, 20), QPoint(300, 47), QPoint(300, 48), QPoint(164, 200), QPoint(300, 415), QPoint(628, 300)}) {
        // A child widget at one of these points would cover the skin, so the pixels are comparable
        // only where there is none.
        QCOMPARE(m_fixture.form->childAt(at), nullptr);
        QCOMPARE(window.pixel(at) & RGB_MASK, picture.pixel(at) & RGB_MASK);
    }
    // The loop only shows that window and picture agree. These two lines tie them to fixed
    // colours, so both being wrong in the same way would still fail.
    QCOMPARE(window.pixel(300, 47) & RGB_MASK, kLineGrey & RGB_MASK);
    QCOMPARE(window.pixel(300, 48) & RGB_MASK, kLineWhite & RGB_MASK);
}

void TestFrmmainFrame::labelInkStaysInItsBox_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("top"); // the designed top; the box is 12 pixels tall
    QTest::newRow("caption") << u"LabCaption"_s << 8;
    // Under it, at row 47, the skin's grey line.
    QTest::newRow("home page link") << u"Label1"_s << 32;
    QTest::newRow("search label") << u"Label2"_s << 60;
}

// Finds the drawn pixels by difference: the window is rendered with the label and without it, and
// the bounding rectangle of all changed pixels is the ink. This needs no knowledge of the font or
// of the skin behind the text.
void TestFrmmainFrame::labelInkStaysInItsBox()
{
    QFETCH(QString, label);
    QFETCH(int, top);
    auto *widget = m_fixture.form->findChild<QLabel *>(label);
    QVERIFY(widget);

    // The ink: what the window shows with the label and not without it.
    const QImage with = rendered(m_fixture.form);
    widget->hide();
    const QImage without = rendered(m_fixture.form);
    widget->show();
    QRect ink;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    // The box covers rows top to top + 11. For the home page link these are rows 32 to 43, which
    // keeps its text clear of the line at row 47.
    QVERIFY2(ink.top() >= top && ink.bottom() < top + 12, qPrintable(u"ink in rows %1 to %2"_s.arg(ink.top()).arg(ink.bottom())));
    QVERIFY(widget->geometry().contains(ink));
}

// The expected values follow from the size. The buttons start 25, 46 and 67 pixels from the right
// edge, the panels end 40 pixels above the bottom, and the status bar is at (5, height - 30) with
// a width of width - 11. For 800 x 600 that gives 775, 754, 733, then 560, then (5, 570, 789, 25).
void TestFrmmainFrame::layoutFollowsTheSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("titleButtonLefts");
    QTest::addColumn<int>("panelBottom");
    QTest::addColumn<QRect>("statusBar");
    QTest::newRow("design 633 x 450") << QSize(633, 450) << QList<int> {608, 587, 566} << 410 << QRect(5, 420, 622, 25);
    QTest::newRow("800 x 600") << QSize(800, 600) << QList<int> {775, 754, 733} << 560 << QRect(5, 570, 789, 25);
    QTest::newRow("minimum 570 x 450") << QSize(570, 450) << QList<int> {545, 524, 503} << 410 << QRect(5, 420, 559, 25);
}

void TestFrmmainFrame::layoutFollowsTheSize()
{
    QFETCH(QSize, size);
    QFETCH(QList<int>, titleButtonLefts);
    QFETCH(int, panelBottom);
    QFETCH(QRect, statusBar);

    m_fixture.form->resize(size);
    QTRY_COMPARE(m_fixture.form->size(), size);
    // The picture is waited for as well as the size, so the geometry is read only once the skin
    // has been composed anew for this size.
    QTRY_COMPARE(m_fixture.form->Skin->formPicture().size(), size);

    const QList<TopBt *> buttons {m_fixture.form->TopBt1, m_fixture.form->TopBt2, m_fixture.form->TopBt3};
    for (int i = 0; i < buttons.size(); ++i)
        QCOMPARE(buttons[i]->geometry(), QRect(titleButtonLefts[i], 3, 19, 19));
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge.
    for (const Box *panel : {m_fixture.form->Box1, m_fixture.form->Box2, m_fixture.form->Box6})
        QCOMPARE(panel->geometry().bottom() + 1, panelBottom);
    // Only the heights of the three panels follow the window; their positions and widths are the
    // same at every size. Box1 is 410 - 83 = 327 pixels high at the design size and 477 at 800 x
    // 600.
    QCOMPARE(m_fixture.form->Box1->geometry(), QRect(16, 83, 145, panelBottom - 83));
    QCOMPARE(m_fixture.form->Box2->geometry(), QRect(168, 107, 201, panelBottom - 107));
    QCOMPARE(m_fixture.form->Box6->geometry(), QRect(376, 80, 241, panelBottom - 80));
    // The header boxes keep their size too, and each shares one pixel row with the panel below it:
    // Box3 ends at row 107, where Box2 starts, and Box4 at row 80, where Box6 starts.
    QCOMPARE(m_fixture.form->Box3->geometry(), QRect(168, 83, 201, 25));
    QCOMPARE(m_fixture.form->Box4->geometry(), QRect(376, 56, 241, 25));
    // The tree and the list fill their boxes except for a border of one pixel on each side.
    QCOMPARE(m_fixture.form->TreeV->geometry(), QRect(QPoint(1, 1), m_fixture.form->Box1->size() - QSize(2, 2)));
    QCOMPARE(m_fixture.form->ListView1->geometry(), QRect(QPoint(1, 1), m_fixture.form->Box2->size() - QSize(2, 2)));
    // The link keeps 10 pixels from the right edge and so moves with the width, while the caption
    // stays at a fixed place on the left.
    QCOMPARE(m_fixture.form->Label1->geometry().right() + 1, size.width() - 10);
    QCOMPARE(m_fixture.form->Label1->y(), 32);
    QCOMPARE(m_fixture.form->LabCaption->pos(), QPoint(40, 8));
    QCOMPARE(m_fixture.form->Sta->geometry(), statusBar);
    QCOMPARE(m_fixture.form->mask(), cornerCutShape(size));
}

void TestFrmmainFrame::neverSmallerThanTheMinimum()
{
    QCOMPARE(m_fixture.form->minimumSize(), QSize(570, 450));
    // Both dimensions are below the minimum, so both must be raised. The events are processed
    // before the size is read, so a late answer from the window system is taken into account.
    m_fixture.form->resize(400, 300);
    QCoreApplication::processEvents();
    QCOMPARE(m_fixture.form->size(), QSize(570, 450));
}

void TestFrmmainFrame::titleButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("close") << u"TopBt1"_s << int(TopBt::Close) << u"退出软件"_s << true;
    QTest::newRow("maximise") << u"TopBt2"_s << int(TopBt::Maximise) << QString() << false;
    QTest::newRow("minimise") << u"TopBt3"_s << int(TopBt::Minimise) << u"最小化"_s << true;
}

void TestFrmmainFrame::titleButtons()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, toolTip);
    QFETCH(bool, enabled);

    auto *button = m_fixture.form->findChild<TopBt *>(name);
    QVERIFY(button);
    QCOMPARE(button->Value(), kind);
    QCOMPARE(button->toolTip(), toolTip);
    QCOMPARE(button->isEnabled(), enabled);
    QCOMPARE(button->shownPicture(), TopBt::pictureNumber(kind, enabled ? TopBt::Normal : TopBt::Disabled));
    // The enabled buttons are not clicked here, since that would close or minimise the window;
    // tests of their own cover them.
    if (enabled)
        return;
    // The maximise button answers nothing: the window keeps its size.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_fixture.form->windowState(), Qt::WindowNoState);
    QCOMPARE(m_fixture.form->size(), QSize(633, 450));
}

// Both rows expect the same result, whether the closing starts at the title-bar button or with
// close() on the window.
void TestFrmmainFrame::closeButtonUnloadsEveryFormNewestFirst_data()
{
    QTest::addColumn<bool>("fromOutside");
    QTest::newRow("close button") << false;
    // The taskbar or the window manager closing the window ends the program the same way.
    QTest::newRow("closed from outside") << true;
}

void TestFrmmainFrame::closeButtonUnloadsEveryFormNewestFirst()
{
    QFETCH(bool, fromOutside);
    FormRegistry &registry = FormRegistry::instance();
    auto *dialog = new QWidget;
    dialog->setObjectName(u"FrmDialog"_s);
    // The dialog is loaded after the main window, which makes it the newest form and the first one
    // expected in the unloaded list. It has no parent and is not deleted here; the last check
    // expects it to be gone.
    registry.load(dialog);
    dialog->show();
    QPointer<QWidget> dialogAlive(dialog);

    QStringList unloaded;
    // Declared after the list, so it is destroyed before it. That ends the connection in time: the
    // registry outlives this function and must not call a lambda whose list is gone.
    QObject context;
    connect(&registry, &FormRegistry::unloaded, &context, [&unloaded](const QString &name) { unloaded << name; });
    int ended = 0;
    registry.setOnEmpty([&ended] { ++ended; });

    if (fromOutside)
        m_fixture.form->close();
    else
        QTest::mouseClick(m_fixture.form->TopBt1, Qt::LeftButton);

    QCOMPARE(unloaded, (QStringList {u"FrmDialog"_s, u"Frmmain"_s}));
    // Two forms are unloaded, but the callback may run only once, when the last one has left the
    // registry.
    QCOMPARE(ended, 1);
    QCOMPARE(registry.count(), 0);
    // Deletions requested with deleteLater() wait for an event loop, which this test does not
    // enter. Sending these events by hand carries them out, so that the two pointers can be
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_fixture.form.isNull());
    QVERIFY(dialogAlive.isNull());
}

void TestFrmmainFrame::minimiseButtonDropsTheShapeUntilRestored()
{
    QVERIFY(m_fixture.form->Skin->Transparent());
    QTest::mouseClick(m_fixture.form->TopBt3, Qt::LeftButton);
    QTRY_VERIFY(m_fixture.form->isMinimized());
    // Checked without waiting: by the time the window reports itself minimised, the shape must
    // already be dropped.
    QVERIFY(!m_fixture.form->Skin->Transparent());
    QVERIFY(m_fixture.form->mask().isEmpty());

    m_fixture.form->showNormal();
    QTRY_VERIFY(!m_fixture.form->isMinimized());
    QVERIFY(m_fixture.form->Skin->Transparent());
    QCOMPARE(m_fixture.form->mask(), cornerCutShape(QSize(633, 450)));
}

void TestFrmmainFrame::homePageLinks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("panel"); // 0: the control's centre
    QTest::addColumn<bool>("releaseOver");
    QTest::addColumn<int>("opened");
    QTest::newRow("Label1") << u"Label1"_s << 0 << true << 1;
    QTest::newRow("Label1, released elsewhere") << u"Label1"_s << 0 << false << 0;
    QTest::newRow("status panel 1") << u"Sta"_s << 1 << true << 1;
    QTest::newRow("status panel 2") << u"Sta"_s << 2 << true << 1;
}

void TestFrmmainFrame::homePageLinks()
{
    QFETCH(QString, control);
    QFETCH(int, panel);
    QFETCH(bool, releaseOver);
    QFETCH(int, opened);

    auto *target = m_fixture.form->findChild<QWidget *>(control);
    QVERIFY(target);
    // Panels are numbered from 1, which leaves 0 free to mean the control itself. HitRect() is
    // used in the bar's own coordinates, as the mouse events are.
    const QPoint at = panel ? m_fixture.form->Sta->HitRect(panel).center() : target->rect().center();
    // The panels are 100 and 700 pixels wide but the bar only 622 at the design size, so this
    // makes sure that the point to press is really on the bar.
    QVERIFY(target->rect().contains(at));
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    // The other release point is 20 pixels left of the control, so the press began on the link but
    // the click was not completed there.
    QTest::mouseRelease(target, Qt::LeftButton, {}, releaseOver ? at : QPoint(-20, at.y()));

    // The list constructor repeats the address opened times: 0 gives an empty list and 1 a single
    // entry, so a link opened twice would fail.
    QCOMPARE((*m_fixture.fake)->openedUrls, QStringList(opened, HomePageAddress()));
    QVERIFY((*m_fixture.fake)->messages.isEmpty());
}

void TestFrmmainFrame::statusBarPanels()
{
    const xpDovanStatusBar *bar = m_fixture.form->Sta;
    QCOMPARE(bar->NumberOfPanels(), 2);
    QCOMPARE(bar->PanelWidth(1), 100);
    QCOMPARE(bar->PanelWidth(2), 700);
    QCOMPARE(bar->PanelCaption(1), u"吟墨轩 v3.0   "_s);
    QCOMPARE(bar->PanelCaption(2),
        u"由于吟墨轩数据库庞大,软件提供的只是简版，更多的诗词请在网址搜索:"_s + HomePageAddress() + QString(32, u' '));
    QVERIFY(bar->PanelEnabled(1) && bar->PanelEnabled(2));
    QVERIFY(!bar->ShowGripper());
    QVERIFY(bar->GripperRect().isEmpty());
    // The second panel runs on past the bar's end; both take clicks.
    QVERIFY(!bar->HitRect(1).isEmpty());
    QVERIFY(!bar->HitRect(2).isEmpty());
}

void TestFrmmainFrame::captionColourFollowsActivation()
{
    // Looks at the palette and at the drawn pixels, as a changed palette alone does not prove a
    // repaint. The caption is rendered on black, so white or grey pixels can only come from what
    // it draws.
    const auto captionShows = [this](QRgb colour) {
        const QImage caption = rendered(m_fixture.form->LabCaption);
        return m_fixture.form->LabCaption->palette().color(QPalette::WindowText).rgb() == colour
            && countPixels(caption, colour) > 0;
    };
    const QRgb white = qRgb(255, 255, 255);
    const QRgb grey = qRgb(128, 128, 128);

    m_fixture.form->activateWindow();
    // Activation is reported by the window system some time after the request, so each change of
    // state is waited for before the colour is judged.
    QTRY_VERIFY(m_fixture.form->isActiveWindow());
    QTRY_VERIFY(captionShows(white));

    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    QTRY_VERIFY(captionShows(grey));
    // Grey pixels alone would not exclude leftovers of the white text, so no white pixel may
    // remain.
    QCOMPARE(countPixels(rendered(m_fixture.form->LabCaption), white), 0);

    m_fixture.form->activateWindow();
    QTRY_VERIFY(captionShows(white));

    // Active but minimised counts as inactive; restoring brings white back.
    m_fixture.form->setWindowState(Qt::WindowMinimized);
    // Activating again after minimising makes the window the active one, so that the grey must
    // come from the minimised state and not from a loss of activation.
    m_fixture.form->activateWindow();
    QTRY_VERIFY(m_fixture.form->isActiveWindow());
    QTRY_VERIFY(captionShows(grey));
    m_fixture.form->setWindowState(Qt::WindowNoState);
    QTRY_VERIFY(captionShows(white));
}

// Creates the QApplication before the test object, as the widgets used here need one.
QTEST_MAIN(TestFrmmainFrame)
#include "tst_frmmainframe.moc"
