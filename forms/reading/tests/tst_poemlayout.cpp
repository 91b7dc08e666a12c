/*
 * Tests how a poem is laid out and how tone marks are matched to its cells. Poems go through
 * PoemLayout::lay on pages sized by the number of cells a line should hold, and the resulting
 * cells are compared with the expected order, boxes, line numbers, glyphs and placements. Expected
 * places are multiples of the layout's own em, so they hold whatever em the font gives. The tone
 * tests pass a finished layout to PoemPainter::toneMarks and read the marks back cell by cell.
 */
#include "reading/poemlayout.h"
#include "reading/poempainter.h"

#include <QTest>

// The setting of a poem, read off the layout: the order and places of its
// cells, where long lines break, and how marks are drawn in each direction.
class TestPoemLayout : public QObject
{
    Q_OBJECT

private slots:
    void verticalOrder();
    void horizontalOrder();
    // Qt Test calls the slot with the _data suffix first to fill a table, then runs the slot of
    // the same name once per row. QFETCH finds a column by its name, so names and types must agree
    // in both.
    void breaks_data();
    void breaks();
    void cells_data();
    void cells();
    void groupsInOrder();
    void emptyPoem();
    void toneMarksFollowTheKeptText_data();
    void toneMarksFollowTheKeptText();

private:
    static QFont font()
    {
        QFont face(QStringLiteral("Noto Serif CJK SC"));
        // Pixels rather than points keep the size independent of the screen's resolution.
        face.setPixelSize(20);
        return face;
    }
    // A page that holds room cells along a line, as wide (tall) as asked across.
    static QSizeF page(PoemLayout::Direction direction, int room)
    {
        // The em comes from setting an empty poem, so lay() must give a usable em even when there
        // are no cells.
        const qreal em = PoemLayout::lay({}, font(), QSizeF(400, 400), direction).em();
        // The spare half em keeps rounding from costing a cell, yet is too little for one more.
        // For room 5 the length is 8.5 em; less 3 em of margins that leaves 5.5 em, so five cells
        // fit and a sixth does not.
        const qreal along = (room + 3) * em + em / 2; // the margins take three
        return direction == PoemLayout::Direction::Vertical ? QSizeF(300, along) : QSizeF(along, 300);
    }
    static PoemLayout layText(const QString &text, PoemLayout::Direction direction, int room)
    {
        PoemLayout::Poem poem;
        poem.text = text;
        return PoemLayout::lay(poem, font(), page(direction, room), direction);
    }
    // The lines as set, "|" between them.
    static QString pieces(const PoemLayout &layout)
    {
        QStringList lines;
        for (const PoemLayout::Cell &cell : layout.cells()) {
            // Lines are filled in by cell.line, so a line number that no cell uses would show as
            // an empty piece between two bars.
            while (lines.size() <= cell.line)
                lines << QString();
            lines[cell.line] += cell.text;
        }
        return lines.join(QLatin1Char('|'));
    }
};

void TestPoemLayout::verticalOrder()
{
    // Each line has six characters and the page has room for twelve, so the only break is the
    // newline, and cell 6 is the first of the second line.
    const PoemLayout layout = layText(QStringLiteral("床前明月光，\n疑是地上霜。"), PoemLayout::Direction::Vertical, 12);
    const QList<PoemLayout::Cell> &cells = layout.cells();
    QCOMPARE(cells.size(), 12);
    const qreal em = layout.em();
    QVERIFY(em > 0);
    // The first column at the right margin, read from the top.
    QCOMPARE(cells.at(0).text, QStringLiteral("床"));
    // The x is the left edge: the page width less the 1.5 em margin, less the cell's own em.
    QCOMPARE(cells.at(0).box, QRectF(layout.size().width() - 1.5 * em - em, 1.5 * em, em, em));
    for (int i = 1; i < 6; ++i) {
        QCOMPARE(cells.at(i).line, 0);
        QCOMPARE(cells.at(i).box.x(), cells.at(0).box.x());
        // Cells touch along the column: each one starts exactly where the one before ends.
        QCOMPARE(cells.at(i).box.y(), cells.at(i - 1).box.bottom());
    }
    // The second column to its left, from the top again.
    QCOMPARE(cells.at(6).text, QStringLiteral("疑"));
    QCOMPARE(cells.at(6).line, 1);
    QVERIFY(cells.at(6).box.right() < cells.at(0).box.left());
    QCOMPARE(cells.at(6).box.y(), cells.at(0).box.y());
    // The last column must stay clear of the left margin; the 0.01 allows for floating-point
    // rounding.
    QVERIFY(cells.at(11).box.left() >= 1.5 * em - 0.01);
    QCOMPARE(layout.text(), QStringLiteral("床前明月光，\n疑是地上霜。"));
}

void TestPoemLayout::horizontalOrder()
{
    const PoemLayout layout = layText(QStringLiteral("床前明月光，\n疑是地上霜。"), PoemLayout::Direction::Horizontal, 12);
    const QList<PoemLayout::Cell> &cells = layout.cells();
    QCOMPARE(cells.size(), 12);
    const qreal em = layout.em();
    QCOMPARE(cells.at(0).box, QRectF(1.5 * em, 1.5 * em, em, em));
    QCOMPARE(cells.at(1).box.x(), cells.at(0).box.right());
    QCOMPARE(cells.at(6).box.x(), cells.at(0).box.x());
    // Strictly greater: unlike cells along a line, neighbouring lines have a gap between them.
    QVERIFY(cells.at(6).box.top() > cells.at(0).box.bottom());
}

void TestPoemLayout::breaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("expected");

    QTest::newRow("fits") << QStringLiteral("床前明月光，疑是地上霜。") << 12 << QStringLiteral("床前明月光，疑是地上霜。");
    // The comma is the sixth cell and just fits, so the line is full without moving anything.
    QTest::newRow("full at a comma") << QStringLiteral("床前明月光，疑是地上霜。") << 6
                                     << QStringLiteral("床前明月光，|疑是地上霜。");
    // The comma may not head a column: the character before it goes along.
    QTest::newRow("comma at head") << QStringLiteral("床前明月光，疑是地上霜。") << 5
                                   << QStringLiteral("床前明月|光，疑是地|上霜。");
    // Five characters would fill the line and leave the stop at the head of the next, so 尽 moves
    // down with it and the first line is one cell short.
    QTest::newRow("stop at head") << QStringLiteral("白日依山尽。") << 5 << QStringLiteral("白日依山|尽。");
    QTest::newRow("closing quote at head") << QStringLiteral("曰「善哉」。") << 4 << QStringLiteral("曰「善|哉」。");
    // An opening mark may not end one.
    QTest::newRow("opening mark at end") << QStringLiteral("他说「好」") << 3 << QStringLiteral("他说|「好」");
    // Breaking after three cells would split the pair of ellipsis characters, and breaking before
    // the pair would put it at the head of a line, so 水 goes along.
    QTest::newRow("ellipsis kept whole") << QStringLiteral("山水……") << 3 << QStringLiteral("山|水……");
    // Each character is two UTF-16 units but takes one cell, so three fit, not one and a half.
    QTest::newRow("outside the BMP") << QStringLiteral("𠀋𠀋𠀋𠀋") << 3 << QStringLiteral("𠀋𠀋𠀋|𠀋");
    // No break here avoids a stop at the head of a line, so the line is simply filled to its three
    // cells. The rule gives way rather than letting the line overflow.
    QTest::newRow("nothing to break at") << QStringLiteral("。。。。") << 3 << QStringLiteral("。。。|。");
    QTest::newRow("stanza") << QStringLiteral("春眠\n\n\n处处") << 5 << QStringLiteral("春眠|处处");
    // White space at either end of a line is dropped, the ideographic space included, while the
    // space inside the line keeps its cell.
    QTest::newRow("spaces and CR LF") << QStringLiteral("\r\n  春眠\r\n\r\n　处处 𠀋12\r\n") << 9
                                      << QStringLiteral("春眠|处处 𠀋12");
}

void TestPoemLayout::breaks()
{
    QFETCH(QString, text);
    QFETCH(int, room);
    QFETCH(QString, expected);
    // Both settings break at the same places.
    QCOMPARE(pieces(layText(text, PoemLayout::Direction::Vertical, room)), expected);
    QCOMPARE(pieces(layText(text, PoemLayout::Direction::Horizontal, room)), expected);
    // Each cell knows where its text stands in the text as given.
    for (const auto direction : {PoemLayout::Direction::Vertical, PoemLayout::Direction::Horizontal}) {
        const PoemLayout layout = layText(text, direction, room);
        // The source is an offset in UTF-16 units into the untrimmed text, so it has to count the
        // line breaks and spaces that got no cell.
        for (const PoemLayout::Cell &cell : layout.cells())
            QCOMPARE(text.mid(cell.source, cell.text.size()), cell.text);
    }
}

void TestPoemLayout::cells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QStringList>("glyphs");
    QTest::addColumn<QList<int>>("placements");
    QTest::addColumn<QList<qreal>>("lengths"); // along the line, in em

    using P = PoemLayout::Placement;
    // Placements are stored as ints to match the column's type; cells() casts the layout's values
    // the same way before comparing.
    const auto row = [](const char *name, const QString &text, bool vertical, const QStringList &glyphs,
                         const QList<P> &placements, const QList<qreal> &lengths) {
        QList<int> kinds;
        for (P p : placements)
            kinds << int(p);
        QTest::newRow(name) << text << vertical << glyphs << kinds << lengths;
    };
    row("ideograph", QStringLiteral("山"), true, {QStringLiteral("山")}, {P::Centre}, {1});
    // Glyphs are listed in the order of the text, not of their code points: 。 comes second and
    // maps to U+FE12, 、 third to U+FE11.
    row("vertical stops in the corner", QStringLiteral("，。、：；！？"), true,
        {QStringLiteral("\uFE10"), QStringLiteral("\uFE12"), QStringLiteral("\uFE11"), QStringLiteral("\uFE13"),
            QStringLiteral("\uFE14"), QStringLiteral("\uFE15"), QStringLiteral("\uFE16")},
        {P::UpperRight, P::UpperRight, P::UpperRight, P::UpperRight, P::UpperRight, P::UpperRight, P::UpperRight},
        {1, 1, 1, 1, 1, 1, 1});
    row("vertical brackets turned", QStringLiteral("「」『』《》（）"), true,
        {QStringLiteral("\uFE41"), QStringLiteral("\uFE42"), QStringLiteral("\uFE43"), QStringLiteral("\uFE44"),
            QStringLiteral("\uFE3D"), QStringLiteral("\uFE3E"), QStringLiteral("\uFE35"), QStringLiteral("\uFE36")},
        {P::Turned, P::Turned, P::Turned, P::Turned, P::Turned, P::Turned, P::Turned, P::Turned}, {1, 1, 1, 1, 1, 1, 1, 1});
    row("vertical ellipsis and dash", QStringLiteral("…—"), true, {QStringLiteral("\uFE19"), QStringLiteral("\uFE31")},
        {P::Turned, P::Turned}, {1, 1});
    // The quotes keep their own characters and are only turned, whereas the brackets above are
    // also replaced by vertical forms.
    row("vertical quotes turned", QStringLiteral("“”"), true, {QStringLiteral("“"), QStringLiteral("”")}, {P::Turned, P::Turned},
        {1, 1});
    // Four characters make three cells: 12 shares one cell and takes a single em of the column.
    row("two digits upright in one cell", QStringLiteral("第12首"), true,
        {QStringLiteral("第"), QStringLiteral("12"), QStringLiteral("首")}, {P::Centre, P::Combined, P::Centre}, {1, 1, 1});
    row("horizontal stops as written", QStringLiteral("，「。」"), false,
        {QStringLiteral("，"), QStringLiteral("「"), QStringLiteral("。"), QStringLiteral("」")},
        {P::Centre, P::Centre, P::Centre, P::Centre}, {1, 1, 1, 1});
    row("full-width letters upright", QStringLiteral("ＡＢ"), true, {QStringLiteral("Ａ"), QStringLiteral("Ｂ")},
        {P::Centre, P::Centre}, {1, 1});
    row("outside the BMP, one cell", QStringLiteral("𠀋"), true, {QStringLiteral("𠀋")}, {P::Centre}, {1});
    // The selector after 葛 is a surrogate pair, so this one cell holds three UTF-16 units.
    row("a variation sequence, one cell", QStringLiteral("葛\U000E0100"), true, {QStringLiteral("葛\U000E0100")}, {P::Centre},
        {1});
}

void TestPoemLayout::cells()
{
    QFETCH(QString, text);
    QFETCH(bool, vertical);
    QFETCH(QStringList, glyphs);
    QFETCH(QList<int>, placements);
    QFETCH(QList<qreal>, lengths);

    // Room for twenty keeps every row on one line, so breaking has no part in the result.
    const PoemLayout layout = layText(text, vertical ? PoemLayout::Direction::Vertical : PoemLayout::Direction::Horizontal, 20);
    QStringList gotGlyphs;
    QList<int> gotPlacements;
    QList<qreal> gotLengths;
    QString gotText;
    for (const PoemLayout::Cell &cell : layout.cells()) {
        gotGlyphs << cell.glyph;
        gotPlacements << int(cell.placement);
        gotLengths << (vertical ? cell.box.height() : cell.box.width()) / layout.em();
        gotText += cell.text;
        // Every cell is a whole em across the line.
        QCOMPARE(vertical ? cell.box.width() : cell.box.height(), layout.em());
    }
    QCOMPARE(gotGlyphs, glyphs);
    QCOMPARE(gotPlacements, placements);
    QCOMPARE(gotLengths, lengths);
    // The cell's text stays as written even where its glyph is a vertical form.
    QCOMPARE(gotText, text);
}

void TestPoemLayout::groupsInOrder()
{
    PoemLayout::Poem poem;
    poem.title = QStringLiteral("静夜思");
    poem.byline = QStringLiteral("〔唐〕李白");
    poem.text = QStringLiteral("床前明月光，疑是地上霜。\n举头望明月，低头思故乡。");
    poem.notes = QStringLiteral("五言绝句");
    const PoemLayout layout
        = PoemLayout::lay(poem, font(), page(PoemLayout::Direction::Vertical, 12), PoemLayout::Direction::Vertical);

    QString order;
    QList<PoemLayout::Part> parts;
    qreal lastX = layout.size().width();
    int lastLine = -1;
    for (const PoemLayout::Cell &cell : layout.cells()) {
        order += cell.text;
        // A part is added only when it differs from the last one, so a part that was split up by
        // another would appear twice and fail the comparison below.
        if (parts.isEmpty() || parts.constLast() != cell.part)
            parts << cell.part;
        // Each new column lies left of the one before.
        if (cell.line != lastLine) {
            // The first cell is checked against the page's right edge, since lastLine starts at -1
            // and no line has that number.
            QVERIFY(cell.box.right() <= lastX);
            lastX = cell.box.left();
            lastLine = cell.line;
        }
    }
    QCOMPARE(order, QStringLiteral("静夜思〔唐〕李白床前明月光，疑是地上霜。举头望明月，低头思故乡。五言绝句"));
    const QList<PoemLayout::Part> expected {
        PoemLayout::Part::Title, PoemLayout::Part::Byline, PoemLayout::Part::Poem, PoemLayout::Part::Notes};
    QCOMPARE(parts, expected);
    // Title, byline and notes take one line each and the poem two; its twelve-character lines
    // exactly fill the room for twelve.
    QCOMPARE(layout.lineCount(), 5);
    // The byline starts lower than the title.
    QVERIFY(layout.cells().at(3).box.top() > layout.cells().at(0).box.top());
    // In text() a blank line separates the parts, while lines within the poem are separated by a
    // single newline. The title has three characters, so cell 3 above is the byline's first.
    QCOMPARE(
        layout.text(), QStringLiteral("静夜思\n\n〔唐〕李白\n\n床前明月光，疑是地上霜。\n举头望明月，低头思故乡。\n\n五言绝句"));
}

void TestPoemLayout::emptyPoem()
{
    const PoemLayout layout = PoemLayout::lay({}, font(), QSizeF(800, 600), PoemLayout::Direction::Vertical);
    QVERIFY(layout.cells().isEmpty());
    QCOMPARE(layout.lineCount(), 0);
    QVERIFY(layout.text().isEmpty());
    // With nothing to set, the layout still reports the height of the page it was given.
    QCOMPARE(layout.size().height(), 600.0);
}

void TestPoemLayout::toneMarksFollowTheKeptText_data()
{
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("tones");
    QTest::addColumn<QString>("marks"); // of the cells, in reading order: P level, Z oblique, - none

    const QString kept = QStringLiteral("床前明月光\r\n疑是地上霜");
    // One symbol for each code point of the kept text, line breaks included: five characters, two
    // dots for CR and LF, then five more. The dots have no cell, so twelve symbols give ten marks.
    const QString tones = QStringLiteral("PPPZP..PZZZP");
    QTest::newRow("as kept") << kept << kept << tones << QStringLiteral("PPPZPPZZZP");
    QTest::newRow("another script, as long")
        << kept << QStringLiteral("牀前明月光\r\n疑是地上霜") << tones << QStringLiteral("PPPZPPZZZP");
    // The first character is two UTF-16 units but one code point, so the same twelve symbols still
    // line up; counting units would shift every later mark by one.
    QTest::newRow("a character beyond the basic plane")
        << QStringLiteral("𠮷前明月光\r\n疑是地上霜") << QStringLiteral("𠮷前明月光\r\n疑是地上霜") << tones
        << QStringLiteral("PPPZPPZZZP");
    QTest::newRow("either tone and unknown") << kept << kept << QStringLiteral("-PPZP..PZ-ZP") << QStringLiteral("-PPZPPZ-ZP");
    // A conversion that changed the text's length would mark the wrong
    // characters: none at all then.
    QTest::newRow("shown longer than kept") << kept << kept + QStringLiteral("兮") << tones << QString();
    QTest::newRow("shown shorter than kept") << kept << kept.chopped(1) << tones << QString();
    // Eleven symbols for twelve code points: one missing at the end drops all the marks, not just
    // the last.
    QTest::newRow("tones shorter than the text") << kept << kept << tones.chopped(1) << QString();
    QTest::newRow("no tones") << kept << kept << QString() << QString();
}

void TestPoemLayout::toneMarksFollowTheKeptText()
{
    QFETCH(QString, kept);
    QFETCH(QString, shown);
    QFETCH(QString, tones);
    QFETCH(QString, marks);
    PoemLayout::Poem poem;
    poem.title = QStringLiteral("题");
    poem.text = shown;
    const PoemLayout layout
        = PoemLayout::lay(poem, font(), page(PoemLayout::Direction::Vertical, 12), PoemLayout::Direction::Vertical);
    const QList<PoemPainter::ToneMark> found = PoemPainter::toneMarks(layout, kept, shown, tones);
    // The marks are parallel to the cells of the whole layout. The title's single cell comes
    // first, so the poem's first mark is at index 1, though its tone is at index 0.
    QVERIFY(found.isEmpty() || found.size() == layout.cells().size());
    QString read;
    for (qsizetype i = 0; i < found.size(); ++i) {
        const QChar mark = found.at(i) == PoemPainter::ToneMark::Level ? u'P'
            : found.at(i) == PoemPainter::ToneMark::Oblique            ? u'Z'
                                                                       : u'-';
        // Only the poem's own characters: the title carries none.
        if (layout.cells().at(i).part != PoemLayout::Part::Poem)
            QCOMPARE(mark, u'-');
        else
            read += mark;
    }
    QCOMPARE(read, marks);
}

// Fonts need an application object, which this macro creates before running the slots. The moc
// file is included below because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TestPoemLayout)
#include "tst_poemlayout.moc"
