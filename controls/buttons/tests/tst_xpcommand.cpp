/*
 * Checks how XpCommand is drawn, by comparing rendered pixels with exact colours, and how its
 * properties start, load and save through a PropertyBag. Qt Test runs init and cleanup around each
 * test function and each data row, so m_button is always a fresh 73 x 22 button, and the pixel
 * coordinates assume that size unless a test resizes it. InitProperties and a ReadProperties with
 * missing keys give slightly different defaults. WriteProperties leaves out values equal to the
 * latter, which ties the saving tests to the loading ones.
 */
#include "buttons/xpcommand.h"
#include "buttontesting.h"
#include "platform/fonts.h"
#include "platform/propertybag.h"
#include "platform/systemcolors.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The outer frame line, the same in every look, pressed and disabled included.
const QColor kFrame(75, 75, 75);
// What a render shows where the button's mask cuts it away.
const QColor kMagenta(255, 0, 255);

QImage picture(int w, int h, QColor color = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

class TestXpCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Fonts::install(); }
    void init();
    void cleanup();

    void dialogButtonPixels();
    void looks_data();
    void looks();
    void gradientShiftRoundsHalfToEven();
    void cornersAreCutFromTheWindow();
    void crispAtDoubleRatio();
    void minimumSize();
    void hoverColourShowsAtNextRedraw();

    void newButtonDefaults();
    void newButtonSavesOnlyWhatDiffers();
    void missingKeysReadAsDefaults();
    void dialogButtonLoadsFromLowerCaseKeys();
    void roundTripKeepsEveryValueInOrder();
    void pictureSizeRules_data();
    void pictureSizeRules();
    void loadingComputesNothing();

private:
    std::unique_ptr<QWidget> m_host;
    // Child of m_host and deleted with it in cleanup, so it is not to be used again until the next
    // init.
    XpCommand *m_button = nullptr;
};

void TestXpCommand::init()
{
    m_host = std::make_unique<QWidget>();
    m_host->resize(200, 100);
    m_button = new XpCommand(m_host.get());
    m_button->setObjectName(QStringLiteral("XpCommand1"));
    // Needs the object name set first, since that becomes the caption.
    m_button->InitProperties();
    m_button->setGeometry(10, 10, 73, 22);
}

void TestXpCommand::cleanup()
{
    m_host.reset();
    SystemColors::reset();
}

void TestXpCommand::dialogButtonPixels()
{
    m_button->setFont(Fonts::songTi(9));
    m_button->setCaption(u"确定新增    "_s);
    const QImage image = renderOf(m_button);
    // The body darkens by 25 over the button's height. Row 10 of 22 shifts by -(25 / 22) * 10 =
    // -11.4, rounded to -11, which takes red and green from 255 to 244; row 18 shifts by -20 and
    // gives 235. Blue falls by a different amount.
    QCOMPARE(image.pixelColor(10, 10), QColor(244, 244, 236));
    QCOMPARE(image.pixelColor(10, 18), QColor(235, 235, 224));
    // A darker line of its own: the gradient alone would give 255 - 23 = 232 in this row.
    for (int x = 2; x <= 70; ++x)
        QCOMPARE(image.pixelColor(x, 20), QColor(207, 207, 188));
    // The outermost ring, where the window keeps it.
    for (int x = 2; x <= 70; ++x) {
        QCOMPARE(image.pixelColor(x, 0), kFrame);
        QCOMPARE(image.pixelColor(x, 21), kFrame);
    }
    for (int y = 2; y <= 19; ++y) {
        QCOMPARE(image.pixelColor(0, y), kFrame);
        QCOMPARE(image.pixelColor(72, y), kFrame);
    }
    // The pixel diagonally inside a cut corner follows the system colour, not kFrame.
    QCOMPARE(image.pixelColor(1, 1), SystemColors::color(SystemColors::DarkShadow3D));
    QCOMPARE(image.pixelColor(71, 20), SystemColors::color(SystemColors::DarkShadow3D));
    // The caption is drawn in ForeColor somewhere in the middle.
    bool caption = false;
    // Stays away from the frame, so a dark pixel can only be text: the body is far lighter than
    // 128, while ForeColor 0x404040 has a grey value of 64.
    for (int x = 20; x < 53 && !caption; ++x)
        for (int y = 4; y < 18 && !caption; ++y)
            caption = qGray(image.pixel(x, y)) < 128;
    QVERIFY(caption);
}

void TestXpCommand::looks_data()
{
    // Flags joined with '+', which looks() splits again; "normal" matches none of them and so
    // leaves the button as it is.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");
    // Lightened base q = RGB(255, 255, 250).
    QTest::newRow("normal body") << u"normal"_s << QPoint(10, 10) << QColor(244, 244, 236);
    QTest::newRow("normal left edge") << u"normal"_s << QPoint(1, 10) << QColor(250, 250, 244);
    QTest::newRow("normal top edge") << u"normal"_s << QPoint(10, 1) << QColor(255, 255, 255);
    // The same colour as the default XPColor_Pressed, with red in the low byte: 137 + 173 * 256 +
    // 228 * 65536 = 14986633.
    QTest::newRow("focus ring") << u"focus"_s << QPoint(1, 10) << QColor(137, 173, 228);
    // The other focus lines are shades of the ring. In red and green the inner line adds 31 (137 +
    // 31 = 168, 173 + 31 = 204) and the bottom takes away 33 (104 and 140). Channels stop at 255.
    QTest::newRow("focus inner line") << u"focus"_s << QPoint(2, 10) << QColor(168, 204, 255);
    QTest::newRow("focus bottom") << u"focus"_s << QPoint(10, 20) << QColor(104, 140, 189);
    // The default XPColor_Hover: 248 + 179 * 256 + 48 * 65536 = 3191800. The bottom line takes 40
    // from red and green, giving 208 and 139; the inner columns add 20 to green, giving 199, while
    // red stops at 255.
    QTest::newRow("hover ring") << u"hover"_s << QPoint(1, 10) << QColor(248, 179, 48);
    QTest::newRow("hover bottom") << u"hover"_s << QPoint(10, 20) << QColor(208, 139, 38);
    QTest::newRow("hover top") << u"hover"_s << QPoint(10, 1) << QColor(255, 255, 98);
    QTest::newRow("hover second row") << u"hover"_s << QPoint(10, 2) << QColor(255, 214, 56);
    QTest::newRow("hover left inner") << u"hover"_s << QPoint(2, 10) << QColor(255, 199, 53);
    QTest::newRow("hover right inner") << u"hover"_s << QPoint(70, 10) << QColor(255, 199, 53);
    // The looks are not mixed: hover replaces the focus colours, and pressed hides both rings.
    QTest::newRow("hover covers focus") << u"focus+hover"_s << QPoint(1, 10) << QColor(248, 179, 48);
    QTest::newRow("hover covers focus inner") << u"focus+hover"_s << QPoint(2, 10) << QColor(255, 199, 53);
    // Pressed base q = RGB(223, 223, 209), shading from dark at the top.
    QTest::newRow("pressed body") << u"pressed"_s << QPoint(10, 10) << QColor(215, 215, 201);
    // The edges are 223 - 32 = 191, darker than the body at row 10 with 223 - 8 = 215.
    QTest::newRow("pressed left edge") << u"pressed"_s << QPoint(1, 10) << QColor(191, 191, 175);
    QTest::newRow("pressed top") << u"pressed"_s << QPoint(10, 1) << QColor(191, 191, 175);
    QTest::newRow("pressed shows no ring") << u"focus+hover+pressed"_s << QPoint(1, 10) << QColor(191, 191, 175);
    QTest::newRow("disabled body") << u"disabled"_s << QPoint(10, 10) << QColor(232, 232, 221);
    QTest::newRow("disabled ignores hover") << u"disabled+hover"_s << QPoint(1, 10) << QColor(250, 250, 244);
    QTest::newRow("frame in every look") << u"focus+hover+pressed"_s << QPoint(0, 10) << kFrame;
    QTest::newRow("frame when disabled") << u"disabled"_s << QPoint(10, 0) << kFrame;
}

// Brings the button into the row's state and reads one pixel. The order counts: the window is
// exposed before focus and mouse events are sent, and the button is disabled before the mouse
// moves, so that the move meets a disabled button.
void TestXpCommand::looks()
{
    QFETCH(QString, state);
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    m_button->setCaption(QString());
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    const QStringList flags = state.split(u'+');
    if (flags.contains(u"focus"_s)) {
        m_host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        m_button->setFocus();
        // Focus arrives through the event loop, so this polls instead of testing once.
        QTRY_VERIFY(m_button->HasFocus());
    } else {
        // Should showing the window have given the button focus, its ring would spoil the looks
        // without focus.
        m_button->clearFocus();
        QVERIFY(!m_button->HasFocus());
    }
    if (flags.contains(u"disabled"_s))
        m_button->setEnabled(false);
    if (flags.contains(u"hover"_s)) {
        moveMouse(m_button, QPoint(30, 10));
        QCOMPARE(m_button->IsHovering(), !flags.contains(u"disabled"_s));
    }
    if (flags.contains(u"pressed"_s)) {
        QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(30, 10));
        QVERIFY(m_button->IsPressed());
    }
    QCOMPARE(renderOf(m_button).pixelColor(at), expected);
}

void TestXpCommand::gradientShiftRoundsHalfToEven()
{
    // H = 20: row 10 shifts by -(25 / 20) * 10 = -12.5, rounded to -12.
    m_button->setCaption(QString());
    m_button->resize(40, 20);
    // Height 20 is what makes the shift land on a half. Red and green become 255 - 12 = 243;
    // rounding away from zero would give 242.
    QCOMPARE(renderOf(m_button).pixelColor(10, 10), QColor(243, 243, 235));
}

void TestXpCommand::cornersAreCutFromTheWindow()
{
    // Three pixels at each corner: the corner itself and its neighbour along either side.
    const QList<QPoint> cut
        = {{0, 0}, {1, 0}, {0, 1}, {71, 0}, {72, 0}, {72, 1}, {0, 21}, {1, 21}, {0, 20}, {71, 21}, {72, 21}, {72, 20}};
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    const QRegion shape = m_button->mask();
    // Covers the whole button, so a hole anywhere else in the mask fails too.
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 73; ++x)
            QCOMPARE(shape.contains(QPoint(x, y)), !cut.contains(QPoint(x, y)));
    const QImage image = renderOf(m_button);
    for (const QPoint &p : cut)
        QCOMPARE(image.pixelColor(p), kMagenta);

    // The mask has to follow the size. (27, 27) proves it, because the old shape ended at row 21
    // and would leave that point out; (29, 29) lies outside both shapes.
    m_button->resize(30, 30);
    QVERIFY(!m_button->mask().contains(QPoint(29, 29)));
    QVERIFY(m_button->mask().contains(QPoint(27, 27)));
}

void TestXpCommand::crispAtDoubleRatio()
{
    m_button->setCaption(QString());
    const QImage image = renderOf(m_button, 2.0);
    QCOMPARE(image.size(), QSize(146, 44));
    // Each pixel of the button covers 2 x 2 device pixels, with no blending.
    for (const QPoint &p : {QPoint(10, 10), QPoint(1, 10), QPoint(10, 20), QPoint(0, 10), QPoint(10, 1)}) {
        // The reference is a render at ratio 1: its pixel (10, 20) must fill device pixels (20,
        // 40) to (21, 41).
        const QColor expected = renderOf(m_button).pixelColor(p);
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                QCOMPARE(image.pixelColor(p.x() * 2 + dx, p.y() * 2 + dy), expected);
    }
}

void TestXpCommand::minimumSize()
{
    // Each side is raised to 10 on its own; the other keeps the size asked for.
    m_button->resize(4, 30);
    QCOMPARE(m_button->size(), QSize(10, 30));
    m_button->resize(30, 0);
    QCOMPARE(m_button->size(), QSize(30, 10));
}

void TestXpCommand::hoverColourShowsAtNextRedraw()
{
    m_button->setCaption(QString());
    moveMouse(m_button, QPoint(30, 10));
    QVERIFY(m_button->IsHovering());
    int changes = 0;
    connect(m_button, &CommandButton::PropertyChanged, this, [&](const QString &name) {
        QCOMPARE(name, u"XPColor_Hover"_s);
        ++changes;
    });
    // Changed while the mouse is over the button, so the ring at (1, 10) must have the new colour
    // in the next render. The change is announced exactly once.
    m_button->setXPColor_Hover(SystemColors::oleRgb(0, 128, 0));
    QCOMPARE(changes, 1);
    QCOMPARE(renderOf(m_button).pixelColor(1, 10), QColor(0, 128, 0));
}

void TestXpCommand::newButtonDefaults()
{
    XpCommand *b = m_button;
    QCOMPARE(b->Caption(), u"XpCommand1"_s);
    QCOMPARE(b->XPColor_Pressed(), 14986633u);
    QCOMPARE(b->XPColor_Hover(), 3191800u);
    QVERIFY(b->Enabled());
    QCOMPARE(b->Font(), m_host->font());
    QCOMPARE(b->MousePointer(), 0);
    QVERIFY(b->MouseIcon().isNull());
    QCOMPARE(b->PicturePosition(), 1);
    QVERIFY(b->Picture().isNull());
    QCOMPARE(b->PictureWidth(), 16);
    QCOMPARE(b->PictureHeight(), 16);
    // This 2 and the original sizes of 0 below belong to new buttons; missing keys read as 1 and
    // 16.
    QCOMPARE(b->PictureSize(), 2);
    QVERIFY(b->PictureHover().isNull());
    QCOMPARE(b->ForeColor(), 0x404040u);
    QCOMPARE(b->MaskColor(), 0u);
    QVERIFY(!b->TransparentBG());
    QCOMPARE(b->BackColor(), 0x8000000Fu);
    QVERIFY(b->ShowBorderOnFocus());
    QCOMPARE(b->OriginalPicSizeW(), 0);
    QCOMPARE(b->OriginalPicSizeH(), 0);
}

void TestXpCommand::newButtonSavesOnlyWhatDiffers()
{
    PropertyBag bag;
    m_button->WriteProperties(bag);
    // These three differ from what missing keys read as: 2 against 1, and 0 against 16. If they
    // were left out, a new button would come back changed after saving and loading.
    QCOMPARE(bag.keys(), (QStringList {u"PictureSize"_s, u"OriginalPicSizeW"_s, u"OriginalPicSizeH"_s}));
    QCOMPARE(bag.ReadProperty(u"PictureSize"_s).toInt(), 2);
    QCOMPARE(bag.ReadProperty(u"OriginalPicSizeW"_s).toInt(), 0);
}

void TestXpCommand::missingKeysReadAsDefaults()
{
    // Moved off their defaults first, so that ReadProperties has to write the defaults back and
    // cannot just skip a missing key.
    m_button->setCaption(u"x"_s);
    m_button->setPictureSize(0);
    m_button->setXPColor_Hover(1);
    m_button->setEnabled(false);
    m_button->ReadProperties(PropertyBag());
    QCOMPARE(m_button->Caption(), u"XpCommand1"_s);
    QCOMPARE(m_button->PictureSize(), 1);
    QCOMPARE(m_button->OriginalPicSizeW(), 16);
    QCOMPARE(m_button->OriginalPicSizeH(), 16);
    // Rule 1 means 32 x 32 when set through setPictureSize, but loading takes the default width
    // and does not apply the rule.
    QCOMPARE(m_button->PictureWidth(), 16);
    QCOMPARE(m_button->XPColor_Hover(), 3191800u);
    QVERIFY(m_button->Enabled());
    QCOMPARE(m_button->ForeColor(), 0x404040u);
}

void TestXpCommand::dialogButtonLoadsFromLowerCaseKeys()
{
    // Keys are found whatever their case, while WriteProperties uses its own spelling.
    PropertyBag bag;
    bag.set(u"caption"_s, u"取消  "_s);
    bag.set(u"picturesize"_s, 2);
    // A stored 0 must stay 0 and not be treated as missing, which would read as 16.
    bag.set(u"originalpicsizew"_s, 0);
    bag.set(u"originalpicsizeh"_s, 0);
    bag.set(u"font"_s, Fonts::songTi(9));
    m_button->ReadProperties(bag);
    QCOMPARE(m_button->Caption(), u"取消  "_s);
    QCOMPARE(m_button->PictureSize(), 2);
    QCOMPARE(m_button->OriginalPicSizeW(), 0);
    QCOMPARE(m_button->Font().family(), Fonts::songTi(9).family());
    QCOMPARE(m_button->Font().pointSize(), 9);

    // Saved again, the same keys come back.
    PropertyBag saved;
    m_button->WriteProperties(saved);
    QCOMPARE(
        saved.keys(), (QStringList {u"Caption"_s, u"PictureSize"_s, u"OriginalPicSizeW"_s, u"OriginalPicSizeH"_s, u"Font"_s}));
}

void TestXpCommand::roundTripKeepsEveryValueInOrder()
{
    XpCommand *b = m_button;
    b->setCaption(u"帮助(&H)  "_s);
    b->setPicturePosition(3);
    // The rule goes before width and height because setPictureSize overwrites both: set later,
    // rule 0 would turn 20 x 18 into 16 x 16.
    b->setPictureSize(0);
    b->setPicture(picture(24, 20));
    b->setPictureWidth(20);
    b->setPictureHeight(18);
    b->setPictureHover(picture(24, 20, Qt::blue));
    b->setEnabled(false);
    QFont font = Fonts::songTi(12);
    font.setItalic(true);
    b->setFont(font);
    QPixmap cursor(16, 16);
    cursor.fill(Qt::black);
    b->setMouseIcon(cursor);
    b->setMousePointer(99);
    b->setForeColor(0xFF);
    b->setMaskColor(0xFF00FF);
    b->setTransparentBG(true);
    b->setXPColor_Pressed(0x123456);
    b->setXPColor_Hover(0x654321);

    PropertyBag bag;
    b->WriteProperties(bag);
    // The properties set above all differ from their defaults, so each has its key. The original
    // sizes appear because setPicture made them 24 x 20; BackColor and ShowBorderOnFocus were left
    // alone and are absent.
    QCOMPARE(bag.keys(),
        (QStringList {u"Caption"_s, u"PicturePosition"_s, u"Picture"_s, u"PictureWidth"_s, u"PictureHeight"_s, u"PictureSize"_s,
            u"OriginalPicSizeW"_s, u"OriginalPicSizeH"_s, u"PictureHover"_s, u"Enabled"_s, u"Font"_s, u"MouseIcon"_s,
            u"MousePointer"_s, u"ForeColor"_s, u"MaskColor"_s, u"TransparentBG"_s, u"XPColor_Pressed"_s, u"XPColor_Hover"_s}));

    auto *copy = new XpCommand(m_host.get());
    copy->setObjectName(u"XpCommand2"_s);
    copy->ReadProperties(bag);
    QCOMPARE(copy->Caption(), b->Caption());
    QCOMPARE(copy->PicturePosition(), 3);
    QCOMPARE(copy->Picture(), b->Picture());
    QCOMPARE(copy->PictureHover(), b->PictureHover());
    // The stored size wins over the stored rule 0, which would give 16 x 16 if loading applied it.
    QCOMPARE(copy->PictureWidth(), 20);
    QCOMPARE(copy->PictureHeight(), 18);
    QCOMPARE(copy->PictureSize(), 0);
    QCOMPARE(copy->OriginalPicSizeW(), 24);
    QCOMPARE(copy->OriginalPicSizeH(), 20);
    QVERIFY(!copy->Enabled());
    QCOMPARE(copy->Font(), font);
    QCOMPARE(copy->MousePointer(), 99);
    // With pointer 99 and a mouse icon, the widget's cursor is that picture.
    QCOMPARE(copy->cursor().pixmap().size(), QSize(16, 16));
    QCOMPARE(copy->ForeColor(), 0xFFu);
    QCOMPARE(copy->MaskColor(), 0xFF00FFu);
    QVERIFY(copy->TransparentBG());
    QCOMPARE(copy->XPColor_Pressed(), 0x123456u);
    QCOMPARE(copy->XPColor_Hover(), 0x654321u);
    QCOMPARE(renderOf(copy).size(), QSize(copy->size()));
}

void TestXpCommand::pictureSizeRules_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QSize>("drawn");
    QTest::newRow("small") << 0 << QSize(16, 16);
    QTest::newRow("large") << 1 << QSize(32, 32);
    QTest::newRow("own size") << 2 << QSize(24, 20);
    QTest::newRow("unknown leaves it") << 5 << QSize(7, 9);
}

void TestXpCommand::pictureSizeRules()
{
    QFETCH(int, rule);
    QFETCH(QSize, drawn);
    // Starts from a rule that changes nothing and then uses 7 x 9, a size that rules 0 to 2 do not
    // give here, so the result shows whether setPictureSize(rule) wrote the size.
    m_button->setPictureSize(5);
    m_button->setPicture(picture(24, 20));
    QCOMPARE(QSize(m_button->OriginalPicSizeW(), m_button->OriginalPicSizeH()), QSize(24, 20));
    m_button->setPictureWidth(7);
    m_button->setPictureHeight(9);
    m_button->setPictureSize(rule);
    QCOMPARE(QSize(m_button->PictureWidth(), m_button->PictureHeight()), drawn);

    // Writing a picture under rule 2 takes its size at once; removing it
    // leaves 32 x 32.
    m_button->setPictureSize(2);
    m_button->setPicture(picture(12, 10));
    QCOMPARE(QSize(m_button->PictureWidth(), m_button->PictureHeight()), QSize(12, 10));
    m_button->setPicture(ButtonPicture());
    // Rule 2 hands the original size on to the drawn size, so the fallback reaches both.
    QCOMPARE(QSize(m_button->OriginalPicSizeW(), m_button->OriginalPicSizeH()), QSize(32, 32));
    QCOMPARE(QSize(m_button->PictureWidth(), m_button->PictureHeight()), QSize(32, 32));
}

void TestXpCommand::loadingComputesNothing()
{
    // The search button: a 16 x 16 picture, rule 2, and no stored sizes.
    PropertyBag bag;
    // Stored as empty; a missing key would bring back the object name as caption and cover the
    // picture's place.
    bag.set(u"Caption"_s, QString());
    bag.set(u"Picture"_s, picture(16, 16, Qt::green));
    bag.set(u"PictureSize"_s, 2);
    m_button->ReadProperties(bag);
    m_button->resize(21, 21);
    // Read from missing keys, hence the default of 16.
    QCOMPARE(m_button->OriginalPicSizeW(), 16);
    QCOMPARE(m_button->PictureWidth(), 16);
    QVERIFY(m_button->Caption().isEmpty());
    const QImage image = renderOf(m_button);
    // ContentRect (4, 4, 17, 17) is 13 wide: the picture starts at 4 + (13 - 16) / 2 = 3.
    QCOMPARE(image.pixelColor(3, 3), QColor(Qt::green));
    // The last pixel of the picture: 3 + 15 = 18.
    QCOMPARE(image.pixelColor(18, 18), QColor(Qt::green));
    // Integer division cuts -3 / 2 to -1. Rounding down to -2 would start the picture at 2 and
    // turn this pixel green.
    QVERIFY(image.pixelColor(2, 10) != QColor(Qt::green));
    QCOMPARE(m_button->PictureRect(), QRect(3, 3, 16, 16));
}

QTEST_MAIN(TestXpCommand)
#include "tst_xpcommand.moc"
