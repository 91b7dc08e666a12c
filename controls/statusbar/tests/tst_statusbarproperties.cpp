/*
 * Checks the bar's properties and panel list through its accessors, and their way into a
 * PropertyBag and back. WriteProperties stores the settings of the bar, including the panel count,
 * and then five numbered keys for each panel. ReadProperties goes through the same keys, replaces
 * the panels the bar had, and gives up at the first value it cannot use, so what follows keeps its
 * default. twoPanelBag supplies a full bag for the tests to damage, and panelsOf turns a bar's
 * panels into values that can be compared.
 */
#include "platform/fonts.h"
#include "platform/propertybag.h"
#include "platform/systemcolors.h"
#include "statusbar/xpdovanstatusbar.h"
#include "statusbartesting.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace StatusBarTesting;

namespace {

// Differs from the default kButtonFace, so a test can tell a back colour that was read from one
// that was left alone.
constexpr std::uint32_t kMainBack = SystemColors::oleRgb(236, 233, 216);
constexpr std::uint32_t kButtonFace = SystemColors::oleSystemColor(SystemColors::ButtonFace);
constexpr std::uint32_t kButtonText = SystemColors::oleSystemColor(SystemColors::ButtonText);
constexpr std::uint32_t kGrayText = SystemColors::oleSystemColor(SystemColors::GrayText);
// The mask colour a bar has by default.
constexpr std::uint32_t kMagenta = SystemColors::oleRgb(255, 0, 255);

QPixmap solidPicture(QSize size, QColor colour)
{
    QPixmap picture(size);
    // A new QPixmap has undefined pixels until it is filled, and the tests compare pixels.
    picture.fill(colour);
    return picture;
}

// Everything a panel shows, for comparing two bars.
struct PanelState
{
    int width;
    QString text;
    QString tip;
    bool enabled;
    // Held as a QImage because QImage compares by content, which QPixmap does not offer. A panel
    // without a picture gives a null image, equal to QImage().
    QImage picture;

    bool operator==(const PanelState &) const = default;
};

QList<PanelState> panelsOf(const xpDovanStatusBar &bar)
{
    QList<PanelState> result;
    // Panels are numbered from 1, so the loop runs up to and including the count. A bar without
    // panels gives an empty list.
    for (int n = 1; n <= bar.NumberOfPanels(); ++n) {
        result << PanelState {
            bar.PanelWidth(n), bar.PanelCaption(n), bar.ToolTipText(n), bar.PanelEnabled(n), bar.PanelPicture(n).toImage()};
    }
    return result;
}

// A complete set of stored keys for two panels.
PropertyBag twoPanelBag()
{
    PropertyBag bag;
    // The values differ from the defaults where a test must see that they were read: the gripper
    // is off here, for example, but on in a new bar.
    bag.set(u"BackColor"_s, kMainBack);
    bag.set(u"ForeColor"_s, 0x0000FFu);
    bag.set(u"ForeColorDissabled"_s, 0x808080u);
    bag.set(u"Font"_s, Fonts::songTi(12));
    bag.set(u"NumberOfPanels"_s, 2);
    bag.set(u"MaskColor"_s, 0x00FF00u);
    bag.set(u"ShowGripper"_s, false);
    for (int n = 1; n <= 2; ++n) {
        const QString number = QString::number(n);
        // The two panels differ in each stored field but the picture: widths 100 and 200, numbered
        // texts, and just the first enabled.
        bag.set(u"PWidth"_s + number, 100 * n);
        // Depending on build settings the sum may be a QStringBuilder, so it is made a QString
        // before it goes into the bag.
        bag.set(u"pText"_s + number, QString(u"text "_s + number));
        bag.set(u"pTTText"_s + number, QString(u"tip "_s + number));
        bag.set(u"pEnabled"_s + number, n == 1);
        // The key is present with an invalid value, which stands for a panel without a picture.
        // That is not the same as leaving the key out.
        bag.set(u"PanelPicture"_s + number, QVariant());
    }
    return bag;
}

} // namespace

// Lets the test table carry PanelState values in its expected column. The macro must stand outside
// any namespace, hence its place after the anonymous one.
Q_DECLARE_METATYPE(PanelState)

class TestStatusBarProperties : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Fonts::install(); }

    void newBarHasItsDefaults();
    void addPanelAppendsAndCounts();
    void deletePanelKeepsTheLastOne();
    void indexOutsideThePanelsThrows_data();
    void indexOutsideThePanelsThrows();

    void writeThenReadGivesTheSameBar();
    void writeStoresEveryKeyInOrder();
    void emptyBagGivesDefaultsAndHostFont();
    void keysAreReadWithoutRegardToCase();
    void readingStopsAtTheFirstBadKey_data();
    void readingStopsAtTheFirstBadKey();
    void readReplacesEarlierPanels();
};

void TestStatusBarProperties::newBarHasItsDefaults()
{
    xpDovanStatusBar bar;
    QCOMPARE(bar.BackColor(), kButtonFace);
    QCOMPARE(bar.ForeColor(), kButtonText);
    QCOMPARE(bar.ForeColorDissabled(), kGrayText);
    QCOMPARE(bar.MaskColor(), kMagenta);
    QCOMPARE(bar.ShowGripper(), true);
    QCOMPARE(bar.NumberOfPanels(), 0);
}

void TestStatusBarProperties::addPanelAppendsAndCounts()
{
    xpDovanStatusBar bar;
    const QPixmap picture = solidPicture(QSize(4, 4), Qt::red);
    // AddPanel returns the number of the new panel, counted from 1. The trailing spaces of the
    // caption must survive, as the check below compares them too.
    QCOMPARE(bar.AddPanel(100, u"吟墨轩 v3.0   "_s, QString(), true), 1);
    QCOMPARE(bar.AddPanel(70, u"second"_s, u"tip"_s, false, picture), 2);
    QCOMPARE(bar.NumberOfPanels(), 2);
    QCOMPARE(bar.PanelWidth(2), 70);
    QCOMPARE(bar.PanelCaption(1), u"吟墨轩 v3.0   "_s);
    QCOMPARE(bar.ToolTipText(2), u"tip"_s);
    QCOMPARE(bar.PanelEnabled(1), true);
    QCOMPARE(bar.PanelEnabled(2), false);
    QCOMPARE(bar.PanelPicture(2).toImage(), picture.toImage());
    // The picture can be reached through the bar and through the panel object, and both ways must
    // give the same one.
    QCOMPARE(bar.Panel(2).PanelIcon().toImage(), picture.toImage());
    QVERIFY(bar.PanelPicture(1).isNull());
}

void TestStatusBarProperties::deletePanelKeepsTheLastOne()
{
    xpDovanStatusBar bar;
    // Deleting from a bar without panels does nothing and does not throw.
    bar.DeletePanel();
    QCOMPARE(bar.NumberOfPanels(), 0);

    bar.AddPanel(10, u"a"_s);
    bar.AddPanel(20, u"b"_s);
    bar.AddPanel(30, u"c"_s);
    bar.DeletePanel();
    QCOMPARE(bar.NumberOfPanels(), 2);
    QCOMPARE(bar.PanelCaption(2), u"b"_s);
    // Panels go from the end. The first of these calls takes the count from 2 to 1 and the second
    // is ignored, because a bar that has panels keeps its last one.
    bar.DeletePanel();
    bar.DeletePanel();
    QCOMPARE(bar.NumberOfPanels(), 1);
    QCOMPARE(bar.PanelCaption(1), u"a"_s);
}

void TestStatusBarProperties::indexOutsideThePanelsThrows_data()
{
    QTest::addColumn<int>("index");
    // With the two panels added by the test the valid numbers are 1 and 2, so 0 and 3 are the
    // nearest wrong ones on either side.
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -1;
    QTest::newRow("one past the last") << 3;
}

void TestStatusBarProperties::indexOutsideThePanelsThrows()
{
    QFETCH(int, index);
    xpDovanStatusBar bar;
    bar.AddPanel(10);
    bar.AddPanel(20);
    // Getters, setters and HitRect must all refuse the number with the same exception type; any
    // other type, or none, fails the check.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, bar.PanelWidth(index));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, bar.setPanelCaption(index, u"x"_s));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, bar.setToolTipText(index, u"x"_s));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, bar.PanelPicture(index));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, bar.setPanelEnabled(index, true));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, bar.HitRect(index));
    QCOMPARE(bar.NumberOfPanels(), 2);
}

void TestStatusBarProperties::writeThenReadGivesTheSameBar()
{
    xpDovanStatusBar written;
    written.setBackColor(kMainBack);
    written.setForeColor(SystemColors::oleRgb(1, 2, 3));
    written.setForeColorDissabled(kButtonFace);
    written.setMaskColor(SystemColors::oleRgb(0, 255, 0));
    written.setShowGripper(false);
    written.setFont(Fonts::songTi(11));
    // The three panels cover the awkward values: text outside ASCII with trailing spaces, a
    // picture on a disabled panel, and a width of 0 with null strings.
    written.AddPanel(100, u"吟墨轩 v3.0   "_s, QString(), true);
    written.AddPanel(700, u"由于吟墨轩数据库庞大"_s, u"主页"_s, false, solidPicture(QSize(16, 16), Qt::blue));
    written.AddPanel(0, QString(), QString(), true);
    PropertyBag bag;
    written.WriteProperties(bag);

    xpDovanStatusBar read;
    read.ReadProperties(bag);
    QCOMPARE(read.BackColor(), kMainBack);
    QCOMPARE(read.ForeColor(), SystemColors::oleRgb(1, 2, 3));
    QCOMPARE(read.ForeColorDissabled(), kButtonFace);
    QCOMPARE(read.MaskColor(), SystemColors::oleRgb(0, 255, 0));
    QCOMPARE(read.ShowGripper(), false);
    QCOMPARE(read.font(), Fonts::songTi(11));
    QCOMPARE(panelsOf(read).size(), 3);
    QVERIFY(panelsOf(read) == panelsOf(written));
    // The same bar draws the same pixels.
    written.resize(500, 25);
    // The bag has no key for the size, so both bars are resized before their pixels are compared.
    // The second panel spans 100 to 799 and is cut off at 500.
    read.resize(500, 25);
    QCOMPARE(render(read), render(written));
}

void TestStatusBarProperties::writeStoresEveryKeyInOrder()
{
    xpDovanStatusBar bar;
    bar.AddPanel(100, u"a"_s);
    bar.AddPanel(50, u"b"_s);
    PropertyBag bag;
    bar.WriteProperties(bag);

    // Fixes both the order and the exact spelling of the stored names, mixed case included. The
    // count comes before the panel keys, which are grouped panel by panel.
    const QStringList expected = {
        u"BackColor"_s,
        u"ForeColor"_s,
        u"ForeColorDissabled"_s,
        u"Font"_s,
        u"NumberOfPanels"_s,
        u"MaskColor"_s,
        u"ShowGripper"_s,
        u"PWidth1"_s,
        u"pText1"_s,
        u"pTTText1"_s,
        u"pEnabled1"_s,
        u"PanelPicture1"_s,
        u"PWidth2"_s,
        u"pText2"_s,
        u"pTTText2"_s,
        u"pEnabled2"_s,
        u"PanelPicture2"_s,
    };
    QCOMPARE(bag.keys(), expected);
    // Defaults are written too.
    QCOMPARE(bag.ReadProperty(u"BackColor"_s).toLongLong(), qint64(kButtonFace));
    QCOMPARE(bag.ReadProperty(u"ShowGripper"_s).toBool(), true);
}

void TestStatusBarProperties::emptyBagGivesDefaultsAndHostFont()
{
    QWidget host;
    host.setFont(Fonts::songTi(14));
    auto *bar = new xpDovanStatusBar(&host);
    // The bar is moved away from its defaults first, so the checks fail if reading an empty bag
    // merely leaves things as they are.
    bar->setBackColor(kMainBack);
    bar->setShowGripper(false);
    bar->setFont(Fonts::songTi(9));
    bar->AddPanel(10);

    bar->ReadProperties(PropertyBag());
    QCOMPARE(bar->BackColor(), kButtonFace);
    QCOMPARE(bar->ForeColor(), kButtonText);
    QCOMPARE(bar->ForeColorDissabled(), kGrayText);
    QCOMPARE(bar->MaskColor(), kMagenta);
    QCOMPARE(bar->ShowGripper(), true);
    QCOMPARE(bar->NumberOfPanels(), 0);
    // Without a stored font the bar must drop its own 9 point font and take the 14 point one of
    // its parent.
    QCOMPARE(bar->font(), host.font());
}

void TestStatusBarProperties::keysAreReadWithoutRegardToCase()
{
    PropertyBag bag;
    // The keys for the other colours and the font are left out, and reading still reaches the
    // panel: a missing key of that kind does not stop it.
    bag.set(u"backcolor"_s, kMainBack);
    bag.set(u"NUMBEROFPANELS"_s, 1);
    bag.set(u"showgripper"_s, false);
    bag.set(u"pwidth1"_s, 42);
    bag.set(u"PTTTEXT1"_s, u"tip"_s);
    bag.set(u"PTEXT1"_s, u"text"_s);
    bag.set(u"penabled1"_s, true);
    bag.set(u"panelpicture1"_s, QVariant());

    xpDovanStatusBar bar;
    bar.ReadProperties(bag);
    QCOMPARE(bar.BackColor(), kMainBack);
    QCOMPARE(bar.ShowGripper(), false);
    // The parentheses around the list keep the preprocessor from taking the commas inside the
    // braces as separators between macro arguments.
    QVERIFY(panelsOf(bar) == (QList<PanelState> {{42, u"text"_s, u"tip"_s, true, QImage()}}));
}

void TestStatusBarProperties::readingStopsAtTheFirstBadKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value"); // an invalid value removes the key
    QTest::addColumn<int>("panels");
    QTest::addColumn<bool>("gripper");
    QTest::addColumn<QList<PanelState>>("expected");

    const PanelState first {100, u"text 1"_s, u"tip 1"_s, true, QImage()};
    // What a panel looks like when the count was read but its own keys were not. It is disabled,
    // unlike a panel added with AddPanel's defaults.
    const PanelState empty {0, QString(), QString(), false, QImage()};

    QTest::newRow("complete") << QString() << QVariant() << 2 << false
                              << QList<PanelState> {first, {200, u"text 2"_s, u"tip 2"_s, false, QImage()}};
    // A missing text does not stop the reading: the caption stays empty, and the tip after it is
    // still read.
    QTest::newRow("second text missing") << u"pText2"_s << QVariant() << 2 << false
                                         << QList<PanelState> {first, {200, QString(), u"tip 2"_s, false, QImage()}};
    // A missing width does stop it. Both panels exist because the count was read earlier, but even
    // the second, whose keys are intact, stays empty.
    QTest::newRow("first width missing") << u"PWidth1"_s << QVariant() << 2 << false << QList<PanelState> {empty, empty};
    // The picture is the last key of the last panel, so nothing else is lost.
    QTest::newRow("second picture unreadable") << u"PanelPicture2"_s << QVariant(u"not a picture"_s) << 2 << false
                                               << QList<PanelState> {first, {200, u"text 2"_s, u"tip 2"_s, false, QImage()}};
    // This key comes before the count and the gripper, so the bar ends with no panels and with the
    // gripper on by default.
    QTest::newRow("colour unreadable before the count")
        << u"ForeColorDissabled"_s << QVariant(u"grey"_s) << 0 << true << QList<PanelState> {};
    QTest::newRow("negative count") << u"NumberOfPanels"_s << QVariant(-1) << 0 << true << QList<PanelState> {};
    // QVariant::toBool() would turn this text into true, which is also the default, so the gripper
    // alone would not show that the value was refused. The two empty panels do: their keys come
    // after it and were not read.
    QTest::newRow("gripper unreadable after the count")
        << u"ShowGripper"_s << QVariant(u"perhaps"_s) << 2 << true << QList<PanelState> {empty, empty};
}

void TestStatusBarProperties::readingStopsAtTheFirstBadKey()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(int, panels);
    QFETCH(bool, gripper);
    QFETCH(QList<PanelState>, expected);

    PropertyBag bag = twoPanelBag();
    // An empty key leaves the bag complete. Otherwise a valid value replaces the stored one and an
    // invalid value takes the key out.
    if (!key.isEmpty()) {
        if (value.isValid())
            bag.set(key, value);
        else
            bag.remove(key);
    }

    xpDovanStatusBar bar;
    bar.ReadProperties(bag);
    // What came before the bad key was read all the same.
    QCOMPARE(bar.BackColor(), kMainBack);
    // Both colours come before the earliest key that a row damages, so they hold in each row.
    QCOMPARE(bar.ForeColor(), 0x0000FFu);
    QCOMPARE(bar.NumberOfPanels(), panels);
    QCOMPARE(bar.ShowGripper(), gripper);
    QVERIFY(panelsOf(bar) == expected);
}

void TestStatusBarProperties::readReplacesEarlierPanels()
{
    xpDovanStatusBar bar;
    bar.AddPanel(10, u"old 1"_s);
    bar.AddPanel(10, u"old 2"_s);
    bar.AddPanel(10, u"old 3"_s);
    // The bag holds fewer panels than the bar had, so a third one left over would show in the
    // count.
    bar.ReadProperties(twoPanelBag());
    QCOMPARE(bar.NumberOfPanels(), 2);
    QCOMPARE(bar.PanelCaption(1), u"text 1"_s);
    QCOMPARE(bar.PanelCaption(2), u"text 2"_s);
    // Positions follow the widths just read: the second panel starts at 100 and is 200 wide, which
    // gives 102 and 196 after two pixels are taken off each side.
    QCOMPARE(bar.HitRect(2), QRect(102, 5, 196, bar.height() - 9));
}

QTEST_MAIN(TestStatusBarProperties)
#include "tst_statusbarproperties.moc"
