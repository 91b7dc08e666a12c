#include "find/foundpoemsmodel.h"
#include "findfixture.h"
#include "main/itemdatarole.h"
#include "main/poemlistview.h"
#include "platform/fonts.h"
#include "reading/readingwindow.h"
#include "store/cataloguestore.h"
#include "support/badinputs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStringListModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTreeWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

// The advanced search window on the offscreen platform with the fake one:
// opened from the view menu, its filter typed and picked, its results, a
// result shown in the main window and the reading window with its hits
// marked, its keys and its remembered filter.
class TestAdvancedSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void entryInTheViewMenu();
    void filters_data();
    void filters();
    void tuneOnlyForCi();
    void authorsOffered();
    void enterShowsThePoemAsAClickWould();
    void doubleClickShowsThePoem();
    void hitsMarked_data();
    void hitsMarked();
    void goneEraAndAuthorGiveNoRows();
    void badInputNeverRaises_data();
    void badInputNeverRaises();
    void keyboard();
    void filterAndPlaceRemembered();
    void rowsReadAsShown();

private:
    FakePlatform &fake() { return **m_f.fake; }
    AdvancedSearchWindow &typed(const QString &text, FilterField field = FilterField::All);
    // The rows of the results, each "title|author|era|first line".
    static QStringList rows(const AdvancedSearchWindow &window);
    // The marked runs of a box, each as "start+length:text".
    static QStringList marks(const QPlainTextEdit *box);
    // The marked cells of the reading window, each as "part:text".
    static QStringList markedCells(const ReadingWindow &window);
    // The titles of the main window's list, the current one in brackets.
    QStringList listed() const;

    QTemporaryDir m_config;
    FindFixture m_f;
};

void TestAdvancedSearch::initTestCase()
{
    // Never the real user's settings.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    Fonts::install();
}

void TestAdvancedSearch::init()
{
    QSettings stored(u"yinmoxuan"_s, u"yinmoxuan"_s);
    stored.clear();
    stored.sync();
    m_f.setUp();
}

void TestAdvancedSearch::cleanup()
{
    m_f.tearDown();
}

AdvancedSearchWindow &TestAdvancedSearch::typed(const QString &text, FilterField field)
{
    AdvancedSearchWindow &window = m_f.open();
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("the window did not become active");
    window.Field->setCurrentIndex(window.Field->findData(int(field)));
    window.Text->clear();
    window.Text->setFocus();
    FindFixture::typeInto(window.Text, text);
    if (!FindFixture::settled(window))
        qWarning("the results did not follow the typing");
    return window;
}

QStringList TestAdvancedSearch::rows(const AdvancedSearchWindow &window)
{
    QStringList found;
    const QAbstractItemModel *model = window.Results->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        found << cells.join(u'|');
    }
    return found;
}

QStringList TestAdvancedSearch::marks(const QPlainTextEdit *box)
{
    QStringList found;
    for (const QTextEdit::ExtraSelection &mark : box->extraSelections()) {
        const QTextCursor &cursor = mark.cursor;
        found << u"%1+%2:%3"_s.arg(cursor.selectionStart())
                     .arg(cursor.selectionEnd() - cursor.selectionStart())
                     .arg(cursor.selectedText());
    }
    return found;
}

QStringList TestAdvancedSearch::markedCells(const ReadingWindow &window)
{
    static const QStringList parts {u"title"_s, u"byline"_s, u"poem"_s, u"notes"_s};
    QStringList found;
    for (const qsizetype cell : window.markedCells()) {
        const PoemLayout::Cell &marked = window.layout().cells().at(cell);
        found << parts.at(int(marked.part)) + u':' + marked.text;
    }
    return found;
}

QStringList TestAdvancedSearch::listed() const
{
    QStringList titles;
    const PoemListView *list = m_f.form->ListView1;
    for (int row = 0; row < list->listCount(); ++row) {
        const QString title = list->model()->index(row, 0).data().toString();
        titles << (row + 1 == list->selectedIndex() ? u'[' + title + u']' : title);
    }
    return titles;
}

void TestAdvancedSearch::entryInTheViewMenu()
{
    FrmMenu &menu = m_f.menu();
    const QList<QAction *> entries = menu.ChaKan->actions();
    // Behind the line of the entries beyond the design, after them.
    QCOMPARE(entries.last(), menu.mFind);
    QVERIFY(entries.indexOf(menu.mFind) > entries.indexOf(menu.LineRead));
    QCOMPARE(menu.mFind->text(), u"高级搜索(&Q)\tCtrl+Shift+F"_s);
    for (QAction *entry : entries) {
        if (entry != menu.mFind)
            QVERIFY(!entry->text().contains(u"&Q"_s));
    }

    // The key on the main window opens it; a second time, the same one.
    QVERIFY(!AdvancedSearchWindow::instance());
    QTest::keyClick(m_f.form, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    AdvancedSearchWindow *window = AdvancedSearchWindow::instance();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(&m_f.open(), window);
    // An ordinary window of the desktop, framed and resizable.
    QVERIFY(window->isWindow());
    QVERIFY(!(window->windowFlags() & Qt::FramelessWindowHint));
    QVERIFY(window->minimumSize() != window->maximumSize());
    QCOMPARE(window->windowTitle(), u"高级搜索"_s);
    // Every poem at first, nothing filtered yet.
    QCOMPARE(window->Count->text(), u"共 4 首"_s);
}

void TestAdvancedSearch::filters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("era"); // by name; empty: any
    QTest::addColumn<QString>("author");
    QTest::addColumn<QStringList>("found");

    const int all = int(FilterField::All);
    const QString jingyesi = u"静夜思|李白|唐|床前明月光"_s;
    const QString yuexia = u"月下独酌|李白|唐|花间一壶酒"_s;
    const QString chunwang = u"春望|杜甫|唐|国破山河在"_s;
    const QString shuidiao = u"水调歌头|苏轼|宋|明月几时有"_s;
    QTest::newRow("everywhere") << u"明月"_s << all << QString() << QString() << QStringList {jingyesi, yuexia, shuidiao};
    QTest::newRow("title") << u"月"_s << int(FilterField::Title) << QString() << QString() << QStringList {yuexia};
    QTest::newRow("text") << u"国破"_s << int(FilterField::Text) << QString() << QString() << QStringList {chunwang};
    QTest::newRow("author") << u"苏"_s << int(FilterField::Author) << QString() << QString() << QStringList {shuidiao};
    QTest::newRow("notes") << u"律诗"_s << int(FilterField::Notes) << QString() << QString() << QStringList {chunwang};
    QTest::newRow("in the notes only") << u"月亮"_s << int(FilterField::Text) << QString() << QString() << QStringList();
    QTest::newRow("era") << QString() << all << u"宋"_s << QString() << QStringList {shuidiao};
    QTest::newRow("era and text") << u"明月"_s << all << u"唐"_s << QString() << QStringList {jingyesi, yuexia};
    QTest::newRow("author's name") << QString() << all << QString() << u"杜甫"_s << QStringList {chunwang};
    QTest::newRow("author and text") << u"明月"_s << all << QString() << u"李白"_s << QStringList {jingyesi, yuexia};
    QTest::newRow("no such author") << QString() << all << QString() << u"无名氏"_s << QStringList();
    QTest::newRow("wildcard") << u"举_邀"_s << int(FilterField::Text) << QString() << QString() << QStringList {yuexia};
}

void TestAdvancedSearch::filters()
{
    QFETCH(QString, text);
    QFETCH(int, field);
    QFETCH(QString, era);
    QFETCH(QString, author);
    QFETCH(QStringList, found);

    AdvancedSearchWindow &window = m_f.open();
    if (!era.isEmpty()) {
        QVERIFY(window.Era->findText(era) > 0);
        window.Era->setCurrentIndex(window.Era->findText(era));
    }
    window.Author->setText(author);
    typed(text, FilterField(field));
    QCOMPARE(rows(window), found);
    QCOMPARE(window.Count->text(), u"共 %1 首"_s.arg(found.size()));
}

void TestAdvancedSearch::tuneOnlyForCi()
{
    AdvancedSearchWindow &window = m_f.open();
    QCOMPARE(window.Form->count(), 9);
    QCOMPARE(window.Form->itemText(0), u"任意"_s);
    QVERIFY(!window.Tune->isEnabled());
    for (int i = 1; i < window.Form->count(); ++i) {
        window.Form->setCurrentIndex(i);
        const bool ci = window.Form->currentText() == u"词"_s;
        QCOMPARE(window.Tune->isEnabled(), ci);
        QCOMPARE(window.filter().form, PoemForm(window.Form->currentData().toInt()));
    }
    // The tune goes into the filter only for a 词.
    window.Form->setCurrentIndex(window.Form->findText(u"词"_s));
    QCOMPARE(window.Tune->itemText(0), u"任意"_s);
    // Then the catalogue's tunes, the most used first.
    QStringList offered;
    for (int i = 1; i < window.Tune->count(); ++i)
        offered << window.Tune->itemText(i);
    QCOMPARE(offered, CatalogueStore::tunes());
    QCOMPARE(window.filter().tune, QString());
    window.Tune->addItem(u"水调歌头"_s);
    window.Tune->setCurrentIndex(window.Tune->count() - 1);
    QCOMPARE(window.filter().tune, u"水调歌头"_s);
    window.Form->setCurrentIndex(window.Form->findText(u"曲"_s));
    QCOMPARE(window.filter().tune, QString());
}

void TestAdvancedSearch::authorsOffered()
{
    AdvancedSearchWindow &window = m_f.open();
    window.Author->setFocus();
    FindFixture::typeInto(window.Author, u"李"_s);
    const auto *names = qobject_cast<QStringListModel *>(window.Author->completer()->model());
    QVERIFY(names);
    QCOMPARE(names->stringList(), QStringList {u"李白"_s});
    QTest::keyClick(window.Author, Qt::Key_Backspace);
    QCOMPARE(names->stringList(), QStringList());
    FindFixture::typeInto(window.Author, u"苏"_s);
    QCOMPARE(names->stringList(), QStringList {u"苏轼"_s});
}

void TestAdvancedSearch::enterShowsThePoemAsAClickWould()
{
    m_f.form->TreeV_NodeClick(m_f.form->nodeByKey(u"Au"_s + m_f.dufu));
    ReadingWindow &reading = ReadingWindow::open(*m_f.form);
    AdvancedSearchWindow &window = typed(u"明月"_s);
    // Down moves into the results, and on to the second.
    QTest::keyClick(window.Text, Qt::Key_Down);
    QCOMPARE(window.focusWidget(), window.Results);
    QCOMPARE(window.Results->currentIndex().row(), 0);
    QTest::keyClick(window.Results, Qt::Key_Down);
    QTest::keyClick(window.Results, Qt::Key_Return);

    // The era and author chosen in the tree, the author's poems listed with
    // the poem selected, the poem shown: as clicks on them would leave it.
    QCOMPARE(m_f.form->selectedNodeKey(), u"Au"_s + m_f.libai);
    QVERIFY(m_f.form->TreeV->currentItem()->parent()->isExpanded());
    QCOMPARE(m_f.form->CurrentAuthorId(), m_f.libai);
    QCOMPARE(listed(), QStringList({u"静夜思"_s, u"[月下独酌]"_s}));
    QCOMPARE(m_f.form->CurrentPoemId(), m_f.yuexia);
    QCOMPARE(m_f.form->viewShows(), PoemViewShows::Poem);
    QCOMPARE(m_f.form->Text3->toPlainText(), u"花间一壶酒\n独酌无相亲\n举杯邀明月\n对影成三人"_s);
    QCOMPARE(m_f.form->Text2->toPlainText(), u"李白，字太白，好咏明月"_s);
    // The reading window follows.
    QVERIFY(reading.shownText().startsWith(u"月下独酌\n"_s));

    // The list then steps as the author's list does.
    m_f.form->ShowPreviousPoem();
    QCOMPARE(m_f.form->CurrentPoemId(), m_f.jingyesi);
    QVERIFY(reading.shownText().startsWith(u"静夜思\n"_s));
}

void TestAdvancedSearch::doubleClickShowsThePoem()
{
    AdvancedSearchWindow &window = typed(u"明月"_s);
    QCOMPARE(window.foundCount(), 3);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.Results->visualRect(window.Results->model()->index(2, 0)).isValid());
    const QRect third = window.Results->visualRect(window.Results->model()->index(2, 0));
    // A double click as the hand makes it: a click, then the second press.
    QTest::mouseClick(window.Results->viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseDClick(window.Results->viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(m_f.form->selectedNodeKey(), u"Au"_s + m_f.sushi);
    QCOMPARE(listed(), QStringList {u"[水调歌头]"_s});
    QCOMPARE(m_f.form->Text3->toPlainText(), u"明月几时有\n把酒问青天"_s);
}

void TestAdvancedSearch::hitsMarked_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("biography"); // Text2
    QTest::addColumn<QStringList>("poem"); // Text3
    QTest::addColumn<QStringList>("notes"); // Text4
    QTest::addColumn<QStringList>("cells"); // the reading window's

    const QStringList none;
    const QStringList inBiography {u"9+2:明月"_s};
    const QStringList inPoem {u"2+2:明月"_s, u"15+2:明月"_s};
    const QStringList inNotes {u"0+2:明月"_s};
    const QStringList poemCells {u"poem:明"_s, u"poem:月"_s, u"poem:明"_s, u"poem:月"_s};
    const QStringList notesCells {u"notes:明"_s, u"notes:月"_s};
    // 静夜思 is the first found each time.
    // Everywhere: every box that holds the text, and every part of the page.
    QTest::newRow("all") << int(FilterField::All) << u"明月"_s << inBiography << inPoem << inNotes << poemCells + notesCells;
    QTest::newRow("text") << int(FilterField::Text) << u"明月"_s << none << inPoem << none << poemCells;
    QTest::newRow("notes") << int(FilterField::Notes) << u"明月"_s << none << none << inNotes << notesCells;
    // The author's field marks the biography and the byline, as the list's
    // search does; the title shows in no box of the main window.
    QTest::newRow("author") << int(FilterField::Author) << u"李"_s << QStringList {u"0+1:李"_s} << none << none
                            << QStringList {u"byline:李"_s};
    QTest::newRow("title") << int(FilterField::Title) << u"静夜"_s << none << none << none
                           << QStringList {u"title:静"_s, u"title:夜"_s};
}

void TestAdvancedSearch::hitsMarked()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QStringList, biography);
    QFETCH(QStringList, poem);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, cells);

    ReadingWindow &reading = ReadingWindow::open(*m_f.form);
    AdvancedSearchWindow &window = typed(text, FilterField(field));
    window.showFound(0);
    QCOMPARE(m_f.form->CurrentPoemId(), m_f.jingyesi);
    QCOMPARE(marks(m_f.form->Text2), biography);
    QCOMPARE(marks(m_f.form->Text3), poem);
    QCOMPARE(marks(m_f.form->Text4), notes);
    QCOMPARE(markedCells(reading), cells);
    // Marked, never changed: copy and save take the text as it is.
    QVERIFY(!m_f.form->Text3->document()->isModified());
    QCOMPARE(reading.shownText(), u"静夜思\n\n〔唐〕李白\n\n床前明月光\n疑是地上霜\n举头望明月\n低头思故乡\n\n明月：月亮"_s);

    // A click on another author leaves the advanced search behind.
    m_f.form->TreeV_NodeClick(m_f.form->nodeByKey(u"Au"_s + m_f.sushi));
    QCOMPARE(m_f.form->marks(), std::nullopt);
    QCOMPARE(markedCells(reading), QStringList());
}

void TestAdvancedSearch::goneEraAndAuthorGiveNoRows()
{
    // An era remembered that the catalogue no longer holds is any era.
    {
        QSettings stored(u"yinmoxuan"_s, u"yinmoxuan"_s);
        stored.setValue(AdvancedSearchWindow::kGroup + u"/Era"_s, u"999"_s);
        stored.setValue(AdvancedSearchWindow::kGroup + u"/Author"_s, u"苏轼"_s);
    }
    AdvancedSearchWindow &window = m_f.open();
    QCOMPARE(window.Era->currentIndex(), 0);
    QCOMPARE(window.filter().eraKey, std::nullopt);
    QCOMPARE(rows(window), QStringList {u"水调歌头|苏轼|宋|明月几时有"_s});

    // The author goes while the window is open: no rows, no error.
    CatalogueStore::deleteAuthor(m_f.sushi.toLongLong());
    window.search();
    QCOMPARE(window.Count->text(), u"共 0 首"_s);
    QVERIFY(fake().messages.isEmpty());

    // A poem gone after it was found shows as a poem that is gone does.
    window.Author->clear();
    window.search();
    QCOMPARE(window.foundCount(), 3);
    CatalogueStore::deletePoem(m_f.jingyesi.toLongLong());
    window.showFound(0);
    QCOMPARE(m_f.form->Text3->toPlainText(), Frmmain::kNoPoemText);
    QVERIFY(fake().messages.isEmpty());
}

void TestAdvancedSearch::badInputNeverRaises_data()
{
    BadInputs::addTestRows();
}

void TestAdvancedSearch::badInputNeverRaises()
{
    QFETCH(QString, typed);
    AdvancedSearchWindow &window = m_f.open();
    for (int field = 0; field < window.Field->count(); ++field) {
        window.Field->setCurrentIndex(field);
        window.Text->setText(typed);
        window.Author->setText(typed);
        window.search();
        const QString count = window.Count->text();
        QVERIFY2(count.startsWith(u"共 "_s) || count == u"要搜索的文字太长"_s, qPrintable(count));
        if (window.foundCount() > 0)
            window.showFound(0);
    }
    QVERIFY(fake().messages.isEmpty());
}

void TestAdvancedSearch::keyboard()
{
    AdvancedSearchWindow &window = m_f.open();
    QCOMPARE(window.focusWidget(), window.Text);
    // Tab goes through the filter in order, the disabled tune left out.
    const QList<QWidget *> order {window.Field, window.Era, window.Author, window.Form, window.Order, window.Results};
    for (QWidget *next : order) {
        QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        QCOMPARE(window.focusWidget(), next);
    }
    // Every control is named for a screen reader.
    for (QWidget *control : std::initializer_list<QWidget *> {window.Text, window.Field, window.Era, window.Author, window.Form,
             window.Tune, window.Order, window.Count, window.Results})
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));

    // Enter in the text searches at once.
    window.Text->setFocus();
    FindFixture::typeInto(window.Text, u"国破"_s);
    QVERIFY(window.searchPending());
    QTest::keyClick(window.Text, Qt::Key_Return);
    QVERIFY(!window.searchPending());
    QCOMPARE(window.foundCount(), 1);

    // Esc closes it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.Text, Qt::Key_Escape);
    QVERIFY(!AdvancedSearchWindow::instance());
}

void TestAdvancedSearch::filterAndPlaceRemembered()
{
    AdvancedSearchWindow &window = m_f.open();
    window.Text->setText(u"明月"_s);
    window.Field->setCurrentIndex(window.Field->findData(int(FilterField::Text)));
    window.Era->setCurrentIndex(window.Era->findText(u"唐"_s));
    window.Author->setText(u"李白"_s);
    window.Form->setCurrentIndex(window.Form->findData(int(PoemForm::QiJue)));
    window.Order->setCurrentIndex(window.Order->findData(int(FilterOrder::Fame)));
    window.resize(640, 410);
    const PoemFilter before = window.filter();
    window.close();
    QVERIFY(!AdvancedSearchWindow::instance());

    AdvancedSearchWindow &again = m_f.open();
    const PoemFilter after = again.filter();
    QCOMPARE(after.text, before.text);
    QCOMPARE(after.field, FilterField::Text);
    QCOMPARE(after.eraKey, std::optional<QString>(m_f.tang));
    QCOMPARE(after.author, u"李白"_s);
    QCOMPARE(after.form, PoemForm::QiJue);
    QCOMPARE(after.order, FilterOrder::Fame);
    QCOMPARE(again.size(), QSize(640, 410));
    QSettings stored(u"yinmoxuan"_s, u"yinmoxuan"_s);
    QCOMPARE(stored.value(u"AdvancedSearch/Text"_s).toString(), u"明月"_s);
}

void TestAdvancedSearch::rowsReadAsShown()
{
    // Many poems: the results read the rows the view shows, not all of them.
    constexpr int kPoems = 350;
    for (int i = 0; i < kPoems; ++i)
        CatalogueStore::addPoem(m_f.dufu.toLongLong(), u"无题%1"_s.arg(i), u"一二三四五"_s, QString());
    AdvancedSearchWindow &window = typed(u"无题"_s, FilterField::Title);
    QCOMPARE(window.foundCount(), kPoems);
    QCoreApplication::processEvents();
    window.Results->viewport()->repaint();
    const auto *model = qobject_cast<const FoundPoemsModel *>(window.Results->model());
    QVERIFY(model->rowsHeld() > 0);
    QVERIFY2(model->rowsHeld() < kPoems, qPrintable(QString::number(model->rowsHeld())));
    // The last row reads as well when it is reached.
    QCOMPARE(model->index(kPoems - 1, 0).data().toString(), u"无题%1"_s.arg(kPoems - 1));
}

QTEST_MAIN(TestAdvancedSearch)
#include "tst_advancedsearch.moc"
