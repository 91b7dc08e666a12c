/*
 * Drives the reading window through its actions and setters and checks what comes out: the shown
 * text, the laid-out cells, the painted pixels, the clipboard and the PDFs. A test first picks or
 * adds a poem in the fixture's catalogue, then gets the window from open(), and a fake platform
 * records messages and copies and supplies the answers a user would give in dialogs. PDF checks
 * run pdftotext or pdftoppm on the written file and compare the result with the window's own text
 * or with a second PDF. Settings go to a temporary folder and are cleared before each test, so the
 * tests can count on the window's defaults.
 */
#include "commandstesting/commandsfixture.h"
#include "reading/poempainter.h"
#include "reading/readingwindow.h"
#include "store/cataloguewriter.h"
#include "store/sqlite.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

// The reading window on the offscreen platform with the fake one: opened
// from the view menu, following the main window and stepping it, its
// settings, copy and the PDF.
class TestReadingWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void entryAtTheEndOfTheViewMenu();
    void oneWindowFollowsTheMainWindow();
    void stepsFromTheReadingWindow();
    void missingPoem();
    void script_data();
    void script();
    void copiesWhatIsShown();
    void zoom();
    void settingsRemembered();
    void pdfInReadingOrder_data();
    void pdfInReadingOrder();
    void pdfUnwritable();
    void print();
    void scrollsAlongTheLines();
    void characterNotInTheFace_data();
    void characterNotInTheFace();
    void marksTheSearchHits_data();
    void marksTheSearchHits();
    void toneMarks_data();
    void toneMarks();
    void toneMarksArePainted_data();
    void toneMarksArePainted();
    void columnRulesInVerticalSettingOnly();
    void marksAndRulesInThePdf();
    void crispAtTwiceThePixels();

private:
    // One word with its box in points, measured from the page's top left with y growing downwards.
    // pdfInReadingOrder() relies on this: a larger y is further down the column.
    struct PdfWord
    {
        QString text;
        QRectF box;
        // Counted from 0 in file order, so the number of pages is the highest value plus one.
        int page = 0;
    };
    // The words of a PDF in the order the file holds them, which is the order
    // a viewer selects and copies them in, each with its box and page.
    static QList<PdfWord> pdfWords(const QString &pdf)
    {
        // Stays empty when pdftotext can't be run, takes over 30 seconds or reports an error.
        // Callers then see a PDF without text, and their comparison with the window's text fails.
        QList<PdfWord> words;
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
            return words;
        const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // One pattern matches either the start of a page or a whole word element, so a single pass
        // meets both in file order. A page match leaves the four coordinates and the text
        // uncaptured.
        static const QRegularExpression tag(QString::fromLatin1(
            R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
        // Starts before the first page: the first page tag raises it to 0, and the words that
        // follow take that number until the next page tag.
        int page = -1;
        for (auto it = tag.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            if (match.captured(1).isEmpty()) {
                ++page;
                continue;
            }
            words.append({match.captured(5),
                QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                    QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())),
                page});
        }
        return words;
    }
    // The text of a PDF, its vertical forms and the radicals Qt's PDF names
    // a few ideographs by (⽉ for 月) read as the characters they stand for.
    static QString pdfText(const QString &pdf)
    {
        QString text;
        for (const PdfWord &word : pdfWords(pdf))
            text += word.text;
        return text.normalized(QString::NormalizationForm_KC);
    }
    // What the window shows, as a PDF reads it.
    static QString asInPdf(const ReadingWindow &window)
    {
        // The line breaks go because a PDF places its lines by position and holds no newline for
        // them. The same KC normalisation as in pdfText() must be applied here, since it changes
        // ordinary marks too: … becomes three full stops on both sides.
        QString text = window.shownText();
        text.remove(QLatin1Char('\n'));
        return text.normalized(QString::NormalizationForm_KC);
    }

    // Goes through the menu entry as a user would. When a window is already open, the same one
    // comes back, so a test may call this again. The reference is good until that window is
    // closed.
    ReadingWindow &open()
    {
        fixture.menu().mRead->trigger();
        ReadingWindow *window = ReadingWindow::instance();
        // QVERIFY returns without a value when it fails, which doesn't compile in a function that
        // returns a reference. The lambda gives it a void function to return from.
        [&] { QVERIFY(window); }();
        return *window;
    }

    // Gives 静夜思 ("床前明月光\r\n疑是地上霜") its tones, as the importer writes them.
    void giveTones()
    {
        // Has to run before the poem is shown, so that the tones are in the catalogue when the
        // window takes up the poem. The tones become part of the database with the commit.
        sqlite::WriteBlock block(fixture.cat->db());
        CatalogueWriter writer(fixture.cat->db());
        writer.addTones(fixture.jingyesi, kJingyesiTones.toString());
        block.commit();
    }
    // The tone marks of the shown poem's cells: P level, Z oblique, - none.
    static QString marksOf(const ReadingWindow &window)
    {
        const PoemPainter::Extras extras = window.extras();
        QString marks;
        for (const PoemPainter::ToneMark mark : extras.tones)
            marks += mark == PoemPainter::ToneMark::Level ? u'P' : mark == PoemPainter::ToneMark::Oblique ? u'Z' : u'-';
        return marks;
    }
    // One letter for each character of the stored text, line break included: PPPZP for the first
    // line, two dots for \r and \n, PZZZP for the second. Without the dots the second line's tones
    // would be two places off. That makes 6 P and 4 Z for ten characters.
    static constexpr QStringView kJingyesiTones = u"PPPZP..PZZZP";

    QTemporaryDir config;
    CommandsFixture fixture;
};

// Runs once, ahead of any QSettings object. init() clears the stored settings, so without this
// redirection it would wipe those of the person running the tests.
void TestReadingWindow::initTestCase()
{
    // Never the real user's settings.
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

// Qt Test calls this before each test function and again for each row of its data table, so no row
// sees the settings, poems or window of the one before. The click on the author's node fills the
// list that showPoem() then counts in: 1 is 静夜思, 2 is 将进酒.
void TestReadingWindow::init()
{
    // Each test starts from a window never opened before.
    QSettings stored(QStringLiteral("yinmoxuan"), QStringLiteral("yinmoxuan"));
    stored.clear();
    stored.sync();
    fixture.setUp();
    fixture.clickNode(QStringLiteral("Au") + fixture.libai);
}

// Qt Test runs this after a failed check as well, so a test that stops half way still gives its
// fixture back before the next one starts.
void TestReadingWindow::cleanup()
{
    fixture.tearDown();
}

void TestReadingWindow::entryAtTheEndOfTheViewMenu()
{
    const QList<QAction *> entries = fixture.menu().ChaKan->actions();
    // The indexes below depend on this total. Adding an entry to the menu means adjusting the
    // count, and the positions too if it goes in above the separator at 8.
    QCOMPARE(entries.size(), 13);
    QVERIFY(entries.at(8)->isSeparator());
    QCOMPARE(entries.at(9), fixture.menu().mRead);
    QCOMPARE(entries.at(9)->text(), QStringLiteral("阅读窗口(&W)\tF11"));
    // Its access key is its own in the menu.
    for (QAction *entry : entries) {
        if (entry != fixture.menu().mRead)
            QVERIFY(!entry->text().contains(QStringLiteral("&W")));
    }

    // F11 on the main window opens it too.
    QVERIFY(!ReadingWindow::instance());
    QTest::keyClick(fixture.form, Qt::Key_F11);
    QVERIFY(ReadingWindow::instance());
    QVERIFY(ReadingWindow::instance()->isVisible());
}

void TestReadingWindow::oneWindowFollowsTheMainWindow()
{
    fixture.showPoem(1);
    ReadingWindow &window = open();
    // Fixes the form of the shown text: title, byline, poem and notes with an empty line between
    // them, and a plain \n where the catalogue stores \r\n. 将进酒 below has no notes, and its text
    // ends with the poem, with no empty line left over.
    QCOMPARE(window.shownText(), QStringLiteral("静夜思\n\n〔唐〕李白\n\n床前明月光\n疑是地上霜\n\n五言绝句"));
    QCOMPARE(window.windowTitle(), QStringLiteral("静夜思 - 阅读窗口"));
    // A screen reader reads the same, in reading order.
    QCOMPARE(window.Page->accessibleDescription(), window.shownText());

    fixture.showPoem(2);
    QCOMPARE(window.shownText(), QStringLiteral("将进酒\n\n〔唐〕李白\n\n君不见"));
    // Triggering the menu entry while the window is open must not make a second one: both
    // references have to name the same object.
    QCOMPARE(&open(), &window);
    QCOMPARE(window.Page->accessibleDescription(), window.shownText());
}

void TestReadingWindow::stepsFromTheReadingWindow()
{
    fixture.showPoem(1);
    ReadingWindow &window = open();
    window.Next->trigger();
    // The step goes through the main window: its list moves along, and the brackets show which row
    // is now the current one.
    QCOMPARE(fixture.listed(), QStringList({QStringLiteral("静夜思"), QStringLiteral("[将进酒]")}));
    QVERIFY(window.shownText().startsWith(QStringLiteral("将进酒")));
    // The last poem has no next one: nothing changes.
    window.Next->trigger();
    QVERIFY(window.shownText().startsWith(QStringLiteral("将进酒")));
    window.Previous->trigger();
    QVERIFY(window.shownText().startsWith(QStringLiteral("静夜思")));
    window.Last->trigger();
    QVERIFY(window.shownText().startsWith(QStringLiteral("将进酒")));
    window.First->trigger();
    QVERIFY(window.shownText().startsWith(QStringLiteral("静夜思")));
    // Each has a key, and no key is another's.
    const QList<QAction *> actions {window.First, window.Previous, window.Next, window.Last, window.Copy, window.ExportPdf,
        window.Vertical, window.Horizontal, window.AsKept, window.Simplified, window.Traditional, window.ZoomIn, window.ZoomOut,
        window.ZoomReset, window.Close, window.Print, window.PrintPreview, window.ToneMarks, window.ColumnRules, window.PaperA4,
        window.PaperA5};
    // Maps each key to the name of the action that holds it, so that a clash reports both the key
    // and its first owner. Qt treats a shortcut held by two enabled actions of a window as
    // ambiguous and triggers neither, so a duplicate would disable both.
    QHash<QKeySequence, QString> taken;
    for (QAction *action : window.actions()) {
        for (const QKeySequence &key : action->shortcuts()) {
            QVERIFY2(!taken.contains(key), qPrintable(key.toString() + u" of "_s + taken.value(key)));
            taken.insert(key, action->objectName());
        }
    }
    // Being among window.actions() matters twice: a shortcut works only for an action added to a
    // widget, and the loop above looks for duplicates only among those actions.
    for (QAction *action : actions) {
        QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->objectName()));
        QVERIFY(window.actions().contains(action));
    }
    // The faces, in their menu, by number: the first nine.
    const QList<QAction *> faces = window.Faces->actions();
    QVERIFY(!faces.isEmpty());
    // Face i gets Alt with the digit i + 1, so index 0 answers to Alt+1 and index 8 to Alt+9.
    // There is no single digit for a tenth, hence the limit; with fewer faces the loop ends at the
    // last one.
    for (qsizetype i = 0; i < std::min<qsizetype>(faces.size(), 9); ++i)
        QCOMPARE(QKeySequence::mnemonic(faces.at(i)->text()), QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + i)));
}

void TestReadingWindow::missingPoem()
{
    ReadingWindow &window = open();
    // The id goes straight to the window, past the main window's list, which offers only poems
    // that exist. The notice then has to be the whole text, with no title or byline left from
    // another poem.
    window.showPoem(999);
    QCOMPARE(window.shownText(), Frmmain::kNoPoemText);
}

void TestReadingWindow::script_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("script");
    QTest::addColumn<QString>("shown");

    // The enum values travel through the table as int, and script() casts them back. In the sample
    // line only 国 and 國 differ between the two scripts, so a row passes or fails on that one
    // character.
    const int asKept = int(ReadingWindow::Script::AsKept);
    const int simplified = int(ReadingWindow::Script::Simplified);
    const int traditional = int(ReadingWindow::Script::Traditional);
    QTest::newRow("simplified kept") << QStringLiteral("国破山河在") << asKept << QStringLiteral("国破山河在");
    QTest::newRow("simplified to traditional") << QStringLiteral("国破山河在") << traditional << QStringLiteral("國破山河在");
    QTest::newRow("traditional to simplified") << QStringLiteral("國破山河在") << simplified << QStringLiteral("国破山河在");
    QTest::newRow("traditional kept") << QStringLiteral("國破山河在") << asKept << QStringLiteral("國破山河在");
}

void TestReadingWindow::script()
{
    QFETCH(QString, stored);
    QFETCH(int, script);
    QFETCH(QString, shown);

    const QString id = fixture.cat->addPoem(fixture.libai, QStringLiteral("春望"), stored);
    ReadingWindow &window = open();
    window.showPoem(id.toLongLong());
    // Set after the poem is shown, so the text on display has to be converted again, not just the
    // next poem loaded.
    window.setScript(ReadingWindow::Script(script));
    QVERIFY(window.shownText().contains(shown));
    // The catalogue keeps its own characters.
    QCOMPARE(fixture.cat->value(QStringLiteral("shici"), id, QStringLiteral("Text")).toString(), stored);
}

void TestReadingWindow::copiesWhatIsShown()
{
    fixture.showPoem(1);
    ReadingWindow &window = open();
    window.Traditional->trigger();
    window.Copy->trigger();
    // The whole text is converted, not the poem alone: 静 becomes 靜 in the title, 床 becomes 牀 in
    // the poem and 绝 becomes 絕 in the notes. The text lands in the fake's clipboard, where the
    // test can read it.
    QCOMPARE((*fixture.fake)->clipboard, QStringLiteral("靜夜思\n\n〔唐〕李白\n\n牀前明月光\n疑是地上霜\n\n五言絕句"));
}

void TestReadingWindow::zoom()
{
    fixture.showPoem(1);
    ReadingWindow &window = open();
    const int start = window.pointSize();
    // Taken by value before the zoom, because the layout is made anew. Comparing the em shows that
    // the poem was really set larger, and not just that the stored size went up.
    const qreal em = window.layout().em();
    window.ZoomIn->trigger();
    QCOMPARE(window.pointSize(), start + 2);
    QVERIFY(window.layout().em() > em);
    window.ZoomOut->trigger();
    window.ZoomOut->trigger();
    QCOMPARE(window.pointSize(), start - 2);

    // Ctrl with the wheel over the page.
    const QPointF at(10, 10);
    // An angle of 120 is one notch of an ordinary wheel and counts as one zoom step of 2 points.
    // The size stands at start - 2 here, so the first notch brings it back to start and the second
    // to start + 2.
    QWheelEvent up(
        at, window.Page->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.Page, &up);
    QCOMPARE(window.pointSize(), start);
    QApplication::sendEvent(window.Page, &up);
    QCOMPARE(window.pointSize(), start + 2);

    window.ZoomReset->trigger();
    QCOMPARE(window.pointSize(), ReadingWindow::kDefaultPointSize);
    // A hundred steps of 2 points would add 200, far more than the range allows. The size has to
    // stop exactly at the maximum, and further steps at the limit must change nothing.
    for (int i = 0; i < 100; ++i)
        window.ZoomIn->trigger();
    QCOMPARE(window.pointSize(), ReadingWindow::kMaximumPointSize);
}

void TestReadingWindow::settingsRemembered()
{
    fixture.showPoem(1);
    {
        // The window is gone once close() returns, so this reference lives in a block of its own
        // and can't be used afterwards. The checks up to the first trigger pin the defaults, which
        // the changes then move away from.
        ReadingWindow &window = open();
        QCOMPARE(window.direction(), PoemLayout::Direction::Vertical);
        QCOMPARE(window.script(), ReadingWindow::Script::AsKept);
        QCOMPARE(window.family(), ReadingWindow::defaultFace());
        window.Horizontal->trigger();
        window.Traditional->trigger();
        window.Faces->actions().constLast()->trigger();
        window.ZoomIn->trigger();
        window.PaperA5->trigger();
        window.resize(500, 420);
        window.close();
        QVERIFY(!ReadingWindow::instance());
    }
    // A second QSettings with the same names reads the file the window wrote. The path check
    // proves that it lies in the temporary folder, so the values below can't come from real
    // settings.
    QSettings stored(QStringLiteral("yinmoxuan"), QStringLiteral("yinmoxuan"));
    QCOMPARE(QFileInfo(stored.fileName()).absolutePath(), QDir(config.path()).filePath(QStringLiteral("yinmoxuan")));
    QCOMPARE(stored.value(QStringLiteral("ReadingWindow/Direction")).toString(), QStringLiteral("horizontal"));

    ReadingWindow &window = open();
    QCOMPARE(window.direction(), PoemLayout::Direction::Horizontal);
    QCOMPARE(window.script(), ReadingWindow::Script::Traditional);
    QCOMPARE(window.family(), ReadingWindow::faces().constLast());
    QCOMPARE(window.pointSize(), ReadingWindow::kDefaultPointSize + 2);
    QCOMPARE(window.paper(), QPageSize::A5);
    QCOMPARE(window.size(), QSize(500, 420));
    QVERIFY(window.Horizontal->isChecked());
    QVERIFY(window.shownText().startsWith(QStringLiteral("靜夜思")));
}

void TestReadingWindow::pdfInReadingOrder_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("a5");
    QTest::newRow("vertical A4") << true << false;
    QTest::newRow("vertical A5") << true << true;
    QTest::newRow("horizontal A4") << false << false;
}

void TestReadingWindow::pdfInReadingOrder()
{
    QFETCH(bool, vertical);
    QFETCH(bool, a5);

    // A poem long enough for several columns, with marks of every kind.
    QString text;
    // Twelve lines are enough to run past one page even on A4. They bring in brackets, commas,
    // full stops and an ellipsis, which vertical setting may draw with other glyphs, and the notes
    // add title marks and digits.
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("「床前明月光，疑是地上霜。」举头望明月……低头思故乡！\n");
    const QString id = fixture.cat->addPoem(fixture.libai, QStringLiteral("静夜思"), text, QStringLiteral("《唐诗》第12首"));
    ReadingWindow &window = open();
    window.showPoem(id.toLongLong());
    window.setDirection(vertical ? PoemLayout::Direction::Vertical : PoemLayout::Direction::Horizontal);
    window.setPaper(a5 ? QPageSize::A5 : QPageSize::A4);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("poem.pdf"));
    (*fixture.fake)->saveAnswers << pdf;
    window.ExportPdf->trigger();
    QVERIFY(QFile::exists(pdf));
    QVERIFY((*fixture.fake)->messages.isEmpty());

    const QList<PdfWord> words = pdfWords(pdf);
    QString read;
    int pages = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const PdfWord &word = words.at(i);
        read += word.text;
        pages = std::max(pages, word.page + 1);
        // Positions start afresh on a new page, so its first word isn't compared with the last
        // word of the page before.
        if (i == 0 || words.at(i - 1).page != word.page)
            continue;
        // Each word stands below the one before in its column (right of it on
        // its line), or starts a new column to the left (a new line below).
        // A word of horizontal setting may hold several characters.
        const QPointF centre = word.box.center();
        const QPointF last = words.at(i - 1).box.center();
        // The size across the line, since a word may hold several characters and be long in the
        // direction of reading. Half of it is the tolerance for standing in the same column or
        // line.
        const qreal em = vertical ? word.box.width() : word.box.height();
        // In vertical setting with an em of 20 and the last centre at (300, 100), a word at (300,
        // 120) follows in the column and one at (260, 40) starts a column to the left. One at
        // (300, 80) has gone back up, and one at (340, 100) has gone back to the right: both fail.
        const bool ordered = vertical
            ? (qAbs(centre.x() - last.x()) < em / 2 && centre.y() > last.y()) || centre.x() < last.x() - em / 2
            : (qAbs(centre.y() - last.y()) < em / 2 && centre.x() > last.x()) || centre.y() > last.y() + em / 2;
        QVERIFY2(ordered, qPrintable(QStringLiteral("%1 after %2").arg(word.text, read.right(10))));
    }
    // Makes sure the poem did cross a page break; on a single page the text comparison below would
    // say nothing about order from page to page.
    QVERIFY(pages > 1);
    QCOMPARE(read.normalized(QString::NormalizationForm_KC), asInPdf(window));
}

void TestReadingWindow::print()
{
    fixture.showPoem(1);
    ReadingWindow &window = open();
    window.setDirection(PoemLayout::Direction::Horizontal);
    // Cancelled: nothing printed.
    window.Print->trigger();
    // With no printTo set, the fake acts as a user who cancels the print dialog: the request is
    // counted and no file comes of it.
    QCOMPARE((*fixture.fake)->printRequests, 1);

    QTemporaryDir out;
    (*fixture.fake)->printTo = out.filePath(QStringLiteral("printed.pdf"));
    window.Print->trigger();
    QCOMPARE(pdfText((*fixture.fake)->printTo), asInPdf(window));

    // Print and preview write to the same path. The printed file has to go first, or the preview
    // check could pass on what the print left behind.
    QFile::remove((*fixture.fake)->printTo);
    window.PrintPreview->trigger();
    QCOMPARE((*fixture.fake)->previewRequests, 1);
    QCOMPARE(pdfText((*fixture.fake)->printTo), asInPdf(window));
}

void TestReadingWindow::pdfUnwritable()
{
    fixture.showPoem(1);
    ReadingWindow &window = open();
    (*fixture.fake)->saveAnswers << QStringLiteral("/nonexistent-folder/poem.pdf");
    window.ExportPdf->trigger();
    // Exactly one message: a failed export must be reported, and reported once. The folder in the
    // path doesn't exist, so the file can't be created.
    QCOMPARE((*fixture.fake)->messages.size(), 1);
    QCOMPARE((*fixture.fake)->messages.at(0).icon, Platform::Icon::Critical);
    QCOMPARE((*fixture.fake)->messages.at(0).title, QStringLiteral("提示"));
}

void TestReadingWindow::scrollsAlongTheLines()
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("床前明月光，疑是地上霜。\n");
    // Each of the 60 lines takes at least a column of its own in the default vertical setting, far
    // more than 800 pixels can show.
    const QString id = fixture.cat->addPoem(fixture.libai, QStringLiteral("长诗"), text);
    ReadingWindow &window = open();
    window.resize(800, 600);
    window.showPoem(id.toLongLong());
    auto *scroll = window.findChild<QScrollArea *>();
    QVERIFY(scroll);
    // Wider than the window: it scrolls across, and starts at the right,
    // where the poem begins.
    QScrollBar *across = scroll->horizontalScrollBar();
    // The scroll range is settled while events are handled, so the check is repeated until it
    // holds. The same goes for the vertical bar after the change of direction below.
    QTRY_VERIFY(across->maximum() > 0);
    QCOMPARE(across->value(), across->maximum());
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    // The wheel moves on along the columns, to the left.
    const QPointF at(10, 10);
    QWheelEvent down(
        at, window.Page->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.Page, &down);
    QVERIFY(across->value() < across->maximum());

    // Horizontal setting scrolls down instead.
    window.Horizontal->trigger();
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    QCOMPARE(across->maximum(), 0);
}

void TestReadingWindow::characterNotInTheFace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inFace");
    QTest::newRow("in the face") << QStringLiteral("山") << true;
    QTest::newRow("outside the BMP, not in the face") << QStringLiteral("𠀋") << false;
}

void TestReadingWindow::characterNotInTheFace()
{
    QFETCH(QString, text);
    QFETCH(bool, inFace);

    // The Kai face lacks the characters beyond the BMP that the Noto faces have.
    const QString kai = QStringLiteral("AR PL UKai CN");
    if (!ReadingWindow::faces().contains(kai))
        QSKIP("AR PL UKai (fonts-arphic-ukai) is not installed");
    // Checks the premise of the row before anything is painted: the installed face has the
    // character, or lacks it, as the table says. The text is turned into UCS-4 because 𠀋 takes two
    // QChars, and the first of them alone is no character.
    QCOMPARE(QRawFont::fromFont(QFont(kai)).supportsCharacter(text.toUcs4().constFirst()), inFace);

    const QString id = fixture.cat->addPoem(fixture.libai, QString(), text);
    ReadingWindow &window = open();
    window.setFamily(kai);
    window.showPoem(id.toLongLong());
    // The page as the window paints it, and as the face alone paints it:
    // the empty box of a character it lacks.
    const auto painted = [&window](const QFont &font) {
        // Both images use the window's one layout, so every cell stands in the same place and a
        // difference can come only from the glyphs the two fonts supply.
        QImage image(window.layout().size().toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PoemPainter::paint(painter, window.layout(), font, QPointF(), Qt::black);
        return image;
    };
    QFont alone = window.poemFont();
    // Stops Qt from borrowing missing glyphs from other fonts. For 山 this changes nothing and the
    // images are equal; for 𠀋 this font draws a placeholder while the window's font finds a real
    // glyph, so they differ.
    alone.setStyleStrategy(QFont::NoFontMerging);
    // Another face draws what this one lacks.
    QCOMPARE(painted(window.poemFont()) == painted(alone), inFace);
}

void TestReadingWindow::marksTheSearchHits_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("script");
    // The text of the marked cells, one string for each cell and in the order of the layout.
    QTest::addColumn<QStringList>("marked");

    const int title = int(SearchMode::Title);
    const int text = int(SearchMode::Text);
    const int author = int(SearchMode::Author);
    const int notes = int(SearchMode::Notes);
    const int asKept = int(ReadingWindow::Script::AsKept);
    const int traditional = int(ReadingWindow::Script::Traditional);
    // 静夜思 / 〔唐〕李白 / 床前明月光 疑是地上霜 / 五言绝句
    QTest::newRow("title") << title << QStringLiteral("静夜") << asKept << QStringList {u"静"_s, u"夜"_s};
    QTest::newRow("text") << text << QStringLiteral("明月") << asKept << QStringList {u"明"_s, u"月"_s};
    QTest::newRow("text, not in the title") << text << QStringLiteral("静") << asKept << QStringList {};
    // 光 ends the first line and 疑 starts the second. They are neighbours on the page but not
    // within a line, so nothing is marked.
    QTest::newRow("text, not across lines") << text << QStringLiteral("光疑") << asKept << QStringList {};
    // The underscore stands for any one character, here the 明 in 前明月. The hit spans three cells,
    // but only those that match a typed character are marked, so 明 stays plain.
    QTest::newRow("text, wildcard") << text << QStringLiteral("前_月") << asKept << QStringList {u"前"_s, u"月"_s};
    QTest::newRow("author in the byline") << author << QStringLiteral("白") << asKept << QStringList {u"白"_s};
    QTest::newRow("notes") << notes << QStringLiteral("绝句") << asKept << QStringList {u"绝"_s, u"句"_s};
    // Shown converted, marked in the shown characters.
    QTest::newRow("title, traditional") << title << QStringLiteral("静夜") << traditional << QStringList {u"靜"_s, u"夜"_s};
    QTest::newRow("notes, traditional") << notes << QStringLiteral("绝句") << traditional << QStringList {u"絕"_s, u"句"_s};
}

void TestReadingWindow::marksTheSearchHits()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(int, script);
    QFETCH(QStringList, marked);

    fixture.showPoem(1);
    ReadingWindow &window = open();
    window.setScript(ReadingWindow::Script(script));
    // Kept from before the search, to show further down that marking changes neither the shown
    // text nor what is copied.
    const QString shown = window.shownText();
    fixture.form->Combo1->setCurrentIndex(mode);
    fixture.form->Text1->setText(text);
    fixture.form->SearchPoems();
    // Marked at once, and again for each poem shown while the list holds the hits.
    const auto markedCells = [&] {
        QStringList cells;
        // markedCells() of the window gives indexes into the cells of the current layout. They are
        // looked up afresh at each call, since a change of direction lays the poem out again.
        for (const qsizetype cell : window.markedCells())
            cells << window.layout().cells().at(cell).text;
        return cells;
    };
    QCOMPARE(markedCells(), marked);
    fixture.form->GetText(fixture.jingyesi);
    QCOMPARE(markedCells(), marked);
    window.setDirection(PoemLayout::Direction::Horizontal);
    QCOMPARE(markedCells(), marked);
    // Painted behind the marked cells, and behind no other; horizontal
    // setting starts at the page's top left.
    const QImage page = window.Page->grab().toImage();
    const QList<PoemLayout::Cell> &cells = window.layout().cells();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // One pixel in from the cell's corner, where the glyph leaves the background bare. The
        // colour there is the mark's for a marked cell and something else for any other.
        const QPoint corner = cells.at(i).box.topLeft().toPoint() + QPoint(1, 1);
        QCOMPARE(page.pixelColor(corner) == SearchHits::kMark, window.markedCells().contains(i));
    }

    // What is copied is the poem as shown, unmarked.
    QCOMPARE(window.shownText(), shown);
    window.Copy->trigger();
    QCOMPARE((*fixture.fake)->clipboard, shown);

    // Gone once the list holds an author's poems.
    fixture.clickNode(QStringLiteral("Au") + fixture.libai);
    QCOMPARE(markedCells(), QStringList());
    fixture.showPoem(1);
    QCOMPARE(markedCells(), QStringList());
}

void TestReadingWindow::toneMarks_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("script");
    QTest::addColumn<int>("poem"); // in the list, from 1
    QTest::addColumn<QString>("poemMarks"); // of the poem's own cells, in reading order

    // The stored tones without the two dots of the line break, as \r and \n have no cell on the
    // page.
    QTest::newRow("on, vertical") << true << true << int(ReadingWindow::Script::AsKept) << 1 << u"PPPZPPZZZP"_s;
    QTest::newRow("on, horizontal") << true << false << int(ReadingWindow::Script::AsKept) << 1 << u"PPPZPPZZZP"_s;
    QTest::newRow("on, traditional: the same length")
        << true << true << int(ReadingWindow::Script::Traditional) << 1 << u"PPPZPPZZZP"_s;
    QTest::newRow("off") << false << true << int(ReadingWindow::Script::AsKept) << 1 << QString();
    // The second poem in the list is 将进酒, which giveTones() leaves alone: switching the marks on
    // must then show none.
    QTest::newRow("on, a poem without tones") << true << true << int(ReadingWindow::Script::AsKept) << 2 << QString();
}

void TestReadingWindow::toneMarks()
{
    QFETCH(bool, on);
    QFETCH(bool, vertical);
    QFETCH(int, script);
    QFETCH(int, poem);
    QFETCH(QString, poemMarks);

    giveTones();
    fixture.showPoem(poem);
    ReadingWindow &window = open();
    QVERIFY(!window.toneMarks());
    QCOMPARE(window.ToneMarks->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    window.setDirection(vertical ? PoemLayout::Direction::Vertical : PoemLayout::Direction::Horizontal);
    window.setScript(ReadingWindow::Script(script));
    if (on)
        window.ToneMarks->trigger();
    QCOMPARE(window.toneMarks(), on);
    QCOMPARE(window.ToneMarks->isChecked(), on);

    const QList<PoemLayout::Cell> &cells = window.layout().cells();
    const QString marks = marksOf(window);
    // The marks are either absent altogether or one for each cell, title and notes included. The
    // loop below depends on it, using the same index for both lists.
    QVERIFY(marks.isEmpty() || marks.size() == cells.size());
    // Only the poem's own cells carry marks; title, byline and notes none.
    QString ofPoem;
    for (qsizetype i = 0; i < marks.size(); ++i) {
        if (cells.at(i).part == PoemLayout::Part::Poem)
            ofPoem += marks.at(i);
        else
            QCOMPARE(marks.at(i), u'-');
    }
    // A poem without tones may give an empty list or a list of nothing but "none". Both count as
    // unmarked, so a row of dashes is turned into the empty string the table expects.
    if (!marks.contains(u'P') && !marks.contains(u'Z'))
        ofPoem.clear();
    QCOMPARE(ofPoem, poemMarks);
}

void TestReadingWindow::toneMarksArePainted_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("vertical: to the right") << true;
    QTest::newRow("horizontal: below") << false;
}

void TestReadingWindow::toneMarksArePainted()
{
    QFETCH(bool, vertical);
    giveTones();
    fixture.showPoem(1);
    ReadingWindow &window = open();
    window.setDirection(vertical ? PoemLayout::Direction::Vertical : PoemLayout::Direction::Horizontal);
    window.resize(900, 700);
    const auto page = [&] { return window.Page->grab().toImage(); };
    // Taken before the marks are switched on, as the reference: it shows that the spots examined
    // below are bare paper without them.
    const QImage without = page();
    window.ToneMarks->trigger();
    const QImage with = page();
    QCOMPARE(with.size(), without.size());

    // Vertical setting is painted against the right edge of the page, so the cells are shifted by
    // the spare width: a page of 880 and a layout of 300 give 580. A layout wider than the page
    // gets no shift. Horizontal setting starts at the left.
    const QPointF origin
        = vertical ? QPointF(std::max<qreal>(0, window.Page->width() - window.layout().size().width()), 0) : QPointF();
    const PoemPainter::Extras extras = window.extras();
    const QList<PoemLayout::Cell> &cells = window.layout().cells();
    int level = 0, oblique = 0;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QRectF box = PoemPainter::toneMarkBox(window.layout(), cells.at(i)).translated(origin);
        // Beside the character: right of its cell, or below it.
        QVERIFY(vertical ? box.left() >= cells.at(i).box.translated(origin).right()
                         : box.top() >= cells.at(i).box.translated(origin).bottom());
        const QPoint centre = box.center().toPoint();
        // The darkest pixel across the mark's left third, through its centre.
        int rimGray = 255;
        for (int x = qFloor(box.left()); x <= qCeil(box.left() + box.width() / 3); ++x)
            rimGray = std::min(rimGray, qGray(with.pixel(x, centre.y())));
        const bool inkAtCentre = qGray(with.pixel(centre)) < 128;
        const bool inkOnRim = rimGray < 140;
        QCOMPARE(qGray(without.pixel(centre)) < 128, false);
        switch (extras.tones.at(i)) {
        case PoemPainter::ToneMark::Level:
            // An open circle: ink round, paper inside.
            QVERIFY(inkOnRim);
            QVERIFY(!inkAtCentre);
            ++level;
            break;
        case PoemPainter::ToneMark::Oblique:
            QVERIFY(inkAtCentre);
            ++oblique;
            break;
        case PoemPainter::ToneMark::None:
            QVERIFY(!inkAtCentre);
            break;
        }
    }
    // Counted against the stored tones, 6 level and 4 oblique. The dots are neither, and a mark
    // lost in the layout would show up here even if the others were painted well.
    QCOMPARE(level, int(kJingyesiTones.count(u'P')));
    QCOMPARE(oblique, int(kJingyesiTones.count(u'Z')));
}

void TestReadingWindow::columnRulesInVerticalSettingOnly()
{
    fixture.showPoem(1);
    ReadingWindow &window = open();
    QVERIFY(!window.columnRules());
    QCOMPARE(window.ColumnRules->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    const QImage without = window.Page->grab().toImage();
    window.ColumnRules->trigger();
    QVERIFY(window.columnRules());
    QVERIFY(window.extras().columnRules);
    const QImage with = window.Page->grab().toImage();

    // One rule between each two columns, halfway, painted down the page.
    const QList<qreal> rules = PoemPainter::columnRules(window.layout());
    // Rules stand between columns, not at the outer edges: five columns would have four.
    QCOMPARE(rules.size(), window.layout().lineCount() - 1);
    const qreal origin = std::max<qreal>(0, window.Page->width() - window.layout().size().width());
    for (const qreal x : rules) {
        for (const PoemLayout::Cell &cell : window.layout().cells())
            QVERIFY(x <= cell.box.left() || x >= cell.box.right());
        const int y = window.Page->height() / 2;
        int darkest = 255;
        // The rule's position is rarely a whole number, so its ink may be spread over two pixels.
        // The darkest of those around it has to be at least 40 gray levels below the bare page.
        for (int px = qFloor(x + origin) - 1; px <= qCeil(x + origin) + 1; ++px)
            darkest = std::min(darkest, qGray(with.pixel(px, y)));
        QVERIFY(darkest < qGray(without.pixel(qRound(x + origin), y)) - 40);
    }

    // Horizontal setting has none, and the entry is disabled there; the
    // choice stays for vertical setting.
    window.Horizontal->trigger();
    // Two values are kept apart here: columnRules() is the user's choice and survives the change
    // of direction, while extras().columnRules is what gets painted and holds only in vertical
    // setting.
    QVERIFY(!window.ColumnRules->isEnabled());
    QVERIFY(window.columnRules());
    QVERIFY(!window.extras().columnRules);
    QVERIFY(PoemPainter::columnRules(window.layout()).isEmpty());
    window.Vertical->trigger();
    QVERIFY(window.ColumnRules->isEnabled());
    QVERIFY(window.extras().columnRules);

    // Remembered, as the other settings are.
    window.ToneMarks->trigger();
    // Closing ends this window, and the window opened below has to take its choices from the
    // stored settings. The old reference must not be used from here on.
    window.close();
    QVERIFY(!ReadingWindow::instance());
    QSettings stored(QStringLiteral("yinmoxuan"), QStringLiteral("yinmoxuan"));
    QCOMPARE(stored.value(QStringLiteral("ReadingWindow/ColumnRules")).toBool(), true);
    QCOMPARE(stored.value(QStringLiteral("ReadingWindow/ToneMarks")).toBool(), true);
    ReadingWindow &again = open();
    QVERIFY(again.columnRules());
    QVERIFY(again.ColumnRules->isChecked());
    QVERIFY(again.toneMarks());
    QVERIFY(again.ToneMarks->isChecked());
}

void TestReadingWindow::marksAndRulesInThePdf()
{
    giveTones();
    fixture.showPoem(1);
    ReadingWindow &window = open();
    QTemporaryDir out;
    const QString plain = out.filePath(QStringLiteral("plain.pdf"));
    const QString marked = out.filePath(QStringLiteral("marked.pdf"));
    // Written directly, without the export action and its file dialog, so the two files differ
    // only in the marks and rules switched on in between.
    QVERIFY(window.writePdf(plain));
    window.ToneMarks->trigger();
    window.ColumnRules->trigger();
    QVERIFY(window.writePdf(marked));

    // The marks and rules are drawn, not text: the PDF reads as before.
    QCOMPARE(pdfText(marked), asInPdf(window));
    QCOMPARE(pdfText(marked), pdfText(plain));
    // ... and they are there: the first page looks different.
    const auto firstPage = [&](const QString &pdf) {
        QProcess render;
        // Renders page 1 alone at a coarse 50 dpi. The PDF's own path serves as the prefix of the
        // output, to which pdftoppm adds the page number, so plain.pdf gives plain.pdf-1.png. If
        // rendering fails, the image is null and the check below catches it.
        render.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                QStringLiteral("1"), QStringLiteral("-png"), pdf, pdf});
        render.waitForFinished(30000);
        return QImage(pdf + QStringLiteral("-1.png"));
    };
    const QImage before = firstPage(plain);
    const QImage after = firstPage(marked);
    QVERIFY(!before.isNull());
    QCOMPARE(after.size(), before.size());
    QVERIFY(after != before);
}

void TestReadingWindow::crispAtTwiceThePixels()
{
    fixture.showPoem(1);
    ReadingWindow &window = open();
    const QFont font = window.poemFont();
    const QSize logical(600, 500);
    // The same page painted on 1 and on 2 device pixels to the logical one.
    const auto render = [&](qreal ratio) {
        // The image holds ratio times as many pixels each way, and setting the ratio on it lets
        // the painter go on in logical units. Layout and painting calls are therefore the same for
        // 1 and 2, and only the pixel pitch differs.
        QImage image(logical * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The image is handed to the layout as well, so that the text is measured for the device
        // it is painted on. The empty last string means a poem without notes.
        const PoemLayout layout = PoemLayout::lay({u"静夜思"_s, u"〔唐〕李白"_s, u"床前明月光\n疑是地上霜"_s, QString()}, font,
            QSizeF(logical), PoemLayout::Direction::Vertical, &image);
        PoemPainter::paint(painter, layout, font, QPointF(0, 0), Qt::black);
        painter.end();
        return image;
    };
    const QImage once = render(1);
    const QImage twice = render(2);
    QCOMPARE(twice.size(), logical * 2);
    // The fast transformation copies the nearest pixel and blends nothing. Smooth scaling would
    // create in-between values and with them false edges at odd pixels.
    const QImage upscaled = once.scaled(logical * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);

    // An upscale repeats each pixel in the next one: at odd device pixels it
    // never differs from its even neighbour. A page painted at the finer
    // pitch has edges there too.
    const auto oddEdges = [](const QImage &image) {
        int edges = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Compares pixel 1 with 0, 3 with 2 and so on. In the upscale, both pixels of such a
            // pair come from the same source pixel, so their difference is 0; a step of more than
            // 40 gray levels counts as an edge.
            for (int x = 1; x < image.width(); x += 2) {
                if (qAbs(qGray(image.pixel(x, y)) - qGray(image.pixel(x - 1, y))) > 40)
                    ++edges;
            }
        }
        return edges;
    };
    int ink = 0;
    for (int y = 0; y < twice.height(); ++y) {
        for (int x = 0; x < twice.width(); ++x)
            ink += qGray(twice.pixel(x, y)) < 128;
    }
    QVERIFY(ink > 0);
    QCOMPARE(oddEdges(upscaled), 0);
    // The number of edges wanted grows with the amount of ink: with 4000 dark pixels there must be
    // more than 200. The message gives both numbers, as fonts differ between machines.
    QVERIFY2(oddEdges(twice) > ink / 20, qPrintable(QStringLiteral("%1 edges, %2 ink").arg(oddEdges(twice)).arg(ink)));
    QVERIFY(twice.convertToFormat(QImage::Format_RGB32) != upscaled.convertToFormat(QImage::Format_RGB32));
}

QTEST_MAIN(TestReadingWindow)
#include "tst_readingwindow.moc"
