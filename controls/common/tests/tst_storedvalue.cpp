/*
 * Checks the conversions of stored values and the read functions with their defaults. A conversion
 * gives an optional, which orInvalid turns into a QVariant, so that success and failure are both
 * compared with the table's expected column. The last test goes one step further out: it puts the
 * value into a PropertyBag and reads it back by key, leaving the bag empty where the table has an
 * invalid value.
 */
#include "common/storedvalue.h"
#include "platform/propertybag.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// Each conversion is checked through one table: the stored value, whether it
// can be read, and what it reads as (an invalid expected value when it
// cannot).
class TestStoredValue : public QObject
{
    Q_OBJECT

private slots:
    void toInt_data();
    void toInt();
    void toColor_data();
    void toColor();
    void toBool_data();
    void toBool();
    void toTextAndFont_data();
    void toTextAndFont();
    void readGivesTheDefault_data();
    void readGivesTheDefault();
};

namespace {

// An empty optional becomes an invalid QVariant, so a failed conversion cannot pass for 0, false
// or an empty text.
template<typename T> QVariant orInvalid(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

void TestStoredValue::toInt_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("int") << QVariant(42) << QVariant(42);
    QTest::newRow("negative") << QVariant(-7) << QVariant(-7);
    QTest::newRow("digits") << QVariant(u"17"_s) << QVariant(17);
    QTest::newRow("largest int") << QVariant(qint64(std::numeric_limits<int>::max()))
                                 << QVariant(std::numeric_limits<int>::max());
    // Widened to 64 bits before adding 1, since the sum 2147483648 would overflow an int.
    QTest::newRow("past int") << QVariant(qint64(std::numeric_limits<int>::max()) + 1) << QVariant();
    QTest::newRow("words") << QVariant(u"wide"_s) << QVariant();
    QTest::newRow("missing") << QVariant() << QVariant();
}

void TestStoredValue::toInt()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    QCOMPARE(orInvalid(StoredValue::toInt(stored)), expected);
}

void TestStoredValue::toColor_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");
    // Has the top bit set, so it is above the largest int: 2147483653 unsigned, -2147483643
    // signed. The next rows store it in three ways and expect the same colour.
    const QVariant window = QVariant::fromValue(std::uint32_t(0x80000005u));
    QTest::newRow("rgb") << QVariant(0xB99D7F) << QVariant::fromValue(std::uint32_t(0xB99D7Fu));
    QTest::newRow("system colour, unsigned") << window << window;
    QTest::newRow("system colour, as a signed store keeps it") << QVariant(qint32(-2147483643)) << window;
    QTest::newRow("system colour, as a 64-bit value") << QVariant(qint64(0x80000005)) << window;
    // Widest case of a negative value: -1 wraps to 4294967295, all 32 bits set.
    QTest::newRow("all bits") << QVariant(qint64(-1)) << QVariant::fromValue(std::uint32_t(0xFFFFFFFFu));
    // 4294967296 is one past the largest unsigned value. Without the range check it would wrap to
    // 0, which is black.
    QTest::newRow("past 32 bits") << QVariant(qint64(1) << 32) << QVariant();
    // One below the smallest signed value, -2147483649, which would wrap to 0x7FFFFFFF if it were
    // let through.
    QTest::newRow("below a signed 32-bit value") << QVariant(qint64(std::numeric_limits<std::int32_t>::min()) - 1) << QVariant();
    QTest::newRow("a colour's name") << QVariant(u"grey"_s) << QVariant();
    QTest::newRow("missing") << QVariant() << QVariant();
}

void TestStoredValue::toColor()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    QCOMPARE(orInvalid(StoredValue::toColor(stored)), expected);
    // What is written reads back as itself.
    if (expected.isValid())
        QCOMPARE(StoredValue::toColor(StoredValue::fromColor(expected.value<std::uint32_t>())), expected.value<std::uint32_t>());
}

void TestStoredValue::toBool_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("true") << QVariant(true) << QVariant(true);
    QTest::newRow("false") << QVariant(false) << QVariant(false);
    QTest::newRow("text in any case") << QVariant(u"True"_s) << QVariant(true);
    // Blanks are trimmed before the comparison, and case does not count.
    QTest::newRow("text with blanks") << QVariant(u" FALSE "_s) << QVariant(false);
    QTest::newRow("zero") << QVariant(0) << QVariant(false);
    QTest::newRow("the stored True, -1") << QVariant(-1) << QVariant(true);
    // Neither of the two words, so the text is read as a number and 0 gives false.
    QTest::newRow("digits") << QVariant(u"0"_s) << QVariant(false);
    QTest::newRow("other words") << QVariant(u"perhaps"_s) << QVariant();
    // Neither a boolean, a text nor convertible to a number, so it falls through to nullopt.
    QTest::newRow("a font") << QVariant(QFont()) << QVariant();
    QTest::newRow("missing") << QVariant() << QVariant();
}

void TestStoredValue::toBool()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    QCOMPARE(orInvalid(StoredValue::toBool(stored)), expected);
}

void TestStoredValue::toTextAndFont_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<bool>("isFont");
    QFont font(u"Serif"_s, 11);
    QTest::newRow("text") << QVariant(u"吟墨轩"_s) << QVariant(u"吟墨轩"_s) << false;
    // An empty text is a value of its own and must stay apart from the missing one in the last
    // row.
    QTest::newRow("empty text") << QVariant(QString()) << QVariant(QString()) << false;
    QTest::newRow("a number reads as its digits") << QVariant(12) << QVariant(u"12"_s) << false;
    // A font converts to its description, so toText succeeds for it too. A caller that needs to
    // know whether a font is stored has to ask toFont.
    QTest::newRow("a font") << QVariant(font) << QVariant(font.toString()) << true;
    QTest::newRow("missing") << QVariant() << QVariant() << false;
}

void TestStoredValue::toTextAndFont()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, text);
    QFETCH(bool, isFont);
    QCOMPARE(orInvalid(StoredValue::toText(stored)), text);
    QCOMPARE(StoredValue::toFont(stored).has_value(), isFont);
    // Safe to dereference: a missing font would have failed the comparison above, and QCOMPARE
    // returns from the function then.
    if (isFont)
        QCOMPARE(*StoredValue::toFont(stored), stored.value<QFont>());
}

void TestStoredValue::readGivesTheDefault_data()
{
    // The reader is named by the type of the default.
    QTest::addColumn<QVariant>("stored"); // invalid: the key is missing
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("expected");
    // Keeps the type unsigned, which is how the test tells a colour's default from an int's.
    const auto colour = [](std::uint32_t value) { return QVariant::fromValue(value); };
    QTest::newRow("int stored") << QVariant(1) << QVariant(2) << QVariant(1);
    QTest::newRow("int missing") << QVariant() << QVariant(2) << QVariant(2);
    QTest::newRow("int unreadable") << QVariant(u"two"_s) << QVariant(2) << QVariant(2);
    // The stored false must win over the default true; a reader that treated false as missing
    // would fail here.
    QTest::newRow("bool stored") << QVariant(false) << QVariant(true) << QVariant(false);
    QTest::newRow("bool missing") << QVariant() << QVariant(true) << QVariant(true);
    QTest::newRow("bool unreadable") << QVariant(u"perhaps"_s) << QVariant(true) << QVariant(true);
    QTest::newRow("colour stored signed") << QVariant(qint32(-2147483643)) << colour(0xC0C0C0u) << colour(0x80000005u);
    QTest::newRow("colour missing") << QVariant() << colour(0xC0C0C0u) << colour(0xC0C0C0u);
    QTest::newRow("colour unreadable") << QVariant(u"grey"_s) << colour(0xC0C0C0u) << colour(0xC0C0C0u);
}

void TestStoredValue::readGivesTheDefault()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, defaultValue);
    QFETCH(QVariant, expected);
    PropertyBag bag;
    // An invalid value is not set at all, so the bag really lacks the key.
    if (stored.isValid())
        bag.set(u"Value"_s, stored);
    // Keys are found without regard to case.
    const QString key = u"VALUE"_s;
    QVariant read;
    // Picks the reader by the default's type. Colours have no case of their own: whatever is
    // neither Int nor Bool goes to readColor, so a new kind of default needs its own case.
    switch (defaultValue.typeId()) {
    case QMetaType::Int:
        read = StoredValue::readInt(bag, key, defaultValue.toInt());
        break;
    case QMetaType::Bool:
        read = StoredValue::readBool(bag, key, defaultValue.toBool());
        break;
    default:
        read = QVariant::fromValue(StoredValue::readColor(bag, key, defaultValue.value<std::uint32_t>()));
        break;
    }
    QCOMPARE(read, expected);
}

// Creates the application object that QFont needs, which an appless main would not.
QTEST_MAIN(TestStoredValue)
#include "tst_storedvalue.moc"
