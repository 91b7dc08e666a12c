/*
 * Checks how stored colour values are decoded, one data row per value. Each row goes through
 * translate and resolve, so both must agree on which values name a colour. An invalid expected
 * colour stands for nullopt from the first and black from the second.
 */
#include "platform/systemcolors.h"

#include <QTest>

class TestSystemColors : public QObject
{
    Q_OBJECT

private slots:
    // The colour table is shared by the whole process, so the button face set in resolve() is
    // undone after each row.
    void cleanup() { SystemColors::reset(); }

    void resolve_data();
    void resolve();
};

void TestSystemColors::resolve_data()
{
    QTest::addColumn<quint32>("stored");
    QTest::addColumn<QColor>("expected"); // invalid: the value names no colour
    QTest::newRow("black") << 0u << QColor(0, 0, 0);
    QTest::newRow("white, the largest rgb value") << 0xFFFFFFu << QColor(255, 255, 255);
    // The low byte is red: F8 is 248, B3 is 179 and 30 is 48.
    QTest::newRow("rgb is stored blue first") << 0x30B3F8u << QColor(248, 179, 48);
    QTest::newRow("first system colour") << 0x80000000u << QColor(212, 208, 200);
    QTest::newRow("button face") << 0x8000000Fu << QColor(1, 2, 3); // as set below
    // 0x1E is 30, one below Count.
    QTest::newRow("last system colour") << 0x8000001Eu << QColor(236, 233, 216);
    QTest::newRow("index past the table") << 0x8000001Fu << QColor();
    QTest::newRow("the whole rest is the index") << 0x80000105u << QColor();
    QTest::newRow("above white without the flag") << 0x01000000u << QColor();
    QTest::newRow("a system index without the flag") << 0x0100000Fu << QColor();
    // The top byte must equal the flag exactly; 0x81 merely contains it.
    QTest::newRow("more than the flag") << 0x8100000Fu << QColor();
    QTest::newRow("all bits") << 0xFFFFFFFFu << QColor();
}

void TestSystemColors::resolve()
{
    QFETCH(quint32, stored);
    QFETCH(QColor, expected);
    // System colours are looked up when resolved, not when stored.
    SystemColors::setColor(SystemColors::ButtonFace, QColor(1, 2, 3));
    const std::optional<QColor> translated = SystemColors::translate(stored);
    QCOMPARE(translated.has_value(), expected.isValid());
    if (translated)
        QCOMPARE(*translated, expected);
    // What names no colour draws black, as an unknown system index does.
    QCOMPARE(SystemColors::resolve(stored), expected.isValid() ? expected : QColor(Qt::black));
}

QTEST_APPLESS_MAIN(TestSystemColors)
#include "tst_systemcolors.moc"
