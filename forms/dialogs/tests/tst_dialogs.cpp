/*
 * Drives the four entry dialogs the way a user does, through menu entries, clicks and keys, then
 * compares the messages shown, the rows in the catalogue and the nodes in the tree. The fixture is
 * set up before a case and torn down after it, so the fixed counts in the expectations hold: two
 * eras, three authors and four poems at the start. A refused entry has to leave its dialog loaded
 * with what was typed, and a successful one has to unload it. Ids travel as text in the fixture
 * and the hidden lists, and are turned into numbers where the store wants them.
 */
#include "buttons/flatcmd.h"
#include "buttons/xpcommand.h"
#include "chrome/cflatcontrol.h"
#include "dialogs/frmadduser.h"
#include "dialogs/frmaddyear.h"
#include "dialogs/frmedittxt.h"
#include "dialogs/frmnewtxt.h"
#include "dialogsfixture.h"
#include "platform/fonts.h"
#include "store/cataloguestore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>

namespace {

// Gives the entries in box order, so a comparison checks their order as well as their names.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Reads a hidden id list in the same form as a combo box. Comparing both against expected lists
// shows that name and id share an index, which is how the dialogs find the id of a choice.
QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Sends a press and a release to the middle of the button, so the test passes through the button's
// connection and not straight into the handler.
void click(XpCommand *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data supplies the
// rows for the slot named before the suffix, and init() and cleanup() run around each row, not
// once per function.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of the first init(), so the fonts are in place before a window is created.
    void initTestCase() { Fonts::install(); }
    void init() { m_f.setUp(); }
    void cleanup() { m_f.tearDown(); }

    void blankTestRemovesOnlyTheSpaceCharacter_data();
    void blankTestRemovesOnlyTheSpaceCharacter();

    void eachDialogLoadsWithItsSizeCaptionAndFlatBoxes_data();
    void eachDialogLoadsWithItsSizeCaptionAndFlatBoxes();
    void dialogBordersAreCrispAtScaleOneAndTwo_data();
    void dialogBordersAreCrispAtScaleOneAndTwo();
    void openingAgainBringsTheSameDialogBack();
    void escClosesFromAnyControlAndEnterDoesNothing();
    void theDialogsLeadToEachOther_data();
    void theDialogsLeadToEachOther();
    void quittingClosesEveryDialog();

    void addYearChecksAndWrites_data();
    void addYearChecksAndWrites();
    void anEmptyEraNameIsStoredOnceThenRefused();

    void addUserLoadsEverEraAndPicksTheFirst();
    void addUserChecksAndWrites_data();
    void addUserChecksAndWrites();
    void addUserWithoutErasRefuses();
    void anEraWhoseIdIsTextCanBeChosen();

    void newPoemLoadsErasAuthorsAndTheTemplate();
    void poemDialogsTabInTheirOrder_data();
    void poemDialogsTabInTheirOrder();
    void newPoemEraChoiceRefillsTheAuthors();
    void scrollingTheOpenEraListRefillsTheAuthors();
    void newPoemChecksAndWrites_data();
    void newPoemChecksAndWrites();
    void newPoemRefreshesTheListOfTheAuthorLastClicked();
    void newPoemForAnEraWithoutAuthorsRefuses();

    void editPoemDoesNotOpenWithoutAPoem();
    void editPoemCopiesWhatTheMainWindowShows();
    void editPoemWithAnEraNodeLeavesAuthorAndEraEmpty();
    void enterInTheTypableEraBoxAddsNothing();
    void editPoemTakesTheWholeOfAHugeText();
    void editPoemChecksAndWrites_data();
    void editPoemChecksAndWrites();
    void editPoemAfterThePoemWasDeletedReportsAnError();
    void editPoemSavesToThePoemItWasFilledFrom();

private:
    // Opens the edit dialog on one poem of an author. The order matters: the author node fills the
    // list, showing an entry gives the main window a current poem, and only then does the menu
    // entry open the dialog. The index counts from 1, so 1 is the author's first poem. The result
    // is nullptr if the dialog did not open.
    FrmEditTxt *openEditOn(const QString &authorKey, int index)
    {
        m_f.clickNode(authorKey);
        m_f.showPoem(index);
        m_f.menu().mEdit->trigger();
        return DialogsFixture::loaded<FrmEditTxt>();
    }

    // Shared by all cases. Two of them tear it down and set it up again with a catalogue of their
    // own; cleanup() then takes down that second one.
    DialogsFixture m_f;
};

// Only U+0020 counts as blank. A tab, a line break or the full-width space U+3000 is content, so a
// name or title made of one passes the dialogs' blank tests.
void TestDialogs::blankTestRemovesOnlyTheSpaceCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blank");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("spaces") << QStringLiteral("   ") << true;
    QTest::newRow("full-width space") << QStringLiteral("\u3000") << false;
    QTest::newRow("tab") << QStringLiteral("\t") << false;
    QTest::newRow("line break") << QStringLiteral("\r\n") << false;
    QTest::newRow("word among spaces") << QStringLiteral(" 诗 ") << false;
}

// isBlank() is static, so the rule is checked without opening a dialog.
void TestDialogs::blankTestRemovesOnlyTheSpaceCharacter()
{
    QFETCH(QString, text);
    QFETCH(bool, blank);
    QCOMPARE(EditDialog::isBlank(text), blank);
}

// The sizes follow from the layout units at 15 to the pixel: for the era dialog 3810 / 15 = 254
// and 1290 / 15 = 86. The box count includes the hidden id lists: the new poem dialog has two
// combo boxes, three text boxes and two lists, which makes 7.
void TestDialogs::eachDialogLoadsWithItsSizeCaptionAndFlatBoxes_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("boxes"); // text, combo and list boxes flattened
    QTest::newRow("新增年代") << QStringLiteral("mAddYear") << QStringLiteral("新增年代") << QSize(254, 86) << 1;
    QTest::newRow("新增作者") << QStringLiteral("mAddUser") << QStringLiteral("新增作者") << QSize(252, 243) << 4;
    QTest::newRow("新增诗词") << QStringLiteral("mAdd") << QStringLiteral("新增诗词") << QSize(389, 365) << 7;
    QTest::newRow("编辑诗词") << QStringLiteral("mEdit") << QStringLiteral("编辑诗词") << QSize(389, 365) << 5;
}

// One body serves all four dialogs. The menu entry is found by its object name, so a renamed
// action fails here as well.
void TestDialogs::eachDialogLoadsWithItsSizeCaptionAndFlatBoxes()
{
    QFETCH(QString, entry);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(int, boxes);
    // A poem has to be shown first, or the edit entry would open nothing. The other three dialogs
    // do not need it.
    m_f.clickNode(QStringLiteral("Au") + m_f.libai);
    m_f.showPoem(1);
    m_f.menu().findChild<QAction *>(entry)->trigger();
    EditDialog *dialog = DialogsFixture::loaded<EditDialog>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowTitle(), caption);
    QCOMPARE(dialog->size(), size);
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    QCOMPARE(dialog->minimumSize(), size);
    QCOMPARE(dialog->maximumSize(), size);
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(dialog->findChildren<cFlatControl *>().size(), boxes);
    // Only direct children are measured. The typable era box of the edit dialog has a line edit
    // inside it, which belongs to the combo box and is not laid out by the dialog.
    const auto lines = dialog->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QLineEdit *line : lines)
        QCOMPARE(line->height(), 16);
    // Every control that a person reaches has a name.
    for (QWidget *control : dialog->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The hidden id lists are not skipped, so they need an accessible name too.
        if (qobject_cast<QLabel *>(control) || control->objectName() == QStringLiteral("cFlatControlBorder"))
            continue;
        // The object name goes into the failure message, since the loop alone would not tell which
        // control lacks a name.
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }
    const auto buttons = dialog->findChildren<XpCommand *>();
    for (const XpCommand *button : buttons) {
        // The trailing spaces belong to the captions. Two is the shortest run in use, on the
        // cancel button; the confirm buttons end in four.
        QVERIFY(button->Caption().endsWith(QStringLiteral("  ")));
        QVERIFY(button->Picture().isNull());
    }
}

// Scale 2 stands for a display where one logical pixel covers two device pixels in each direction.
void TestDialogs::dialogBordersAreCrispAtScaleOneAndTwo_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
}

// Renders the dialog into an image and reads single pixels beside the text box, so it tests what
// is painted and not just the geometry.
void TestDialogs::dialogBordersAreCrispAtScaleOneAndTwo()
{
    QFETCH(int, scale);
    m_f.menu().mAddYear->trigger();
    FrmAddYear *dialog = DialogsFixture::loaded<FrmAddYear>();
    // The image has scale times the pixels, and the device pixel ratio set below keeps the
    // painting in logical coordinates. Without the ratio the dialog would fill only a quarter of
    // the image at scale 2.
    QImage image(dialog->size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    dialog->render(&image);
    const QRect g = dialog->Text1->geometry();
    // A row through the middle of the box crosses the left border well away from the corners and
    // the horizontal edges.
    const int y = scale * g.center().y();
    // Each one-pixel line of the border fills whole device pixels, the same
    // colour across them.
    for (int d = 0; d < scale; ++d) {
        // The border lies outside the box: grey two logical pixels to its left, white one pixel to
        // its left. At scale 2 with the box at 56, device columns 108 and 109 must both be grey
        // and 110 and 111 both white. A line drawn off the pixel grid would blend into a neighbour
        // and fail.
        QCOMPARE(image.pixelColor(scale * (g.left() - 2) + d, y), cFlatControl::kIdleGrey);
        QCOMPARE(image.pixelColor(scale * (g.left() - 1) + d, y), QColor(Qt::white));
    }
}

// A second trigger must find the loaded dialog instead of making another, so a half-typed entry is
// not lost.
void TestDialogs::openingAgainBringsTheSameDialogBack()
{
    m_f.menu().mAddYear->trigger();
    FrmAddYear *first = DialogsFixture::loaded<FrmAddYear>();
    QVERIFY(first);
    // The typed text is a marker: a dialog filled anew would have lost it.
    first->Text1->setText(QStringLiteral("元"));
    m_f.menu().mAddYear->trigger();
    QCOMPARE(DialogsFixture::loaded<FrmAddYear>(), first);
    QCOMPARE(first->Text1->text(), QStringLiteral("元")); // not loaded again
    // loaded() stops at the first match, so a second dialog of the same kind would go unseen
    // without this count.
    int count = 0;
    for (QWidget *form : FormRegistry::instance().forms())
        count += qobject_cast<FrmAddYear *>(form) ? 1 : 0;
    QCOMPARE(count, 1);

    // Closed, it opens afresh.
    first->unload();
    // The text is compared and not the address, because a new object may be placed where the old
    // one was.
    m_f.menu().mAddYear->trigger();
    QVERIFY(DialogsFixture::loaded<FrmAddYear>());
    QCOMPARE(DialogsFixture::loaded<FrmAddYear>()->Text1->text(), QString());
}

// With a title typed and the template as the text, a confirm button set off by Enter would add a
// poem and show a message. The silence and the four rows at the end therefore show that Enter did
// nothing.
void TestDialogs::escClosesFromAnyControlAndEnterDoesNothing()
{
    m_f.menu().mAdd->trigger();
    FrmNewTxt *dialog = DialogsFixture::loaded<FrmNewTxt>();
    QVERIFY(dialog);
    // Focus moves between controls only in the active window, so the test waits for activation
    // before it sends keys or asks for the focus widget.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(dialog));
    dialog->Text1->setFocus();
    QTest::keyClicks(dialog->Text1, QStringLiteral("jing ye si"));
    QTest::keyClick(dialog->Text1, Qt::Key_Return);
    // Key_Return is the main key and Key_Enter the one on the number pad. Qt reports them
    // separately, so both are tried.
    QTest::keyClick(dialog->Text1, Qt::Key_Enter);
    QVERIFY(FormRegistry::instance().isLoaded(dialog));
    QVERIFY(m_f.said().isEmpty());
    // Tab leaves a multi-line box rather than going into it.
    dialog->Text2->setFocus();
    // Text3 follows Text2 in the tab order set by the dialog, so the focus must arrive there and
    // no tab character may enter the poem.
    QTest::keyClick(dialog->Text2, Qt::Key_Tab);
    QVERIFY(!dialog->Text2->toPlainText().contains(QLatin1Char('\t')));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->Text3));
    // Escape is sent to a multi-line box, which handles many keys itself, to show that the key
    // still closes the dialog from there.
    QTest::keyClick(dialog->Text3, Qt::Key_Escape);
    QVERIFY(!FormRegistry::instance().isLoaded(dialog));
    QVERIFY(m_f.said().isEmpty());
    QCOMPARE(m_f.poemRows().size(), 4);
}

// The columns hold object names: the menu action, the button pressed in the first dialog, and the
// dialog that must take its place.
void TestDialogs::theDialogsLeadToEachOther_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("opens");
    QTest::newRow("new poem, add era") << QStringLiteral("mAdd") << QStringLiteral("XpCommand4") << QStringLiteral("FrmAddYear");
    QTest::newRow("new poem, add author") << QStringLiteral("mAdd") << QStringLiteral("XpCommand3")
                                          << QStringLiteral("FrmAddUser");
    QTest::newRow("add author, new era") << QStringLiteral("mAddUser") << QStringLiteral("XpCommand3")
                                         << QStringLiteral("FrmAddYear");
}

// Checks the handover between dialogs: the button opens the next dialog and unloads the one it
// sits on.
void TestDialogs::theDialogsLeadToEachOther()
{
    QFETCH(QString, entry);
    QFETCH(QString, button);
    QFETCH(QString, opens);
    m_f.menu().findChild<QAction *>(entry)->trigger();
    EditDialog *from = DialogsFixture::loaded<EditDialog>();
    QVERIFY(from);
    click(from->findChild<XpCommand *>(button));
    // This has to hold before the next lookup. loaded<EditDialog>() returns the first dialog of
    // any kind, which could otherwise still be the old one.
    QVERIFY(!FormRegistry::instance().isLoaded(from));
    EditDialog *to = DialogsFixture::loaded<EditDialog>();
    QVERIFY(to);
    QCOMPARE(to->objectName(), opens);
    QVERIFY(to->isVisible());
}

// Three dialogs are open at once, showing that they do not exclude one another and that quitting
// reaches all of them.
void TestDialogs::quittingClosesEveryDialog()
{
    // The edit dialog opens only with a poem shown, so this comes before the menu entries.
    m_f.clickNode(QStringLiteral("Au") + m_f.libai);
    m_f.showPoem(1);
    for (QAction *entry : {m_f.menu().mAdd, m_f.menu().mEdit, m_f.menu().mAddUser})
        entry->trigger();
    QVERIFY(DialogsFixture::loaded<FrmNewTxt>() && DialogsFixture::loaded<FrmEditTxt>() && DialogsFixture::loaded<FrmAddUser>());
    bool ended = false;
    // The callback holds a reference to a local variable, so the quit has to take place within
    // this function.
    FormRegistry::instance().setOnEmpty([&ended] { ended = true; });
    m_f.menu().Exit->trigger();
    QVERIFY(ended);
    QVERIFY(!DialogsFixture::loaded<EditDialog>());
    // The count covers the main window as well, not only the dialogs.
    QCOMPARE(FormRegistry::instance().count(), 0);
}

// Expected messages are written as "icon:text", the form said() produces. Names are compared
// exactly: a leading space makes a different era, and a name of spaces alone is accepted here
// although authors and titles refuse one.
void TestDialogs::addYearChecksAndWrites_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<bool>("written");
    QTest::newRow("new era") << QStringLiteral("元") << QStringList {QStringLiteral("information:年代新增成功！")} << true;
    QTest::newRow("existing") << QStringLiteral("唐") << QStringList {QStringLiteral("critical:年代已经存在！")} << false;
    QTest::newRow("leading space is another name")
        << QStringLiteral(" 唐") << QStringList {QStringLiteral("information:年代新增成功！")} << true;
    QTest::newRow("spaces only, no blank test")
        << QStringLiteral("  ") << QStringList {QStringLiteral("information:年代新增成功！")} << true;
}

// Each row checks message, row count and dialog together, so a refusal that still wrote something,
// or a success that left the dialog open, would fail.
void TestDialogs::addYearChecksAndWrites()
{
    QFETCH(QString, name);
    QFETCH(QStringList, said);
    QFETCH(bool, written);
    const int before = m_f.cat->count(QStringLiteral("niandai"));
    m_f.menu().mAddYear->trigger();
    FrmAddYear *dialog = DialogsFixture::loaded<FrmAddYear>();
    dialog->Text1->setText(name);
    click(dialog->XpCommand1);
    QCOMPARE(m_f.said(), said);
    QCOMPARE(m_f.cat->count(QStringLiteral("niandai")), before + (written ? 1 : 0));
    // Success unloads the dialog and a refusal keeps it, hence the negation.
    QCOMPARE(FormRegistry::instance().isLoaded(dialog), !written);
    if (written) {
        // The store lists a new era last, so the last entry gives the id that the database
        // assigned.
        const QList<Era> eras = CatalogueStore::eras();
        QCOMPARE(eras.last().name, name);
        // The tree was rebuilt with the new era.
        QVERIFY(m_f.node(QStringLiteral("Type") + QString::number(eras.last().id)));
    } else {
        // After a refusal the typed name is still there to be corrected.
        QCOMPARE(dialog->Text1->text(), name);
    }
}

// The first attempt stores the empty name and closes the dialog, so the second starts from a fresh
// one whose box is empty again. That one is refused, because the duplicate test treats an empty
// name like any other.
void TestDialogs::anEmptyEraNameIsStoredOnceThenRefused()
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_f.menu().mAddYear->trigger();
        click(DialogsFixture::loaded<FrmAddYear>()->XpCommand1);
    }
    QCOMPARE(m_f.said(), (QStringList {QStringLiteral("information:年代新增成功！"), QStringLiteral("critical:年代已经存在！")}));
    // Two eras from the fixture and the empty one; the second attempt added nothing.
    QCOMPARE(m_f.cat->count(QStringLiteral("niandai")), 3);
    QCOMPARE(CatalogueStore::eras().last().name, QString());
}

// The 宋 node is clicked first to show that the choice in the tree has no influence: the dialog
// still starts on the first era, 唐.
void TestDialogs::addUserLoadsEverEraAndPicksTheFirst()
{
    m_f.clickNode(QStringLiteral("Type") + m_f.song);
    m_f.menu().mAddUser->trigger();
    FrmAddUser *dialog = DialogsFixture::loaded<FrmAddUser>();
    QVERIFY(dialog);
    QCOMPARE(items(dialog->Combo1), (QStringList {QStringLiteral("唐"), QStringLiteral("宋")}));
    // The ids stand in the same order as the names above, so index 1 means 宋 in both.
    QCOMPARE(items(dialog->List1), (QStringList {m_f.tang, m_f.song}));
    QCOMPARE(dialog->Combo1->currentIndex(), 0);
    QVERIFY(!dialog->Combo1->isEditable());
    QVERIFY(!dialog->List1->isVisible());
    QCOMPARE(dialog->Text1->text(), QString());
    QCOMPARE(dialog->Text2->toPlainText(), QString());
}

// An author's name must be unique in the whole catalogue, not just within an era: 杜甫 belongs to 唐
// and is refused under 宋 too. The comparison is exact, so the same name with a trailing space is
// new.
void TestDialogs::addUserChecksAndWrites_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("era"); // index in the era box
    QTest::addColumn<QString>("biography");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<bool>("written");
    const QStringList done {QStringLiteral("information:新增作者成功！")};
    QTest::newRow("blank name") << QStringLiteral("   ") << 0 << QStringLiteral("生平")
                                << QStringList {QStringLiteral("critical:请输入要新增的作者名称！")} << false;
    QTest::newRow("existing in another era")
        << QStringLiteral("杜甫") << 1 << QString() << QStringList {QStringLiteral("critical:作者名已经存在！")} << false;
    QTest::newRow("new, with biography") << QStringLiteral("白居易") << 0 << QStringLiteral("字乐天\n号香山居士") << done << true;
    QTest::newRow("new, empty biography") << QStringLiteral("陆游") << 1 << QString() << done << true;
    QTest::newRow("trailing space is another name") << QStringLiteral("杜甫 ") << 0 << QString() << done << true;
    QTest::newRow("full-width space is not blank") << QStringLiteral("\u3000") << 0 << QString() << done << true;
}

// Checks both tables that one confirmation writes to, zuozhe for the author and xiaozhuan for the
// biography.
void TestDialogs::addUserChecksAndWrites()
{
    QFETCH(QString, name);
    QFETCH(int, era);
    QFETCH(QString, biography);
    QFETCH(QStringList, said);
    QFETCH(bool, written);
    const int authors = m_f.cat->count(QStringLiteral("zuozhe"));
    const int biographies = m_f.cat->count(QStringLiteral("xiaozhuan"));
    m_f.menu().mAddUser->trigger();
    FrmAddUser *dialog = DialogsFixture::loaded<FrmAddUser>();
    dialog->Combo1->setCurrentIndex(era);
    dialog->Text1->setText(name);
    dialog->Text2->setPlainText(biography);
    click(dialog->XpCommand1);
    QCOMPARE(m_f.said(), said);
    QCOMPARE(m_f.cat->count(QStringLiteral("zuozhe")), authors + (written ? 1 : 0));
    // A biography row is added even when the text is empty, so both tables grow by one together.
    QCOMPARE(m_f.cat->count(QStringLiteral("xiaozhuan")), biographies + (written ? 1 : 0));
    QCOMPARE(FormRegistry::instance().isLoaded(dialog), !written);
    if (!written)
        return;
    // Index 0 is 唐 and 1 is 宋, the order in which the dialog lists the fixture's eras.
    const QString eraId = era == 0 ? m_f.tang : m_f.song;
    // The new author comes last in the era's list, which is how the test learns the new id.
    const QList<Author> inEra = CatalogueStore::eraAuthors(eraId.toLongLong());
    QCOMPARE(inEra.last().name, name);
    const QString id = QString::number(inEra.last().id);
    QCOMPARE(m_f.cat->value(QStringLiteral("zuozhe"), id, QStringLiteral("niandaiid")).toString(), eraId);
    // value_or() keeps a missing biography apart from an empty one: a missing one would read
    // "none" and fail against the empty text. Line breaks typed as LF are expected back as CR LF.
    QCOMPARE(CatalogueStore::biography(inEra.last().id).value_or(QStringLiteral("none")),
        QString(biography).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    // The tree shows the author under the chosen era.
    QTreeWidgetItem *node = m_f.node(QStringLiteral("Au") + id);
    QVERIFY(node);
    // The parent is compared as well, since an author placed under the wrong era would still be
    // found by key.
    QCOMPARE(node->parent(), m_f.node(QStringLiteral("Type") + eraId));
}

// Needs a catalogue without eras, which the usual fixture does not give, so the one built by
// init() is replaced.
void TestDialogs::addUserWithoutErasRefuses()
{
    m_f.tearDown();
    // The qualified call goes to the base fixture's setUp(), and the empty function adds no rows.
    // The menu is not attached on this way, so the next line does it.
    m_f.MainWindowFixture::setUp([](TestCatalogue &) {});
    FrmMenu::attach(*m_f.form);
    m_f.menu().mAddUser->trigger();
    FrmAddUser *dialog = DialogsFixture::loaded<FrmAddUser>();
    QCOMPARE(dialog->Combo1->count(), 0);
    // A name that is not blank gets past the name test, so the refusal can only come from the
    // missing era.
    dialog->Text1->setText(QStringLiteral("白居易"));
    click(dialog->XpCommand1);
    QCOMPARE(m_f.said(), QStringList {QStringLiteral("exclamation:还没有可选的年代，请先新增年代！")});
    QCOMPARE(m_f.cat->count(QStringLiteral("zuozhe")), 0);
    QCOMPARE(m_f.cat->count(QStringLiteral("xiaozhuan")), 0);
    // The dialog stays open after the refusal, with nothing written to either table.
    QVERIFY(FormRegistry::instance().isLoaded(dialog));
}

// The dialogs must carry an era id as text all the way through. Were it turned into a number on
// the way, "yuan" would become 0 and the author would lose its era.
void TestDialogs::anEraWhoseIdIsTextCanBeChosen()
{
    // A hand-made catalogue whose era table keeps its ids untyped, one as a word.
    m_f.tearDown();
    // The era table is replaced while the catalogue is being prepared. Its columns have no
    // declared type, so 'yuan' is kept as the word it is.
    m_f.MainWindowFixture::setUp([](TestCatalogue &cat) {
        cat.db().execute(QStringLiteral("DROP TABLE niandai; CREATE TABLE niandai (id, niandai);"
                                        "INSERT INTO niandai VALUES ('yuan', '元');"));
    });
    FrmMenu::attach(*m_f.form);
    // The tree key is made from the id's numeric value, which is 0 for a word, so the node is
    // "Type0" while the dialogs' list holds "yuan".
    QVERIFY(m_f.node(QStringLiteral("Type0")));

    m_f.menu().mAddUser->trigger();
    FrmAddUser *dialog = DialogsFixture::loaded<FrmAddUser>();
    QCOMPARE(items(dialog->Combo1), QStringList {QStringLiteral("元")});
    QCOMPARE(items(dialog->List1), QStringList {QStringLiteral("yuan")});
    dialog->Text1->setText(QStringLiteral("关汉卿"));
    click(dialog->XpCommand1);
    QCOMPARE(m_f.said(), QStringList {QStringLiteral("information:新增作者成功！")});
    // Asked with the text id here, where the other tests pass a number.
    const QList<Author> authors = CatalogueStore::eraAuthors(QStringLiteral("yuan"));
    QCOMPARE(authors.size(), 1);
    QCOMPARE(authors.first().name, QStringLiteral("关汉卿"));
    const QString id = QString::number(authors.first().id);
    // The author's row holds the word itself, so it still matches the era's id.
    QCOMPARE(m_f.cat->value(QStringLiteral("zuozhe"), id, QStringLiteral("niandaiid")).toString(), QStringLiteral("yuan"));
    QTreeWidgetItem *node = m_f.node(QStringLiteral("Au") + id);
    QVERIFY(node);
    QCOMPARE(node->parent(), m_f.node(QStringLiteral("Type0")));

    // The new poem dialog offers the era's authors the same way.
    m_f.menu().mAdd->trigger();
    FrmNewTxt *poem = DialogsFixture::loaded<FrmNewTxt>();
    // The lookup goes through the hidden era list, whose entry "yuan" is passed to the store
    // unchanged.
    QCOMPARE(items(poem->Combo2), QStringList {QStringLiteral("关汉卿")});
    QCOMPARE(items(poem->List2), QStringList {id});
}

// Opening the dialog must already have filled the author box for the first era, without a choice
// by the user.
void TestDialogs::newPoemLoadsErasAuthorsAndTheTemplate()
{
    m_f.menu().mAdd->trigger();
    FrmNewTxt *dialog = DialogsFixture::loaded<FrmNewTxt>();
    QVERIFY(dialog);
    QCOMPARE(items(dialog->Combo1), (QStringList {QStringLiteral("唐"), QStringLiteral("宋")}));
    QCOMPARE(items(dialog->List1), (QStringList {m_f.tang, m_f.song}));
    QCOMPARE(dialog->Combo1->currentIndex(), 0);
    // Only the authors of 唐 are offered; 苏轼 belongs to 宋 and must not appear.
    QCOMPARE(items(dialog->Combo2), (QStringList {QStringLiteral("李白"), QStringLiteral("杜甫")}));
    QCOMPARE(items(dialog->List2), (QStringList {m_f.libai, m_f.dufu}));
    QCOMPARE(dialog->Combo2->currentIndex(), 0);
    // The box holds LF line breaks while the template is written with CR LF. stored() converts
    // back, so the two can be compared directly.
    QCOMPARE(EditDialog::stored(dialog->Text2), FrmNewTxt::kTemplate);
    QCOMPARE(dialog->Text1->text(), QString());
    QCOMPARE(dialog->Text3->toPlainText(), QString());
    QVERIFY(!dialog->List1->isVisible() && !dialog->List2->isVisible());
}

// The expected orders repeat the tabOrder() calls of the two dialogs, and the hidden id lists are
// not part of them.
void TestDialogs::poemDialogsTabInTheirOrder_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("new") << QStringLiteral("mAdd")
                         << QStringList {QStringLiteral("Combo1"), QStringLiteral("Combo2"), QStringLiteral("Text1"),
                                QStringLiteral("Text2"), QStringLiteral("Text3"), QStringLiteral("XpCommand4"),
                                QStringLiteral("XpCommand3"), QStringLiteral("XpCommand1"), QStringLiteral("XpCommand2")};
    QTest::newRow("edit") << QStringLiteral("mEdit")
                          << QStringList {QStringLiteral("Combo1"), QStringLiteral("Text4"), QStringLiteral("Text1"),
                                 QStringLiteral("Text2"), QStringLiteral("Text3"), QStringLiteral("XpCommand1"),
                                 QStringLiteral("XpCommand2")};
}

// Follows Qt's focus chain instead of pressing Tab, so the window does not need to be active.
void TestDialogs::poemDialogsTabInTheirOrder()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, order);
    // Only the edit dialog needs a poem shown; the new poem dialog is opened under the same
    // conditions.
    m_f.clickNode(QStringLiteral("Au") + m_f.libai);
    m_f.showPoem(1);
    m_f.menu().findChild<QAction *>(entry)->trigger();
    EditDialog *dialog = DialogsFixture::loaded<EditDialog>();
    QWidget *control = dialog->findChild<QWidget *>(order.first());
    for (const QString &next : order.mid(1)) {
        // The chain holds every widget in the window. Passed over are those that take no focus,
        // such as labels, the hidden lists, and widgets nested in a control, such as the line edit
        // within the typable era box.
        do
            control = control->nextInFocusChain();
        while (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(dialog) || control->parentWidget() != dialog);
        QCOMPARE(control->objectName(), next);
    }
}

// Covers two of the signals that refill the author box: a changed index and a repeated choice of
// the same era.
void TestDialogs::newPoemEraChoiceRefillsTheAuthors()
{
    m_f.menu().mAdd->trigger();
    FrmNewTxt *dialog = DialogsFixture::loaded<FrmNewTxt>();
    // Setting the index in code emits currentIndexChanged, which is enough to refill the authors.
    dialog->Combo1->setCurrentIndex(1);
    QCOMPARE(items(dialog->Combo2), QStringList {QStringLiteral("苏轼")});
    QCOMPARE(items(dialog->List2), QStringList {m_f.sushi});
    dialog->Combo1->setCurrentIndex(0);
    // Moves off the first author, so that a refill can be told from no change.
    dialog->Combo2->setCurrentIndex(1);
    // Choosing the same era again refills the box and picks its first author.
    emit dialog->Combo1->activated(0);
    // Only activated was emitted, as the index stayed at 0. The author went from 1 back to 0, so
    // this signal refills the box by itself.
    QCOMPARE(items(dialog->Combo2), (QStringList {QStringLiteral("李白"), QStringLiteral("杜甫")}));
    QCOMPARE(dialog->Combo2->currentIndex(), 0);
}

// A scroll of the open list has to refill the authors even though the chosen era does not change.
void TestDialogs::scrollingTheOpenEraListRefillsTheAuthors()
{
    // Eras enough for the list to scroll.
    for (int i = 0; i < 30; ++i)
        CatalogueStore::addEra(QStringLiteral("年代%1").arg(i));
    m_f.menu().mAdd->trigger();
    FrmNewTxt *dialog = DialogsFixture::loaded<FrmNewTxt>();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // The second author and the extra "stale" id are markers. Any refill wipes out both, so they
    // show exactly when one takes place.
    dialog->Combo2->setCurrentIndex(1);
    dialog->List2->addItem(QStringLiteral("stale"));

    // Opening the list is no scroll: the author stays.
    dialog->Combo1->showPopup();
    QAbstractItemView *view = dialog->Combo1->view();
    // The popup may appear with a delay, so the test waits for it before looking at the scroll
    // bar.
    QTRY_VERIFY(view->isVisible());
    QCOMPARE(dialog->Combo2->currentIndex(), 1);
    QScrollBar *bar = view->verticalScrollBar();
    // The chosen era is the first, so the list opens at the top and has room to scroll down.
    QCOMPARE(bar->value(), 0);
    // With 2 + 30 = 32 eras the list cannot show all of them. A maximum of 0 would mean there was
    // nothing to scroll and the rest of the test would prove nothing.
    QVERIFY(bar->maximum() > 0);

    // The wheel over the open list scrolls it: the box is refilled for the
    // era still chosen, and its first author chosen.
    const QPoint at = view->viewport()->rect().center();
    // An angle delta of -120 is one notch of an ordinary mouse wheel, turned towards the user,
    // which scrolls down.
    QWheelEvent wheel(
        at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the viewport, the widget under the pointer in a scrolling view, which hands the
    // movement on to the scroll bar.
    QApplication::sendEvent(view->viewport(), &wheel);
    QVERIFY(bar->value() > 0);
    // The era did not change, so the refill checked next came from the scrolling and not from
    // currentIndexChanged.
    QCOMPARE(dialog->Combo1->currentIndex(), 0);
    QCOMPARE(items(dialog->Combo2), (QStringList {QStringLiteral("李白"), QStringLiteral("杜甫")}));
    QCOMPARE(items(dialog->List2), (QStringList {m_f.libai, m_f.dufu}));
    QCOMPARE(dialog->Combo2->currentIndex(), 0);
    // Closes the popup so that it is not still open when the dialog is torn down.
    dialog->Combo1->hidePopup();
}

// Null and empty differ in this table: a null text leaves the template in the box, while an empty
// one clears it. In the last column null means that nothing may be written.
void TestDialogs::newPoemChecksAndWrites_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // null: the template left as it is
    QTest::addColumn<int>("author"); // index in the author box of 唐
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("stored"); // the text column written, null when nothing is
    const QStringList done {QStringLiteral("information:诗词添加成功！")};
    // Title and text are both blank, so the message also shows that the title is tested first.
    QTest::newRow("blank title first") << QStringLiteral("  ") << QStringLiteral(" ") << 0
                                       << QStringList {QStringLiteral("exclamation:请输入诗词的标题！")} << QString();
    QTest::newRow("blank text") << QStringLiteral("春晓") << QStringLiteral("   ") << 0
                                << QStringList {QStringLiteral("exclamation:请输入诗词的正文！")} << QString();
    QTest::newRow("empty text") << QStringLiteral("春晓") << QStringLiteral("") << 0
                                << QStringList {QStringLiteral("exclamation:请输入诗词的正文！")} << QString();
    // Titles are unique across authors: 春望 is 杜甫's poem and is refused for 李白 as well. The next
    // row shows that a leading space makes it a different title.
    QTest::newRow("title of another author's poem")
        << QStringLiteral("春望") << QStringLiteral("诗") << 0 << QStringList {QStringLiteral("critical:要添加的诗词已经存在！")}
        << QString();
    QTest::newRow("title with its spaces") << QStringLiteral(" 春望") << QStringLiteral("诗") << 1 << done
                                           << QStringLiteral("诗");
    QTest::newRow("full-width title") << QStringLiteral("\u3000") << QStringLiteral("诗") << 0 << done << QStringLiteral("诗");
    // The untouched template counts as text, so a poem can be saved with nothing but its headings.
    QTest::newRow("template kept") << QStringLiteral("春晓") << QString() << 0 << done << FrmNewTxt::kTemplate;
    QTest::newRow("lines as CR LF") << QStringLiteral("春晓") << QStringLiteral("春眠不觉晓\n处处闻啼鸟") << 1 << done
                                    << QStringLiteral("春眠不觉晓\r\n处处闻啼鸟");
}

// Runs the whole way from the filled dialog to the stored columns, and for a refusal checks that
// the row count stayed the same.
void TestDialogs::newPoemChecksAndWrites()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, author);
    QFETCH(QStringList, said);
    QFETCH(QString, stored);
    m_f.menu().mAdd->trigger();
    FrmNewTxt *dialog = DialogsFixture::loaded<FrmNewTxt>();
    // The dialog opens on 唐, so index 0 is 李白 and 1 is 杜甫.
    dialog->Combo2->setCurrentIndex(author);
    dialog->Text1->setText(title);
    // Has to be isNull() and not isEmpty(), or the row with an empty text would keep the template
    // and be saved.
    if (!text.isNull())
        dialog->Text2->setPlainText(text);
    dialog->Text3->setPlainText(QStringLiteral("注\n释"));
    click(dialog->XpCommand1);
    QCOMPARE(m_f.said(), said);
    // The fixture holds four poems, so a successful row makes five.
    QCOMPARE(m_f.cat->count(QStringLiteral("shici")), stored.isNull() ? 4 : 5);
    QCOMPARE(FormRegistry::instance().isLoaded(dialog), stored.isNull());
    if (stored.isNull()) {
        QCOMPARE(dialog->Text1->text(), title);
        return;
    }
    const QString authorId = author == 0 ? m_f.libai : m_f.dufu;
    const QList<PoemTitle> poems = CatalogueStore::authorPoems(authorId.toLongLong());
    // The new poem is expected last among the author's poems, which gives its id for reading the
    // columns.
    const QString id = QString::number(poems.last().id);
    const auto column
        = [&](const char *name) { return m_f.cat->value(QStringLiteral("shici"), id, QString::fromLatin1(name)).toString(); };
    QCOMPARE(column("zzid"), authorId);
    QCOMPARE(column("Title"), title);
    QCOMPARE(column("Text"), stored);
    // The notes pass through the same line break conversion as the poem text.
    QCOMPARE(column("js"), QStringLiteral("注\r\n释"));
    QCOMPARE(column("fav"), QStringLiteral("0"));
}

// After a save the main window refreshes the list of the author clicked in the tree, whoever the
// new poem belongs to.
void TestDialogs::newPoemRefreshesTheListOfTheAuthorLastClicked()
{
    m_f.clickNode(QStringLiteral("Au") + m_f.dufu);
    QCOMPARE(m_f.listed(), QStringList {QStringLiteral("[春望]")});
    m_f.menu().mAdd->trigger();
    FrmNewTxt *dialog = DialogsFixture::loaded<FrmNewTxt>();
    dialog->Combo2->setCurrentIndex(1); // 杜甫
    dialog->Text1->setText(QStringLiteral("月夜"));
    click(dialog->XpCommand1);
    // 杜甫 had one poem listed; the new one makes two without another click on the node.
    QCOMPARE(m_f.listed().size(), 2);
    QVERIFY(m_f.listed().join(QString()).contains(QStringLiteral("月夜")));

    // A poem of another author leaves the list as it is.
    m_f.menu().mAdd->trigger();
    // The first dialog unloaded itself on success, so this is a new one and starts on the first
    // author, 李白.
    dialog = DialogsFixture::loaded<FrmNewTxt>();
    dialog->Text1->setText(QStringLiteral("赠汪伦"));
    click(dialog->XpCommand1);
    // Still 杜甫's two poems: the refresh did not switch the list to 李白.
    QCOMPARE(m_f.listed().size(), 2);
    QVERIFY(!m_f.listed().join(QString()).contains(QStringLiteral("赠汪伦")));
}

// The era is added before the dialog opens, because the era box is filled while the dialog is
// built.
void TestDialogs::newPoemForAnEraWithoutAuthorsRefuses()
{
    m_f.cat->addEra(QStringLiteral("元"));
    m_f.menu().mAdd->trigger();
    FrmNewTxt *dialog = DialogsFixture::loaded<FrmNewTxt>();
    // The new era stands behind 唐 and 宋, at index 2, and changing to it empties the author box.
    dialog->Combo1->setCurrentIndex(2);
    QCOMPARE(dialog->Combo2->count(), 0);
    dialog->Text1->setText(QStringLiteral("天净沙"));
    // The title is filled in and the template serves as text, so both earlier tests pass and the
    // missing author is what stops the save.
    click(dialog->XpCommand1);
    QCOMPARE(m_f.said(), QStringList {QStringLiteral("exclamation:这个年代还没有作者，请先添加作者！")});
    QCOMPARE(m_f.cat->count(QStringLiteral("shici")), 4);
    QVERIFY(FormRegistry::instance().isLoaded(dialog));
}

// With no poem shown, opening gives no dialog and no message.
void TestDialogs::editPoemDoesNotOpenWithoutAPoem()
{
    // Makes sure of the starting condition; with a current poem the checks below would mean
    // something else.
    QVERIFY(m_f.form->CurrentPoemId().isEmpty());
    m_f.menu().mEdit->trigger();
    QVERIFY(!DialogsFixture::loaded<FrmEditTxt>());
    // FlatCmd12 in the main window is held to the same rule as the menu entry.
    QTest::mouseClick(m_f.form->FlatCmd12, Qt::LeftButton);
    QVERIFY(!DialogsFixture::loaded<FrmEditTxt>());
    QVERIFY(m_f.said().isEmpty());
}

// The author comes from the tree node and the era from its parent, while title, text and notes
// come from the list and the text boxes.
void TestDialogs::editPoemCopiesWhatTheMainWindowShows()
{
    FrmEditTxt *dialog = openEditOn(QStringLiteral("Au") + m_f.libai, 1);
    QVERIFY(dialog);
    QCOMPARE(dialog->poemId(), m_f.jingyesi.toLongLong());
    QCOMPARE(items(dialog->Combo1), (QStringList {QStringLiteral("唐"), QStringLiteral("宋")}));
    QVERIFY(dialog->Combo1->isEditable());
    QCOMPARE(dialog->Combo1->currentText(), QStringLiteral("唐"));
    QCOMPARE(dialog->Text4->text(), QStringLiteral("李白"));
    QCOMPARE(dialog->Text1->text(), QStringLiteral("静夜思"));
    // The plain text box gives its lines separated by LF; CR LF comes back only when the text is
    // stored.
    QCOMPARE(dialog->Text2->toPlainText(), QStringLiteral("床前明月光\n疑是地上霜"));
    QCOMPARE(dialog->Text3->toPlainText(), QStringLiteral("五言绝句"));
}

// The tree selection moves to an era while the poem stays shown. The dialog therefore opens on
// that poem but has no author node to take the two names from.
void TestDialogs::editPoemWithAnEraNodeLeavesAuthorAndEraEmpty()
{
    m_f.clickNode(QStringLiteral("Au") + m_f.libai);
    m_f.showPoem(2);
    m_f.clickNode(QStringLiteral("Type") + m_f.tang);
    m_f.menu().mEdit->trigger();
    FrmEditTxt *dialog = DialogsFixture::loaded<FrmEditTxt>();
    QVERIFY(dialog);
    QCOMPARE(dialog->Text4->text(), QString());
    QCOMPARE(dialog->Combo1->currentText(), QString());
    // Index 2 is 李白's second poem, 将进酒. The id follows the poem shown and not the tree selection.
    QCOMPARE(dialog->poemId(), m_f.jiangjinjiu.toLongLong());
}

// The main window shows only the beginning of a very long text. An edit dialog filled from that
// part would cut the poem on saving, so the whole has to be fetched.
void TestDialogs::editPoemTakesTheWholeOfAHugeText()
{
    // A poem too long for the main window to show whole.
    const QString whole = QStringLiteral("国破山河在，城春草木深。\r\n").repeated(int(Frmmain::kShownLength / 10));
    // One line is 12 characters and CR LF, 14 in all, repeated once per 10 characters of
    // kShownLength. That makes about 1.4 times the shown length, and still 1.3 times with single
    // line breaks. The row is changed before the poem is shown, so the main window reads the long
    // version.
    CatalogueStore::updatePoem(m_f.chunwang.toLongLong(), QStringLiteral("春望"), whole, QStringLiteral("五言律诗"));
    FrmEditTxt *dialog = openEditOn(QStringLiteral("Au") + m_f.dufu, 1);
    QVERIFY(dialog);
    // Confirms that the main window really holds a shortened text. The 100 characters leave room
    // for whatever it shows beyond the cut.
    QVERIFY(m_f.form->Text3->toPlainText().size() < Frmmain::kShownLength + 100);
    // QVERIFY on a plain comparison reports a mismatch without printing the huge texts.
    QVERIFY(EditDialog::stored(dialog->Text2) == whole);
    // Saved without an edit, the poem must come out exactly as it went in.
    click(dialog->XpCommand1);
    QCOMPARE(m_f.said(), QStringList {QStringLiteral("information:诗词修改成功！")});
    QVERIFY(CatalogueStore::readPoem(m_f.chunwang.toLongLong())->text == whole);
}

// An editable QComboBox by default adds the typed text to its list when Enter is pressed. Here
// that would offer an era the catalogue does not have.
void TestDialogs::enterInTheTypableEraBoxAddsNothing()
{
    FrmEditTxt *dialog = openEditOn(QStringLiteral("Au") + m_f.libai, 1);
    QVERIFY(dialog);
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    dialog->Combo1->setFocus();
    // Selecting everything first lets the typed letters replace 唐 instead of being added to it.
    dialog->Combo1->lineEdit()->selectAll();
    QTest::keyClicks(dialog->Combo1->lineEdit(), QStringLiteral("yuan"));
    QTest::keyClick(dialog->Combo1->lineEdit(), Qt::Key_Return);
    QTest::keyClick(dialog->Combo1->lineEdit(), Qt::Key_Enter);
    QCOMPARE(items(dialog->Combo1), (QStringList {QStringLiteral("唐"), QStringLiteral("宋")}));
    // The typed text stays in the box; it just does not become an entry.
    QCOMPARE(dialog->Combo1->currentText(), QStringLiteral("yuan"));
    QVERIFY(FormRegistry::instance().isLoaded(dialog));
    QVERIFY(m_f.said().isEmpty());
    QCOMPARE(m_f.cat->count(QStringLiteral("niandai")), 2);
}

// Unlike a new poem, an edited one may take the title of another poem. Spaces around a title are
// kept, but a title of spaces alone is refused.
void TestDialogs::editPoemChecksAndWrites_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<bool>("written");
    QTest::newRow("blank title") << QStringLiteral(" ") << QStringLiteral("诗")
                                 << QStringList {QStringLiteral("exclamation:请输入诗词的标题！")} << false;
    QTest::newRow("emptied text") << QStringLiteral("夜思") << QString()
                                  << QStringList {QStringLiteral("exclamation:请输入诗词的正文！")} << false;
    QTest::newRow("changed") << QStringLiteral(" 夜思 ") << QStringLiteral("床前\n明月光")
                             << QStringList {QStringLiteral("information:诗词修改成功！")} << true;
    QTest::newRow("another poem's title is allowed")
        << QStringLiteral("春望") << QStringLiteral("诗") << QStringList {QStringLiteral("information:诗词修改成功！")} << true;
}

// Fills all the boxes, then checks which columns follow: title, text and notes change, while the
// author and fav stay as they were.
void TestDialogs::editPoemChecksAndWrites()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QStringList, said);
    QFETCH(bool, written);
    FrmEditTxt *dialog = openEditOn(QStringLiteral("Au") + m_f.libai, 1);
    // Another era and author are entered on purpose. The zzid check below shows that neither is
    // written and the poem stays with 李白.
    dialog->Combo1->setEditText(QStringLiteral("宋"));
    dialog->Text4->setText(QStringLiteral("苏轼"));
    dialog->Text1->setText(title);
    dialog->Text2->setPlainText(text);
    dialog->Text3->setPlainText(QStringLiteral("新\n注"));
    click(dialog->XpCommand1);
    QCOMPARE(m_f.said(), said);
    QCOMPARE(FormRegistry::instance().isLoaded(dialog), !written);
    const auto column = [&](const char *name) {
        return m_f.cat->value(QStringLiteral("shici"), m_f.jingyesi, QString::fromLatin1(name)).toString();
    };
    QCOMPARE(column("zzid"), m_f.libai);
    QCOMPARE(column("fav"), QStringLiteral("0"));
    // For a refused row the old title in the catalogue shows that nothing was saved.
    if (!written) {
        QCOMPARE(column("Title"), QStringLiteral("静夜思"));
        return;
    }
    QCOMPARE(column("Title"), title);
    QCOMPARE(column("Text"), QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    QCOMPARE(column("js"), QStringLiteral("新\r\n注"));
    // The main window keeps the old title until the poem is shown again.
    QCOMPARE(m_f.listed().first(), QStringLiteral("[静夜思]"));
}

// The poem disappears while its dialog is open, so the update finds no row. The dialog reports the
// error and closes, unlike after a blank title or text, where it stays open.
void TestDialogs::editPoemAfterThePoemWasDeletedReportsAnError()
{
    FrmEditTxt *dialog = openEditOn(QStringLiteral("Au") + m_f.libai, 1);
    QVERIFY(CatalogueStore::deletePoem(m_f.jingyesi.toLongLong()));
    click(dialog->XpCommand1);
    QCOMPARE(m_f.said(), QStringList {QStringLiteral("critical:修改诗词时发生错误！")});
    QVERIFY(!FormRegistry::instance().isLoaded(dialog));
    // The other three poems are as before, and the failed save did not bring the deleted one back.
    QCOMPARE(m_f.poemRows(), (QStringList {QStringLiteral("将进酒:1"), QStringLiteral("春望:0"), QStringLiteral("水调歌头:1")}));
}

// The dialog is not modal, so the main window can move on to another poem meanwhile. The save must
// go to the id kept when the dialog was filled.
void TestDialogs::editPoemSavesToThePoemItWasFilledFrom()
{
    FrmEditTxt *dialog = openEditOn(QStringLiteral("Au") + m_f.libai, 1);
    m_f.clickNode(QStringLiteral("Au") + m_f.dufu);
    m_f.showPoem(1);
    // Without this check the test could pass simply because the main window had never left the
    // first poem.
    QCOMPARE(m_f.form->CurrentPoemId(), m_f.chunwang);
    dialog->Text1->setText(QStringLiteral("夜思"));
    click(dialog->XpCommand1);
    QCOMPARE(m_f.said(), QStringList {QStringLiteral("information:诗词修改成功！")});
    QCOMPARE(m_f.cat->value(QStringLiteral("shici"), m_f.jingyesi, QStringLiteral("Title")).toString(), QStringLiteral("夜思"));
    // The poem now shown in the main window keeps both its title and its text.
    QCOMPARE(m_f.cat->value(QStringLiteral("shici"), m_f.chunwang, QStringLiteral("Title")).toString(), QStringLiteral("春望"));
    QCOMPARE(
        m_f.cat->value(QStringLiteral("shici"), m_f.chunwang, QStringLiteral("Text")).toString(), QStringLiteral("国破山河在"));
}

// Supplies main() with a plain QApplication and runs the class. The include below brings in the
// code moc generates for a Q_OBJECT class declared in a source file, without which the test would
// not link.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
