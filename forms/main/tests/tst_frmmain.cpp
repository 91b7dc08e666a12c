/*
 * Drives a shown main window with clicks, keys and direct calls, and checks what the tree, the
 * poem list, the text boxes and the favourite buttons hold afterwards. Each test starts from a
 * fresh window on a small catalogue that init() fills and installs before the window is made; the
 * ids it keeps let tests name nodes and poems. Tests that need more rows add them later and reload
 * or search to see them. Message boxes land in the fake platform's list, which the search tests
 * count.
 */
#include "buttons/flatcmd.h"
#include "buttons/xpcommand.h"
#include "main/frmmain.h"
#include "main/itemdatarole.h"
#include "main/poemlistview.h"
#include "platform/fonts.h"
#include "store/catalogue.h"
#include "support/fakeplatform.h"
#include "support/testcatalogue.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// Compares order as well as content, since rows are read from the top. It reads the title of every
// row, so the long-list tests, which limit how many titles may be read, do without it.
QStringList titles(const PoemListView *list)
{
    QStringList result;
    for (int row = 0; row < list->listCount(); ++row)
        result << list->poems()->at(row).title;
    return result;
}

// Walks the whole tree, children of collapsed eras included, and returns null when no node has the
// key.
QTreeWidgetItem *nodeByKey(QTreeWidget *tree, const QString &key)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, ItemDataRole::Key).toString() == key)
            return *it;
    }
    return nullptr;
}

} // namespace

// The main window's browsing side against a small catalogue.
class TestFrmmain : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the slots by these names: initTestCase runs once, init and cleanup around each
    // test and around each row of a data-driven one, so every row gets its own window and
    // catalogue.
    void initTestCase();
    void init();
    void cleanup();

    void treeShowsErasWithTheirAuthors();
    void eraClickChangesNothing();
    void authorClickListsPoemsAndBiography();
    void authorWithoutPoemsOrBiography();
    void refreshListFollowsTheLastAuthor();
    void loadTypeListKeepsListAndView();
    void strayAuthorDoesNotStopTheTree();
    void getTextShowsPoemNotesAndBiography();
    void getTextFallbacks();
    void missingPoemKeepsCurrentPoemAndOffer();
    // A slot ending in _data fills the table for the slot named without it, which then runs once
    // per row and reads the values with QFETCH.
    void favouriteOfferFollowsFav_data();
    void favouriteOfferFollowsFav();
    void listClickAndKeyboardShowThePoem();
    void listItemsFillTheTitleColumn();
    void treeWalksWithTheKeyboard();
    void navigation();
    void navigationOnEmptyListDoesNothing();
    void searchModes_data();
    void searchModes();
    void searchWithOnlySpacesLeavesTheList();
    void searchKeepsStateAndStartsFromFirstHit();
    void searchErrorKeepsHitsSoFar();
    void searchTextTooLongForLikeIsTold_data();
    void searchTextTooLongForLikeIsTold();
    void hugeTextsShowTheirBeginning_data();
    void hugeTextsShowTheirBeginning();
    void longListReadsTheTitlesItShows();
    void longListScrollsARowAStep();
    void hintText();
    void tabLeavesThePoemBoxes();
    void controlsHaveAccessibleNames_data();
    void controlsHaveAccessibleNames();
    void everyControlIsNamed();

private:
    // Both helpers act through the widgets, as a user would, so the signal connections are tested
    // along with the commands.
    void clickNode(const QString &key);
    void search(int mode, const QString &text);
    void addLongList();

    std::unique_ptr<FakePlatformScope> m_fake;
    std::unique_ptr<TestCatalogue> m_cat;
    // Owned by the fixture: made in init() and deleted in cleanup(), ahead of the catalogue and
    // the fake platform.
    Frmmain *m_form = nullptr;
    // Catalogue ids as text, set anew by init(); with "Type", "Au" or "Txt" in front they give the
    // keys of eras, authors and poems.
    QString m_tang, m_song, m_empty, m_libai, m_dufu, m_libaiFan, m_nobody;
    QString m_jingyesi, m_jiangjinjiu, m_chunwang, m_blank, m_favEmpty;
};

void TestFrmmain::initTestCase()
{
    Fonts::install();
}

// The order matters: the fake platform is in place and the catalogue filled and installed before
// the window is made, because tests expect a complete tree without calling LoadTypeList() first.
void TestFrmmain::init()
{
    m_fake = std::make_unique<FakePlatformScope>();
    m_cat = std::make_unique<TestCatalogue>();
    m_tang = m_cat->addEra(QStringLiteral("唐"));
    m_song = m_cat->addEra(QStringLiteral("宋"));
    // An era without authors, which must still get its node in the tree.
    m_empty = m_cat->addEra(QStringLiteral("元"));
    m_libai = m_cat->addAuthor(QStringLiteral("李白"), m_tang, QStringLiteral("字太白"));
    m_dufu = m_cat->addAuthor(QStringLiteral("杜甫"), m_tang);
    // This name contains the whole of the first author's, so an author search for 李白 finds two
    // authors.
    m_libaiFan = m_cat->addAuthor(QStringLiteral("李白粉丝"), m_song, QStringLiteral("仰慕者"));
    // Has neither poems nor a biography, for the empty list and the fallback text.
    m_nobody = m_cat->addAuthor(QStringLiteral("无诗人"), m_song);
    // The line break is stored as CR LF, while the text box gives it back as a single line feed;
    // the expected texts below are written with the latter.
    m_jingyesi = m_cat->addPoem(m_libai, QStringLiteral("静夜思"), QStringLiteral("床前明月光\r\n疑是地上霜"),
        QStringLiteral("五言绝句"), QStringLiteral("0"));
    m_jiangjinjiu = m_cat->addPoem(m_libai, QStringLiteral("将进酒"), QStringLiteral("君不见"), QString(), QStringLiteral("1"));
    // Empty text and no notes, so both fallback texts come up for a poem that does exist.
    m_blank = m_cat->addPoem(m_libai, QStringLiteral("无题"), QString(), QVariant(), QStringLiteral("0"));
    // The notes hold an apostrophe and a percent sign, which the wildcard search for "It%100"
    // relies on.
    m_chunwang = m_cat->addPoem(
        m_dufu, QStringLiteral("春望"), QStringLiteral("国破山河在"), QStringLiteral("It's 100%"), QStringLiteral("0"));
    // Its fav is an empty string, neither "0" nor "1".
    m_favEmpty = m_cat->addPoem(m_libaiFan, QStringLiteral("追月"), QStringLiteral("月"), QString(), QString());
    // Shares 静 with the first poem but has another author, so a title search crosses authors; the
    // apostrophe tests quoting in the search.
    m_cat->addPoem(m_libaiFan, QStringLiteral("Don't 静"), QStringLiteral("x"), QString(), QStringLiteral("0"));
    m_cat->install();
    m_form = new Frmmain;
    m_form->show();
}

// Takes things down in the reverse order of init(): the window goes while the catalogue and the
// platform it was built on still exist.
void TestFrmmain::cleanup()
{
    delete m_form;
    m_cat.reset();
    m_fake.reset();
}

void TestFrmmain::clickNode(const QString &key)
{
    // A failed check in a helper returns from the helper only: the test is marked as failed, but
    // its remaining lines still run.
    QTreeWidgetItem *node = nodeByKey(m_form->TreeV, key);
    QVERIFY2(node, qPrintable(key));
    // Scrolling to an item also expands its collapsed parents. Without it an author under a closed
    // era has no rectangle, and the click would miss it.
    m_form->TreeV->scrollToItem(node);
    QTest::mouseClick(m_form->TreeV->viewport(), Qt::LeftButton, {}, m_form->TreeV->visualItemRect(node).center());
}

// The mode is the combo box's index: 0 title, 1 text, 2 author, 3 notes. The click runs the search
// and leaves one message in the fake platform when it completes.
void TestFrmmain::search(int mode, const QString &text)
{
    m_form->Combo1->setCurrentIndex(mode);
    m_form->Text1->setText(text);
    QTest::mouseClick(m_form->XpCommand1, Qt::LeftButton);
}

void TestFrmmain::treeShowsErasWithTheirAuthors()
{
    QTreeWidget *tree = m_form->TreeV;
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("唐"));
    // The prefix keeps the two kinds of node apart: an era and an author whose ids were the same
    // number would still have different keys.
    QCOMPARE(tree->topLevelItem(0)->data(0, ItemDataRole::Key).toString(), QStringLiteral("Type") + m_tang);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("李白"));
    QCOMPARE(tree->topLevelItem(0)->child(1)->data(0, ItemDataRole::Key).toString(), QStringLiteral("Au") + m_dufu);
    QCOMPARE(tree->topLevelItem(1)->childCount(), 2);
    QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("元"));
    QCOMPARE(tree->topLevelItem(2)->childCount(), 0);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("吟墨轩 v3.0"));
    QCOMPARE(m_form->size(), QSize(633, 450));
    QCOMPARE(m_form->ListView1->listCount(), 0);
    QVERIFY(m_form->CurrentAuthorId().isEmpty());
    QVERIFY(m_form->CurrentPoemId().isEmpty());
}

void TestFrmmain::eraClickChangesNothing()
{
    clickNode(QStringLiteral("Au") + m_libai);
    // Typed text serves as a marker: if the era click loaded or cleared the box, it would be gone.
    m_form->Text3->setPlainText(QStringLiteral("typed"));
    clickNode(QStringLiteral("Type") + m_song);
    QCOMPARE(m_form->CurrentAuthorId(), m_libai);
    QCOMPARE(m_form->ListView1->listCount(), 3);
    QCOMPARE(m_form->Text3->toPlainText(), QStringLiteral("typed"));
    QCOMPARE(m_form->Text2->toPlainText(), QStringLiteral("字太白"));
}

void TestFrmmain::authorClickListsPoemsAndBiography()
{
    // Filled beforehand so that the empty boxes at the end prove the click cleared them, not that
    // nothing had ever been shown.
    m_form->Text3->setPlainText(QStringLiteral("old poem"));
    m_form->Text4->setPlainText(QStringLiteral("old notes"));
    clickNode(QStringLiteral("Au") + m_libai);
    QCOMPARE(m_form->CurrentAuthorId(), m_libai);
    QCOMPARE(
        titles(m_form->ListView1), QStringList({QStringLiteral("静夜思"), QStringLiteral("将进酒"), QStringLiteral("无题")}));
    // The list makes its first row current when it is filled, but that shows no poem. The selected
    // item and the current poem are separate states, and here they differ.
    QCOMPARE(m_form->ListView1->selectedIndex(), 1);
    QCOMPARE(m_form->ListView1->selectedKey(), QStringLiteral("Txt") + m_jingyesi);
    QCOMPARE(m_form->Text2->toPlainText(), QStringLiteral("字太白"));
    QCOMPARE(m_form->Text3->toPlainText(), QString());
    QCOMPARE(m_form->Text4->toPlainText(), QString());
    // No poem is shown by an author click.
    QVERIFY(m_form->CurrentPoemId().isEmpty());
}

void TestFrmmain::authorWithoutPoemsOrBiography()
{
    // The first click gives the list and the biography something to lose; otherwise an empty list
    // would prove nothing.
    clickNode(QStringLiteral("Au") + m_libai);
    clickNode(QStringLiteral("Au") + m_nobody);
    QCOMPARE(m_form->ListView1->listCount(), 0);
    QCOMPARE(m_form->ListView1->selectedIndex(), 0);
    QCOMPARE(m_form->Text2->toPlainText(), QStringLiteral("无作者简介"));
}

void TestFrmmain::refreshListFollowsTheLastAuthor()
{
    // With no author clicked yet there is nothing to list, and the call must cope with that.
    m_form->RefReshList();
    QCOMPARE(m_form->ListView1->listCount(), 0);

    clickNode(QStringLiteral("Au") + m_dufu);
    // A search replaces the list but not the current author, so the refresh after it goes back to
    // 杜甫's one poem rather than repeating the search.
    search(0, QStringLiteral("静"));
    QCOMPARE(titles(m_form->ListView1), QStringList({QStringLiteral("静夜思"), QStringLiteral("Don't 静")}));
    m_form->RefReshList();
    QCOMPARE(titles(m_form->ListView1), QStringList {QStringLiteral("春望")});
    QCOMPARE(m_form->CurrentAuthorId(), m_dufu);
}

void TestFrmmain::loadTypeListKeepsListAndView()
{
    clickNode(QStringLiteral("Au") + m_libai);
    // Next moves from the selected first item to the second, 将进酒, so the list position and the
    // view both have something to keep.
    QTest::mouseClick(m_form->FlatCmd8, Qt::LeftButton);
    const QString shown = m_form->Text3->toPlainText();
    // Added after the window was built: the tree shows the new era and its author only once it is
    // loaded again.
    const QString era = m_cat->addEra(QStringLiteral("明"));
    m_cat->addAuthor(QStringLiteral("唐寅"), era);

    m_form->LoadTypeList();
    QCOMPARE(m_form->TreeV->topLevelItemCount(), 4);
    QCOMPARE(m_form->TreeV->topLevelItem(3)->child(0)->text(0), QStringLiteral("唐寅"));
    // Only the tree is rebuilt. The list, its second item, the shown text and the current poem
    // must survive the reload.
    QCOMPARE(m_form->ListView1->listCount(), 3);
    QCOMPARE(m_form->ListView1->selectedIndex(), 2);
    QCOMPARE(m_form->Text3->toPlainText(), shown);
    QCOMPARE(m_form->CurrentPoemId(), m_jiangjinjiu);

    // The refresh command rebuilds the tree and the author's list.
    m_cat->addPoem(m_libai, QStringLiteral("新作"));
    // Unlike LoadTypeList(), this also lists the current author's poems again: three from init()
    // and the new one make four.
    m_form->RefreshCatalogue();
    QCOMPARE(m_form->ListView1->listCount(), 4);
}

void TestFrmmain::strayAuthorDoesNotStopTheTree()
{
    // No era has the id 999. The author is expected as a top-level node after the three eras, and
    // the load must not stop at it.
    m_cat->addAuthor(QStringLiteral("无朝代"), QStringLiteral("999"));
    m_form->LoadTypeList();
    QCOMPARE(m_form->TreeV->topLevelItemCount(), 4);
    QCOMPARE(m_form->TreeV->topLevelItem(3)->text(0), QStringLiteral("无朝代"));
}

void TestFrmmain::getTextShowsPoemNotesAndBiography()
{
    // Called with an id alone: the list is empty here, so showing a poem does not depend on it
    // being listed.
    m_form->GetText(m_jingyesi);
    QCOMPARE(m_form->Text3->toPlainText(), QStringLiteral("床前明月光\n疑是地上霜"));
    QCOMPARE(m_form->Text4->toPlainText(), QStringLiteral("五言绝句"));
    QCOMPARE(m_form->Text2->toPlainText(), QStringLiteral("字太白"));
    QCOMPARE(m_form->CurrentPoemId(), m_jingyesi);
    // FlatCmd14 adds a favourite and FlatCmd15 removes one; this poem's fav is "0", so only the
    // first is offered. isVisible() is true only inside a shown window, which is why init() shows
    // it.
    QVERIFY(m_form->FlatCmd14->isVisible());
    QVERIFY(!m_form->FlatCmd15->isVisible());
}

void TestFrmmain::getTextFallbacks()
{
    // Empty text and missing notes: fixed texts, the rest as usual.
    m_form->GetText(m_blank);
    // The same words stand for an empty text and for a missing poem. What tells the two apart is
    // the current poem: an existing one becomes current, a missing one does not.
    QCOMPARE(m_form->Text3->toPlainText(), QStringLiteral("该诗词不存在！"));
    QCOMPARE(m_form->Text4->toPlainText(), QStringLiteral("无注释"));
    QCOMPARE(m_form->Text2->toPlainText(), QStringLiteral("字太白"));
    QCOMPARE(m_form->CurrentPoemId(), m_blank);

    // The poem's author has no biography, so the previous poem's must be replaced by the fallback
    // instead of staying in the box.
    m_form->GetText(m_chunwang);
    QCOMPARE(m_form->Text2->toPlainText(), QStringLiteral("无作者简介"));

    // The first of two biographies is shown.
    m_cat->addBiography(m_dufu, QStringLiteral("第一"));
    m_cat->addBiography(m_dufu, QStringLiteral("第二"));
    QCOMPARE(m_form->GetZuoZheInfo(m_dufu), QStringLiteral("第一"));
}

void TestFrmmain::missingPoemKeepsCurrentPoemAndOffer()
{
    // Starts from a favourite, so the kept offer is the one to remove it and cannot be mistaken
    // for the offer made for a fav of "0".
    m_form->GetText(m_jiangjinjiu);
    QVERIFY(m_form->FlatCmd15->isVisible());
    m_form->GetText(QStringLiteral("424242"));
    QCOMPARE(m_form->Text3->toPlainText(), QStringLiteral("该诗词不存在！"));
    QCOMPARE(m_form->Text4->toPlainText(), QStringLiteral("无注释"));
    QCOMPARE(m_form->Text2->toPlainText(), QStringLiteral("无作者简介"));
    // The boxes show the fallbacks, but the current poem and the buttons still belong together: a
    // favourite command now would concern 将进酒, not the id that was not found.
    QCOMPARE(m_form->CurrentPoemId(), m_jiangjinjiu);
    QVERIFY(m_form->FlatCmd15->isVisible());
    QVERIFY(!m_form->FlatCmd14->isVisible());
    QVERIFY(m_form->favouriteOffer()->isFavourite());
}

void TestFrmmain::favouriteOfferFollowsFav_data()
{
    QTest::addColumn<QVariant>("fav");
    QTest::addColumn<bool>("favourite");
    // Of these values "0" alone means not a favourite. An empty, unexpected or missing fav counts
    // as one, so a test for "1" in the window would break three rows.
    QTest::newRow("0") << QVariant(QStringLiteral("0")) << false;
    QTest::newRow("1") << QVariant(QStringLiteral("1")) << true;
    QTest::newRow("empty") << QVariant(QString()) << true;
    QTest::newRow("2") << QVariant(QStringLiteral("2")) << true;
    QTest::newRow("missing") << QVariant() << true;
}

void TestFrmmain::favouriteOfferFollowsFav()
{
    QFETCH(QVariant, fav);
    QFETCH(bool, favourite);
    // A missing fav is written as NULL, past the column's default.
    QString id
        = m_cat->addPoem(m_dufu, QStringLiteral("测"), QStringLiteral("x"), QString(), fav.isValid() ? fav : QStringLiteral("0"));
    // The poem was added with "0" in this case. Without the update the row would repeat the "0"
    // row while expecting the opposite result.
    if (!fav.isValid()) {
        auto rs = OpenRecordset(m_cat->db(), Queries::poem(id));
        rs->setField(QStringLiteral("fav"), QVariant());
        rs->Update();
    }
    // Start from the opposite state so the change shows.
    m_form->GetText(favourite ? m_jingyesi : m_jiangjinjiu);
    // For a fav of "0" the window has just shown 将进酒, whose fav is "1", so both buttons have to
    // change over.
    m_form->GetText(id);
    QCOMPARE(m_form->favouriteOffer()->isFavourite(), favourite);
    QCOMPARE(m_form->FlatCmd15->isVisible(), favourite);
    QCOMPARE(m_form->FlatCmd14->isVisible(), !favourite);
}

void TestFrmmain::listItemsFillTheTitleColumn()
{
    clickNode(QStringLiteral("Au") + m_libai);
    PoemListView *list = m_form->ListView1;
    QVERIFY(list->listCount() >= 2);
    // Rows of one height under each other, each as wide as the title column
    // whatever its title's length.
    const QRect first = list->visualRect(list->poems()->index(0));
    // The view narrows each item's rectangle to its title column, 176 pixels, whatever the width
    // of the list.
    QCOMPARE(first.width(), 176);
    QVERIFY(first.height() >= list->fontMetrics().height());
    // Row n must start n heights below the first: with rows 20 pixels high, row 2 starts 40 below
    // row 0.
    for (int row = 1; row < list->listCount(); ++row)
        QCOMPARE(list->visualRect(list->poems()->index(row)), first.translated(0, row * first.height()));
    // A list narrower than the column scrolls sideways.
    const QSize size = list->size();
    // 100 is less than the 176 of the column, so a horizontal range has to appear. The check waits
    // for it, as the view may lay its items out later than the resize.
    list->resize(100, size.height());
    QTRY_VERIFY(list->horizontalScrollBar()->maximum() > 0);
    list->resize(size);
}

void TestFrmmain::listClickAndKeyboardShowThePoem()
{
    clickNode(QStringLiteral("Au") + m_libai);
    PoemListView *list = m_form->ListView1;
    // Model rows count from 0 and list indexes from 1: row 1 is the second poem, which
    // selectedIndex() reports as 2 below.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->poems()->index(1)).center());
    QCOMPARE(m_form->CurrentPoemId(), m_jiangjinjiu);
    QCOMPARE(m_form->Text3->toPlainText(), QStringLiteral("君不见"));

    // A click on empty space shows the current item again.
    m_form->Text3->setPlainText(QStringLiteral("typed over"));
    // A point near the bottom edge, below the three rows. The press there leaves the current item
    // alone, and the release still emits Click(), which has the poem read again.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, list->viewport()->height() - 5));
    QCOMPARE(list->selectedIndex(), 2);
    QCOMPARE(m_form->Text3->toPlainText(), QStringLiteral("君不见"));

    list->setFocus();
    // The list reports a key only if it moved the current item. Down goes from the second poem to
    // the third, and Home and End then jump between the ends, so each key here causes a move.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(m_form->CurrentPoemId(), m_blank);
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(m_form->CurrentPoemId(), m_jingyesi);
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(m_form->CurrentPoemId(), m_blank);
}

void TestFrmmain::treeWalksWithTheKeyboard()
{
    // Keyboard focus needs an active window, so the test waits for activation before it sets the
    // focus.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    QTreeWidget *tree = m_form->TreeV;
    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(0));
    QVERIFY(m_form->CurrentAuthorId().isEmpty());
    // Expanding first matters: with the era closed, Down would go on to the next era instead of
    // its first author.
    QTest::keyClick(tree, Qt::Key_Right); // expand 唐
    QTest::keyClick(tree, Qt::Key_Down); // 李白
    QCOMPARE(m_form->CurrentAuthorId(), m_libai);
    QCOMPARE(m_form->ListView1->listCount(), 3);
    QTest::keyClick(tree, Qt::Key_Down); // 杜甫
    QCOMPARE(m_form->CurrentAuthorId(), m_dufu);
    QCOMPARE(titles(m_form->ListView1), QStringList {QStringLiteral("春望")});
    // Enter opens the current author again after the list was replaced.
    search(0, QStringLiteral("静"));
    tree->setFocus();
    // The current node has not changed since 杜甫 was reached, so no move can trigger the listing;
    // Enter has to open the author by itself.
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(titles(m_form->ListView1), QStringList {QStringLiteral("春望")});
}

void TestFrmmain::navigation()
{
    clickNode(QStringLiteral("Au") + m_libai);
    // Previous on the fresh list's first item does nothing.
    QTest::mouseClick(m_form->FlatCmd7, Qt::LeftButton);
    // The first item is selected but not shown, and Previous finds nothing before it. It must not
    // fall back to showing the selected item.
    QVERIFY(m_form->CurrentPoemId().isEmpty());
    QCOMPARE(m_form->Text3->toPlainText(), QString());

    // The moves start from the selected item, not from the poem shown: Next on a fresh list goes
    // from 1 to 2 and passes over the first poem.
    QTest::mouseClick(m_form->FlatCmd8, Qt::LeftButton);
    QCOMPARE(m_form->ListView1->selectedIndex(), 2);
    QCOMPARE(m_form->CurrentPoemId(), m_jiangjinjiu);

    QTest::mouseClick(m_form->FlatCmd9, Qt::LeftButton);
    QCOMPARE(m_form->CurrentPoemId(), m_blank);
    QTest::mouseClick(m_form->FlatCmd8, Qt::LeftButton); // next on the last: nothing
    QCOMPARE(m_form->ListView1->selectedIndex(), 3);
    QCOMPARE(m_form->CurrentPoemId(), m_blank);

    QTest::mouseClick(m_form->FlatCmd7, Qt::LeftButton);
    QCOMPARE(m_form->CurrentPoemId(), m_jiangjinjiu);

    QTest::mouseClick(m_form->FlatCmd1, Qt::LeftButton);
    QCOMPARE(m_form->CurrentPoemId(), m_jingyesi);
    // First again re-reads the poem from the catalogue.
    m_form->Text3->setPlainText(QStringLiteral("typed over"));
    QTest::mouseClick(m_form->FlatCmd1, Qt::LeftButton);
    QCOMPARE(m_form->Text3->toPlainText(), QStringLiteral("床前明月光\n疑是地上霜"));

    // After a search the moves walk the hits.
    search(1, QStringLiteral("月"));
    // The text search for 月 hits 静夜思 and 追月 in that order, so Last lands on the second of them.
    QTest::mouseClick(m_form->FlatCmd9, Qt::LeftButton);
    QCOMPARE(m_form->CurrentPoemId(), m_favEmpty);
}

void TestFrmmain::navigationOnEmptyListDoesNothing()
{
    for (FlatCmd *button : {m_form->FlatCmd1, m_form->FlatCmd7, m_form->FlatCmd8, m_form->FlatCmd9})
        QTest::mouseClick(button, Qt::LeftButton);
    // Called directly as well, since these commands can be reached without the buttons. None of
    // them may show a poem or raise a message.
    m_form->ShowFirstPoem();
    m_form->ShowLastPoem();
    QVERIFY(m_form->CurrentPoemId().isEmpty());
    QCOMPARE(m_form->Text3->toPlainText(), QString());
    QCOMPARE((**m_fake).messages.size(), 0);
}

void TestFrmmain::searchModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("hits");
    QTest::newRow("title") << 0 << QStringLiteral("静") << QStringList {QStringLiteral("静夜思"), QStringLiteral("Don't 静")};
    QTest::newRow("text") << 1 << QStringLiteral("月") << QStringList {QStringLiteral("静夜思"), QStringLiteral("追月")};
    // Both 李白 and 李白粉丝 match. The hits are the first author's three poems followed by the second's
    // two.
    QTest::newRow("author, several authors in order")
        << 2 << QStringLiteral("李白")
        << QStringList {QStringLiteral("静夜思"), QStringLiteral("将进酒"), QStringLiteral("无题"), QStringLiteral("追月"),
               QStringLiteral("Don't 静")};
    // The name matches an author who has no poems, so the search succeeds with an empty list.
    QTest::newRow("author without poems") << 2 << QStringLiteral("无诗") << QStringList();
    QTest::newRow("notes") << 3 << QStringLiteral("绝句") << QStringList {QStringLiteral("静夜思")};
    QTest::newRow("apostrophe") << 0 << QStringLiteral("Don't") << QStringList {QStringLiteral("Don't 静")};
    // The percent sign stands for any run of characters: "It%100" matches the notes "It's 100%"
    // because "'s " falls under it.
    QTest::newRow("percent is a wildcard") << 3 << QStringLiteral("It%100") << QStringList {QStringLiteral("春望")};
    // The underscore stands for exactly one character, here 夜.
    QTest::newRow("underscore is a wildcard") << 0 << QStringLiteral("静_思") << QStringList {QStringLiteral("静夜思")};
    // The spaces belong to the pattern. No title has a space on both sides of these characters, so
    // nothing is found, although the title itself exists.
    QTest::newRow("spaces around are searched") << 0 << QStringLiteral(" 静夜思 ") << QStringList();
    QTest::newRow("hint text is searched as text") << 0 << Frmmain::kHintText << QStringList();
    QTest::newRow("no hits") << 1 << QStringLiteral("不存在的句子") << QStringList();
}

void TestFrmmain::searchModes()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QStringList, hits);
    search(mode, text);
    QCOMPARE(titles(m_form->ListView1), hits);
    // Hits make the first item current; an empty result leaves no current item, which is index 0.
    QCOMPARE(m_form->ListView1->selectedIndex(), hits.isEmpty() ? 0 : 1);
    // The completion message is the same with and without hits. The count starts from zero in each
    // row because init() makes a new fake platform.
    QCOMPARE((**m_fake).messages.size(), 1);
    QCOMPARE((**m_fake).messages.constFirst().text, QStringLiteral("搜索完成！"));
    QCOMPARE((**m_fake).messages.constFirst().title, QStringLiteral("提示"));
    QCOMPARE((**m_fake).messages.constFirst().icon, Platform::Icon::Information);
}

void TestFrmmain::searchWithOnlySpacesLeavesTheList()
{
    clickNode(QStringLiteral("Au") + m_libai);
    // An empty text and one of spaces alone are treated alike: the list keeps the author's three
    // poems, yet each attempt still tells the user that the search is done, hence two messages.
    for (const QString &text : {QString(), QStringLiteral("   ")}) {
        search(0, text);
        QCOMPARE(m_form->ListView1->listCount(), 3);
    }
    QCOMPARE((**m_fake).messages.size(), 2);
    QCOMPARE((**m_fake).messages.constLast().text, QStringLiteral("搜索完成！"));
}

void TestFrmmain::searchKeepsStateAndStartsFromFirstHit()
{
    clickNode(QStringLiteral("Au") + m_dufu);
    // The poem shown is not among the hits of the coming search, so it is plain that the search
    // leaves the author, the current poem and the text as they were.
    m_form->GetText(m_chunwang);
    // Enter in the search box runs the search.
    m_form->Combo1->setCurrentIndex(0);
    m_form->Text1->setText(QStringLiteral("静"));
    QTest::keyClick(m_form->Text1, Qt::Key_Return);
    QCOMPARE(m_form->ListView1->listCount(), 2);
    QCOMPARE(m_form->CurrentAuthorId(), m_dufu);
    QCOMPARE(m_form->CurrentPoemId(), m_chunwang);
    QCOMPARE(m_form->Text3->toPlainText(), QStringLiteral("国破山河在"));
    // Next counts from the first hit, which the new list made current, and not from the poem on
    // show. It therefore reaches the second hit, whose text is "x".
    QTest::mouseClick(m_form->FlatCmd8, Qt::LeftButton);
    QCOMPARE(m_form->Text3->toPlainText(), QStringLiteral("x"));
}

void TestFrmmain::searchErrorKeepsHitsSoFar()
{
    // A poem whose title is missing fails the search after the hits before it.
    m_cat->addPoem(m_libai, QString(), QStringLiteral("明月 stray"));
    {
        // The word "stray" occurs in this poem's text alone, so the record set opens on that row
        // and its title can be set to NULL.
        auto rs = OpenRecordset(m_cat->db(), Queries::textSearch(QStringLiteral("stray")));
        rs->setField(QStringLiteral("Title"), QVariant());
        rs->Update();
    }
    // This text matches too, but the poem comes after the failing one. Its absence from the list
    // shows that the search stopped there.
    m_cat->addPoem(m_libai, QStringLiteral("之后"), QStringLiteral("明月"));
    search(1, QStringLiteral("明月"));
    // Hits read before the failure stay listed, and the completion message is left out, as the
    // search did not complete.
    QCOMPARE(titles(m_form->ListView1), QStringList {QStringLiteral("静夜思")});
    QCOMPARE((**m_fake).messages.size(), 0);
}

void TestFrmmain::searchTextTooLongForLikeIsTold_data()
{
    // LIKE takes a pattern of 50,000 bytes: the text and a "%" either side.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tooLong");
    for (int mode = 0; mode < 4; ++mode) {
        // 49,998 bytes and the two percent signs make exactly 50,000, the last length accepted;
        // the next row makes 50,001.
        QTest::addRow("mode %d, longest accepted", mode) << mode << QString(49998, QLatin1Char('a')) << false;
        QTest::addRow("mode %d, one byte more", mode) << mode << QString(49999, QLatin1Char('a')) << true;
        // The limit is in bytes, not characters: the two characters take six bytes in UTF-8, so
        // 33,334 repeats come to 200,004.
        QTest::addRow("mode %d, 200 kB pasted", mode) << mode << QStringLiteral("明月").repeated(33334) << true;
    }
}

void TestFrmmain::searchTextTooLongForLikeIsTold()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(bool, tooLong);
    // Lists three poems first, so that a refused search can be seen to have left them in place.
    clickNode(QStringLiteral("Au") + m_libai);
    search(mode, text);
    QCOMPARE((**m_fake).messages.size(), 1);
    const Platform::Message &told = (**m_fake).messages.constFirst();
    QCOMPARE(told.title, QStringLiteral("提示"));
    if (!tooLong) {
        // The longest accepted text ends like an ordinary search; what it finds is not the point
        // of the row.
        QCOMPARE(told.text, QStringLiteral("搜索完成！"));
        return;
    }
    QCOMPARE(told.text, QStringLiteral("要搜索的文字太长，请输入短一些的文字！"));
    QCOMPARE(told.icon, Platform::Icon::Exclamation);
    // Nothing was searched: the author's poems are still listed.
    QCOMPARE(m_form->ListView1->listCount(), 3);
}

void TestFrmmain::hugeTextsShowTheirBeginning_data()
{
    QTest::addColumn<QString>("box");
    // The rows carry object names, by which the test picks the box that gets the long text; the
    // other two get short ones or a fallback.
    QTest::newRow("biography") << QStringLiteral("Text2");
    QTest::newRow("poem") << QStringLiteral("Text3");
    QTest::newRow("notes") << QStringLiteral("Text4");
}

void TestFrmmain::hugeTextsShowTheirBeginning()
{
    QFETCH(QString, box);
    // Lines of a poem, over the length a box shows.
    const QString line = QStringLiteral("床前明月光，疑是地上霜。");
    // The line has 12 characters, so the division gives at most one line too few and the ten extra
    // lines put the text well over the limit.
    const QString whole = line.repeated(int(Frmmain::kShownLength / line.size()) + 10);
    // The same text in two forms: stored with CR LF as the catalogue holds it, and shown with
    // single line feeds as the box returns it. The lengths and comparisons below use the second.
    const QString stored = QString(whole).replace(QStringLiteral("。"), QStringLiteral("。\r\n"));
    const QString shown = QString(whole).replace(QStringLiteral("。"), QStringLiteral("。\n"));
    const QString author = m_cat->addAuthor(QStringLiteral("长篇"), m_song, box == QStringLiteral("Text2") ? stored : QString());
    const QString poem
        = m_cat->addPoem(author, QStringLiteral("长诗"), box == QStringLiteral("Text3") ? stored : QStringLiteral("短"),
            box == QStringLiteral("Text4") ? stored : QStringLiteral("注"), QStringLiteral("0"));
    // The author was added after the window was made; without this reload clickNode() would find
    // no node for it.
    m_form->LoadTypeList();
    clickNode(QStringLiteral("Au") + author);
    m_form->GetText(poem);

    auto *view = m_form->findChild<QPlainTextEdit *>(box);
    const QString text = view->toPlainText();
    // The box may exceed the limit by its closing note only, for which 100 characters are allowed.
    QVERIFY2(text.size() < Frmmain::kShownLength + 100, qPrintable(QString::number(text.size())));
    QVERIFY(text.startsWith(shown.left(Frmmain::kShownLength)));
    QVERIFY2(text.endsWith(QStringLiteral("……（全文共 %1 字，太长，这里只显示了前 %2 字；复制、保存和编辑诗词用的仍是全文。）")
                               .arg(shown.size())
                               .arg(Frmmain::kShownLength)),
        qPrintable(text.right(80)));
    // The box holds a shortened text, so commands that need all of it must ask wholeText(). For a
    // box that is not shortened it gives nothing, and the box's own text counts.
    QVERIFY(m_form->wholeText(view) == shown);
    // The other boxes hold all of their short texts.
    for (QPlainTextEdit *other : {m_form->Text2, m_form->Text3, m_form->Text4}) {
        if (other != view)
            QVERIFY(!m_form->wholeText(other));
    }
    // Once the user types into the box, it holds what it stands for.
    view->moveCursor(QTextCursor::End);
    // After an edit the box's content is the user's. Keeping the long text beyond this point would
    // let a command use it in place of what was typed.
    QTest::keyClicks(view, QStringLiteral("x"));
    QVERIFY(!m_form->wholeText(view));
    // Another poem forgets the long text.
    m_form->GetText(m_jingyesi);
    QVERIFY(!m_form->wholeText(view));
}

// Four thousand poems whose titles hold "长", written by another program.
void TestFrmmain::addLongList()
{
    // One statement instead of four thousand calls: the recursive part counts from 1 to 4000, and
    // each number is joined to the title, giving 长歌1 to 长歌4000. No title from init() holds 长, so a
    // title search for it finds exactly these.
    m_cat->db().execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)"
                                       " INSERT INTO shici (zzid, Title, Text, js) SELECT '%1', '长歌' || i, '', '' FROM n")
                            .arg(m_dufu));
}

void TestFrmmain::longListReadsTheTitlesItShows()
{
    addLongList();
    search(0, QStringLiteral("长"));
    PoemListView *list = m_form->ListView1;
    QCOMPARE(list->listCount(), 4000);
    // Painting is what makes the view ask for titles; without it the count below would say nothing
    // about a screenful.
    list->grab();
    // The list holds ids; it has read the titles of a screenful or so.
    QVERIFY2(list->poems()->titlesHeld() < 200, qPrintable(QString::number(list->poems()->titlesHeld())));
    QCOMPARE(list->selectedText(), QStringLiteral("长歌1"));
    QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("长歌1"));

    // Jumps to the far end, where the titles still have to be read. The rows in between must not
    // be read on the way, which the limit of 400 checks after the second painting.
    m_form->ShowLastPoem();
    list->grab();
    QCOMPARE(list->selectedIndex(), 4000);
    QCOMPARE(list->selectedText(), QStringLiteral("长歌4000"));
    QVERIFY(list->selectedKey().startsWith(QStringLiteral("Txt")));
    // The key and the numeric id must name the same poem, as callers use one or the other for the
    // current item.
    QCOMPARE(list->selectedKey(), QStringLiteral("Txt") + QString::number(list->selectedPoemId()));
    QVERIFY(list->poems()->titlesHeld() < 400);
}

void TestFrmmain::longListScrollsARowAStep()
{
    addLongList();
    search(0, QStringLiteral("长"));
    PoemListView *list = m_form->ListView1;
    list->grab();
    const int row = list->visualRect(list->poems()->index(0)).height();
    // The scroll bar steps a row at a time and reaches the last row.
    QScrollBar *bar = list->verticalScrollBar();
    QCOMPARE(bar->singleStep(), row);
    // In pixel scrolling the range is the height of all rows less what is visible: rows of 18
    // pixels in a viewport of 200 would give 72,000 - 200 = 71,800.
    QCOMPARE(bar->maximum(), 4000 * row - list->viewport()->height());
    // Keys move the current row, and the view keeps it in sight.
    list->setFocus();
    // The whole rectangle has to lie inside the viewport, so a row that is cut off at an edge does
    // not count as in sight.
    const auto inSight = [list] { return list->viewport()->rect().contains(list->visualRect(list->currentIndex())); };
    // The steps build on each other: End goes to 4000, Up from there to 3999, and Home back to 1.
    for (const auto &[key, index] : {std::pair {Qt::Key_End, 4000}, std::pair {Qt::Key_Up, 3999}, std::pair {Qt::Key_Home, 1}}) {
        QTest::keyClick(list, key);
        QCOMPARE(list->selectedIndex(), index);
        QVERIFY(inSight());
    }
    QTest::keyClick(list, Qt::Key_PageDown);
    // How far a page goes depends on the height of the list, so only a move off the first row is
    // required.
    QVERIFY(list->selectedIndex() > 1);
    QVERIFY(inSight());
}

void TestFrmmain::hintText()
{
    QLineEdit *box = m_form->Text1;
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    QCOMPARE(box->text(), Frmmain::kHintText);
    // A click clears the box only while it holds the hint; the second click below shows that a
    // text of the user's own stays.
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(box->text(), QString());
    box->setText(QStringLiteral("月"));
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(box->text(), QStringLiteral("月"));

    // Spaces alone count as empty when the focus leaves, so the hint returns. A text with spaces
    // around it is kept unchanged, because a search includes them.
    box->setText(QStringLiteral("   "));
    box->setFocus();
    m_form->TreeV->setFocus();
    QCOMPARE(box->text(), Frmmain::kHintText);
    box->setText(QStringLiteral(" 月 "));
    box->setFocus();
    m_form->TreeV->setFocus();
    QCOMPARE(box->text(), QStringLiteral(" 月 "));
}

void TestFrmmain::tabLeavesThePoemBoxes()
{
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    m_form->GetText(m_jingyesi);
    const QList<QPlainTextEdit *> boxes {m_form->Text2, m_form->Text3, m_form->Text4};
    for (QPlainTextEdit *box : boxes) {
        // Compared after the key: a plain text box takes Tab as input by default, and that would
        // show up here as an added character.
        const QString text = box->toPlainText();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Tab);
        // The focus moves on and no tab is typed into the text.
        QVERIFY2(!box->hasFocus(), qPrintable(box->objectName()));
        QCOMPARE(box->toPlainText(), text);
    }
    // The loop only shows that the focus leaves each box. This part fixes where it goes: from the
    // poem to its notes, and back again with Shift and Tab.
    m_form->Text3->setFocus();
    QTest::keyClick(m_form->Text3, Qt::Key_Tab);
    QVERIFY(m_form->Text4->hasFocus());
    QTest::keyClick(m_form->Text4, Qt::Key_Backtab);
    QVERIFY(m_form->Text3->hasFocus());
}

void TestFrmmain::controlsHaveAccessibleNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    // By caption, else by tool tip, else by what it is.
    const QList<QPair<const char *, const char *>> names {
        {"FlatCmd2", "文件(F)"},
        {"FlatCmd3", "编辑(E)"},
        {"FlatCmd4", "查看(V)"},
        {"FlatCmd5", "收藏(S)"},
        {"FlatCmd6", "帮助(H)"},
        {"FlatCmd1", "第一篇"},
        {"FlatCmd7", "上一篇"},
        {"FlatCmd8", "下一篇"},
        {"FlatCmd9", "最后一篇"},
        {"FlatCmd14", "收藏诗词"},
        {"FlatCmd15", "取消收藏"},
        {"XpCommand1", "搜索诗词"},
        {"TopBt1", "退出软件"},
        {"TopBt2", "最大化"},
        {"TopBt3", "最小化"},
        {"Text1", "诗词搜索"},
        {"TreeV", "年代和作者"},
        {"ListView1", "诗词列表"},
        {"Text2", "作者简介"},
        {"Text3", "诗词正文"},
        {"Text4", "注释"},
        {"Sta", "状态栏"},
    };
    // The control names are plain ASCII object names, while the expected names are UTF-8 literals
    // and would be garbled if read as Latin-1.
    for (const auto &[control, name] : names)
        QTest::newRow(control) << QString::fromLatin1(control) << QString::fromUtf8(name);
}

void TestFrmmain::controlsHaveAccessibleNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    // Finds the control by its object name, so renaming one in the window means changing its row
    // in the table as well.
    auto *widget = m_form->findChild<QWidget *>(control);
    QVERIFY(widget);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

void TestFrmmain::everyControlIsNamed()
{
    // Whatever takes the focus has a name a screen reader can say.
    for (QWidget *widget : m_form->findChildren<QWidget *>()) {
        // Walks every child widget, inner ones of Qt's own controls included, so a control added
        // later is checked without a new row. Those that refuse the focus are passed over.
        if (widget->focusPolicy() == Qt::NoFocus)
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        // The message gives the object name and the class, since an inner widget may have no
        // object name to be found by.
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(),
            qPrintable(widget->objectName() + QLatin1Char(' ') + QString::fromLatin1(widget->metaObject()->className())));
    }
    // The tree's hidden header is read as well: not as "1".
    QAccessibleTableInterface *tree = QAccessible::queryAccessibleInterface(m_form->TreeV)->tableInterface();
    QVERIFY(tree);
    QCOMPARE(tree->columnDescription(0), QStringLiteral("年代和作者"));
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included because the
// Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestFrmmain)
#include "tst_frmmain.moc"
