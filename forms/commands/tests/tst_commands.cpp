// The commands of the main window through the fake platform: the menus, each
// entry beside its toolbar twin, favourites, delete, copy, save, help and the
// about box.
#include "buttons/flatcmd.h"
#include "chrome/box.h"
#include "commands/frmabout.h"
#include "commands/poemcommands.h"
#include "commandsfixture.h"
#include "platform/addresses.h"
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "store/cataloguestore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// Flattens a message into one line, so outcome() can compare whole messages as strings and a
// mismatch prints readably. The enums are written as their numbers. The text goes in last, so a
// place marker such as %1 inside it would not be filled by a later arg().
QString describe(const Platform::Message &message)
{
    return u"%1 icon %2 buttons %3 default %4: %5"_s.arg(message.title)
        .arg(int(message.icon))
        .arg(int(message.buttons))
        .arg(int(message.defaultAnswer))
        .arg(message.text);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// The file is closed, and its bytes flushed, when the function returns, so a command may open the
// path straight afterwards. A failed check here returns from this helper alone; the calling test
// runs on, already marked as failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Limits the size of any file this process writes, for one scope: a write
// past the limit stops short, as on a full disk.
class FileSizeLimit
{
public:
    // SIGXFSZ has to be ignored first: by default it ends the process at the limit, while ignored
    // it lets the write fail with EFBIG. Only the soft limit is lowered. The hard limit keeps its
    // old value, since an unprivileged process could not raise it again and the destructor could
    // not restore the limit.
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        const rlimit limit {bytes, m_previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts the soft limit back. SIGXFSZ stays ignored for the rest of the process.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_previous); }
    // A copy would restore the old limit when it went out of scope, while the first object is
    // still meant to hold it down.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    // The limits found at construction; the hard limit is reused for the lowered setting, and the
    // pair is restored at the end.
    rlimit m_previous {};
};

} // namespace

// Drives the commands through menu entries, buttons and keys, then reads the result from three
// places: the widgets, the catalogue rows and what the fake platform recorded. init() and
// cleanup() give each test function, and each data row, its own window and catalogue, so ids and
// messages do not carry over.
class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menusHoldEveryEntryInOrder();
    void menuFormLoadsOnFirstUseAndExitUnloadsAll();
    void twinsGiveTheSameResult_data();
    void twinsGiveTheSameResult();
    void dialogEntriesRaiseTheirHooks();
    void favouriteOfferIsSharedByFourControls();
    void favouriteMessageNamesThePoemChanged();
    void favouritesList();
    void deletePoemNamesAndDeletesTheSelectedItem();
    void deletePoemRefusesAnIdTwoPoemsShare();
    void deleteAuthor();
    void undoDeleteBringsBackTheLastDeletes();
    void ctrlZUndoesOnlyWhereNoTextBoxHasTheFocus_data();
    void ctrlZUndoesOnlyWhereNoTextBoxHasTheFocus();
    void undoDeleteRefusesAnIdTakenMeanwhile();
    void copyPoem();
    void copyAndSaveTakeTheWholeOfAHugeText();
    void savePoemAppendsInCodePage936();
    void saveFailureLeavesTheFile_data();
    void saveFailureLeavesTheFile();
    void saveFailureReasonsAreChinese_data();
    void saveFailureReasonsAreChinese();
    void helpAndUpdateOpenTheirPages();
    void pagesThatCannotBeOpenedAreNamed_data();
    void pagesThatCannotBeOpenedAreNamed();
    void aboutBox();

private:
    // Looked up at each call, so it follows the fixture through a tearDown() and setUp() inside a
    // test. A reference kept from before such a rebuild must not be used after it.
    FakePlatform &fake() { return **m_f.fake; }
    // Whether the undo entry is enabled as the Edit menu opens.
    bool undoOffered();
    // Deletes 将进酒 (a favourite), then 苏轼 with 水调歌头, answering yes.
    void deleteAPoemThenAnAuthor();
    // The texts of the messages raised since the list was last cleared, oldest first.
    QStringList messageTexts() const;
    // Everything a command can change, one line each.
    QStringList outcome();

    // Set up with the fake platform, the default of setUp(); fake() and messageTexts() depend on
    // that.
    CommandsFixture m_f;
    // How often a new or edit request was signalled in the current pass of
    // twinsGiveTheSameResult(), which resets it before each pass.
    int m_hooks = 0;
};

void TestCommands::initTestCase()
{
    Fonts::install();
}

// QTest calls this before each test function and again before each of its data rows.
void TestCommands::init()
{
    m_f.setUp();
}

// Runs after a failed test too, so a broken one does not leave its window to the next.
void TestCommands::cleanup()
{
    m_f.tearDown();
}

QStringList TestCommands::messageTexts() const
{
    QStringList texts;
    for (const Platform::Message &message : (*m_f.fake)->messages)
        texts << message.text;
    return texts;
}

// Takes a snapshot that two runs can be compared by. Its lines contain ids, so equal outcomes from
// two set-ups rely on the fixture adding its rows in the same order each time. It calls menu(),
// which loads the menu form if no command has done so yet.
QStringList TestCommands::outcome()
{
    QStringList lines;
    for (const Platform::Message &message : fake().messages)
        lines << u"message "_s + describe(message);
    lines << u"list "_s + m_f.listed().join(u' ');
    lines << u"rows "_s + m_f.poemRows().join(u' ');
    lines << u"tree "_s + m_f.treeKeys().join(u' ');
    // The three text boxes are joined with a bar, so a text that ended up in the wrong box changes
    // the line.
    lines << u"view "_s
            + QStringList {m_f.form->Text2->toPlainText(), m_f.form->Text3->toPlainText(), m_f.form->Text4->toPlainText()}.join(
                u'|');
    lines << u"clipboard "_s + fake().clipboard;
    lines << u"shown poem "_s + m_f.form->CurrentPoemId();
    lines << u"offer %1 %2 %3 %4"_s.arg(m_f.form->FlatCmd14->isVisible())
                 .arg(m_f.form->FlatCmd15->isVisible())
                 .arg(m_f.menu().Add->isVisible())
                 .arg(m_f.menu().NoAdd->isVisible());
    lines << u"hooks "_s + QString::number(m_hooks);
    return lines;
}

void TestCommands::menusHoldEveryEntryInOrder()
{
    FrmMenu &menu = m_f.menu();
    // Writes an entry as its object name and its text, with "-" for a separator and a mark if it
    // is hidden. One list comparison thus covers order, names, captions, separators and visibility
    // at once. NoAdd is the hidden one here, because no favourite is shown.
    const auto entries = [](const QMenu *popup) {
        QStringList names;
        for (const QAction *entry : popup->actions())
            names << entry->objectName() + u' ' + (entry->isSeparator() ? u"-"_s : entry->text())
                    + (entry->isVisible() ? QString() : u" (hidden)"_s);
        return names;
    };
    QCOMPARE(menu.File->title(), u"文件"_s);
    QCOMPARE(entries(menu.File),
        QStringList({u"Save 保存到文件(&S)"_s, u"LineC -"_s, u"Exit 退出软件(&E)"_s, u"LineExport -"_s, u"mExport 导出…(&X)"_s,
            u"mRestore 恢复备份(&B)…"_s}));
    QCOMPARE(menu.Edit->title(), u"编辑"_s);
    QCOMPARE(entries(menu.Edit),
        QStringList({u"mAddUser 新增作者(&A)"_s, u"mAddYear 新增年代(&Y)"_s, u"mAdd 新增诗词(&D)"_s, u"mEdit 编辑诗词(&E)"_s,
            u"mDell 删除诗词(&K)"_s, u"mMoveUser 删除作者(&M)"_s, u"LineED -"_s, u"Copy 复制诗词(&C)"_s, u"LineUndo -"_s,
            u"mUndo 撤销删除(&U)"_s}));
    QCOMPARE(menu.ChaKan->title(), u"查看"_s);
    QCOMPARE(entries(menu.ChaKan),
        QStringList({u"Home 第一篇(&H)"_s, u"LineB -"_s, u"ShangYiYe 上一篇(&P)"_s, u"Next 下一篇(&N)"_s, u"LineView -"_s,
            u"mEndShow 最后篇(&E)"_s, u"LineGGG -"_s, u"mRefresh 刷新列表(&R)"_s,
            // Beyond the design, behind a line of its own.
            u"LineRead -"_s, u"mRead 阅读窗口(&W)\tF11"_s, u"mRandom 随机一首(&Z)"_s, u"mWellKnown 只选名篇(&K)"_s,
            u"mFind 高级搜索(&Q)\tCtrl+Shift+F"_s}));
    QCOMPARE(menu.ShouChang->title(), u"收藏"_s);
    QCOMPARE(entries(menu.ShouChang),
        QStringList({u"Add 收藏当前诗词(&F)"_s, u"NoAdd 取消收藏诗词(&C) (hidden)"_s, u"GuanLi 查看我的收藏(&G)"_s}));
    QCOMPARE(menu.Help->title(), u"帮助"_s);
    QCOMPARE(entries(menu.Help), QStringList({u"oHelp 在线帮助(&H)"_s, u"Update 在线升级(&U)"_s, u"About 关于软件(&A)"_s}));

    // The command toolbar beside the poem view, with its tool tips.
    const QList<std::pair<FlatCmd *, QString>> toolbar = {
        {m_f.form->FlatCmd13, u"新增诗词"_s},
        {m_f.form->FlatCmd12, u"编辑诗词"_s},
        {m_f.form->FlatCmd11, u"删除诗词"_s},
        {m_f.form->FlatCmd10, u"复制诗词"_s},
        {m_f.form->FlatCmd14, u"收藏诗词"_s},
        {m_f.form->FlatCmd15, u"取消收藏"_s},
    };
    // Buttons are 25 wide at a pitch of 26: 4, 30, 56, 82, 108. The sixth would fall at 134, but
    // the cap below keeps it at 108, on top of the fifth. The order of the table above therefore
    // matters.
    int left = 4;
    for (const auto &[button, tip] : toolbar) {
        QCOMPARE(button->parentWidget(), m_f.form->Box4);
        QCOMPARE(button->geometry(), QRect(left, 3, 25, 19));
        QCOMPARE(button->toolTip(), tip);
        QCOMPARE(button->accessibleName(), tip);
        QCOMPARE(button->Picture().ownSize(), QSize(16, 16));
        // The two favourite buttons share the last spot.
        left = qMin(left + 26, 108);
    }
}

void TestCommands::menuFormLoadsOnFirstUseAndExitUnloadsAll()
{
    // Reads the registry by object name, in the order it keeps the forms.
    const auto loadedNames = [] {
        QStringList names;
        for (const QWidget *form : FormRegistry::instance().forms())
            names << form->objectName();
        return names;
    };
    // Attaching the commands has not loaded the menu form; the fixture must not call menu() before
    // this check, or the form would already be there.
    QCOMPARE(loadedNames(), QStringList {u"Frmmain"_s});
    // A toolbar button runs its twin entry, and that loads the form.
    QTest::mouseClick(m_f.form->FlatCmd10, Qt::LeftButton);
    QCOMPARE(loadedNames(), QStringList({u"Frmmain"_s, u"FrmMenu"_s}));
    QCOMPARE(messageTexts(), QStringList {u"诗词内容已经复制到剪贴板！"_s});
    // Loaded does not mean shown: the form holds the menus and stays hidden itself.
    QVERIFY(m_f.menu().isHidden());

    bool ended = false;
    // Takes over the callback run when the last form unloads, so the test can see that Exit
    // reached that point.
    FormRegistry::instance().setOnEmpty([&ended] { ended = true; });
    m_f.menu().Exit->trigger();
    QVERIFY(ended);
    QCOMPARE(loadedNames(), QStringList());
}

// Crosses five states of the window with the commands that have a toolbar twin. The three states
// with a poem shown give six rows each, the other two give five, as NoAdd is left out: 28 rows in
// all.
void TestCommands::twinsGiveTheSameResult_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("authorClicked");
    QTest::addColumn<int>("shown"); // the list index of the poem shown, 0 for none
    QTest::addColumn<bool>("eraSelected");
    QTest::addColumn<bool>("deletedMeanwhile");
    QTest::addColumn<QStringList>("messages");

    // One situation to bring the window into before the command runs; the flags are applied in the
    // order they are declared.
    struct State
    {
        const char *name;
        bool authorClicked;
        bool poemShown;
        bool eraSelected;
        bool deletedMeanwhile;
    };
    const State states[] = {
        {"empty list", false, false, false, false},
        {"no poem shown", true, false, false, false},
        {"era node selected", true, true, true, false},
        {"poem shown", true, true, false, false},
        {"poem deleted meanwhile", true, true, false, true},
    };
    // "shown" says that a poem is in view, "there" that it also still exists in the catalogue. In
    // the last state the two differ, which separates commands that need the row from those that do
    // not.
    for (const State &state : states) {
        const bool shown = state.poemShown;
        const bool there = shown && !state.deletedMeanwhile;
        // Adds one row named after entry and state, such as "mDell, poem shown". It captures the
        // state by reference, so it is used only inside this turn of the loop.
        const auto row = [&state](const char *entry, const char *button, int shownIndex, const QStringList &messages) {
            QTest::addRow("%s, %s", entry, state.name)
                << QString::fromLatin1(entry) << QString::fromLatin1(button) << state.authorClicked << shownIndex
                << state.eraSelected << state.deletedMeanwhile << messages;
        };
        // The expectation follows "shown" and not "there": for a poem deleted meanwhile the
        // command still asks, and still reports the deletion as done.
        row("mDell", "FlatCmd11", shown ? 1 : 0,
            shown ? QStringList({u"确定要删除诗词 静夜思 吗？"_s, u"所选择的诗词已经删除！"_s}) : QStringList());
        // Copy has no precondition; it reports success even with nothing in view.
        row("Copy", "FlatCmd10", shown ? 1 : 0, {u"诗词内容已经复制到剪贴板！"_s});
        row("Add", "FlatCmd14", shown ? 1 : 0, there ? QStringList {u"静夜思  已经添加到收藏夹！"_s} : QStringList());
        // Removing is offered only once a favourite is shown.
        if (shown)
            row("NoAdd", "FlatCmd15", 2, there ? QStringList {u"将进酒  已经从收藏夹移除！"_s} : QStringList());
        // The two dialog entries give no message in any state; what they do shows up in the hook
        // count instead.
        row("mAdd", "FlatCmd13", shown ? 1 : 0, {});
        row("mEdit", "FlatCmd12", shown ? 1 : 0, {});
    }
}

// Runs the same steps twice, first through the menu entry and then through the button, and
// compares the two snapshots. The messages are also checked in each pass against the data row, so
// that two equally wrong passes do not agree unnoticed.
void TestCommands::twinsGiveTheSameResult()
{
    QFETCH(QString, entry);
    QFETCH(QString, button);
    QFETCH(bool, authorClicked);
    QFETCH(int, shown);
    QFETCH(bool, eraSelected);
    QFETCH(bool, deletedMeanwhile);
    QFETCH(QStringList, messages);

    QStringList outcomes[2];
    for (const bool viaButton : {false, true}) {
        // The second pass needs the catalogue as it was at first, since the command of the first
        // pass may have deleted or marked a poem.
        if (viaButton) {
            m_f.tearDown();
            m_f.setUp();
        }
        m_hooks = 0;
        // Fetched after the rebuild, because the form of the first pass went with its window. The
        // connections below are made anew for the same reason.
        FrmMenu &menu = m_f.menu();
        for (const auto hook : {&FrmMenu::newPoemRequested, &FrmMenu::editPoemRequested})
            connect(&menu, hook, this, [this] { ++m_hooks; });
        // The order of these steps matters. Clicking the author fills the list that showPoem()
        // picks from, and the era is selected afterwards, so the poem stays in view while the tree
        // points elsewhere.
        if (authorClicked)
            m_f.clickNode(u"Au"_s + m_f.libai);
        if (shown)
            m_f.showPoem(shown);
        if (eraSelected)
            m_f.clickNode(u"Type"_s + m_f.tang);
        // Deletes through the store, behind the window's back: the list and the view still show
        // the poem.
        if (deletedMeanwhile)
            QVERIFY(CatalogueStore::deletePoem(CatalogueStore::idFromText(m_f.form->CurrentPoemId())));

        if (viaButton) {
            auto *twin = m_f.form->findChild<FlatCmd *>(button);
            // A hidden twin would not stand for something the user can do, so visibility is part
            // of the check, here and for the menu entry.
            QVERIFY(twin && twin->isVisible());
            QTest::mouseClick(twin, Qt::LeftButton);
        } else {
            auto *choice = menu.findChild<QAction *>(entry);
            QVERIFY(choice && choice->isVisible());
            choice->trigger();
        }
        QCOMPARE(messageTexts(), messages);
        // The bool serves as the index: 0 for the menu entry, 1 for the button.
        outcomes[viaButton] = outcome();
    }
    QCOMPARE(outcomes[true], outcomes[false]);
    // Equal outcomes alone would also hold if neither control raised its signal, so the count is
    // checked too. The list search matches a whole line, so "hooks 10" would not pass.
    if (entry == u"mAdd"_s || entry == u"mEdit"_s)
        QVERIFY(outcomes[false].contains(u"hooks 1"_s));
}

// These entries only emit a signal and leave the dialog to whoever is connected. With nothing
// connected but the spy, no message may appear.
void TestCommands::dialogEntriesRaiseTheirHooks()
{
    FrmMenu &menu = m_f.menu();
    const QList<std::pair<QAction *, void (FrmMenu::*)()>> hooks = {
        {menu.mAddUser, &FrmMenu::addAuthorRequested},
        {menu.mAddYear, &FrmMenu::addEraRequested},
        {menu.mAdd, &FrmMenu::newPoemRequested},
        {menu.mEdit, &FrmMenu::editPoemRequested},
    };
    for (const auto &[entry, signal] : hooks) {
        // A new spy for each entry starts counting from zero.
        QSignalSpy raised(&menu, signal);
        entry->trigger();
        QCOMPARE(raised.count(), 1);
    }
    QVERIFY(fake().messages.isEmpty());
}

void TestCommands::favouriteOfferIsSharedByFourControls()
{
    // The order is add button, add entry, remove button, remove entry, so the two valid states
    // below read as pairs. A button and an entry that disagree match neither.
    const auto offer = [this] {
        return QList<bool> {m_f.form->FlatCmd14->isVisible(), m_f.menu().Add->isVisible(), m_f.form->FlatCmd15->isVisible(),
            m_f.menu().NoAdd->isVisible()};
    };
    // Exactly one pair is offered at a time, also when no poem is shown.
    const QList<bool> addOffered {true, true, false, false};
    const QList<bool> removeOffered {false, false, true, true};

    // Before any poem is shown both add controls do nothing.
    QCOMPARE(offer(), addOffered);
    m_f.menu().Add->trigger();
    QTest::mouseClick(m_f.form->FlatCmd14, Qt::LeftButton);
    QVERIFY(fake().messages.isEmpty());
    QCOMPARE(offer(), addOffered);

    // Marks by menu and unmarks by button, checking after each step that the catalogue changed and
    // that all four controls switched, whichever of them was used.
    m_f.clickNode(u"Au"_s + m_f.libai);
    m_f.showPoem(1);
    m_f.menu().Add->trigger();
    QCOMPARE(m_f.cat->value(u"shici"_s, m_f.jingyesi, u"fav"_s).toString(), u"1"_s);
    QCOMPARE(offer(), removeOffered);
    QTest::mouseClick(m_f.form->FlatCmd15, Qt::LeftButton);
    QCOMPARE(m_f.cat->value(u"shici"_s, m_f.jingyesi, u"fav"_s).toString(), u"0"_s);
    QCOMPARE(offer(), addOffered);
    QCOMPARE(fake().messages.size(), 2);
    for (const Platform::Message &message : fake().messages) {
        QCOMPARE(message.title, u"提示"_s);
        QCOMPARE(message.icon, Platform::Icon::Information);
    }

    // Showing a favourite offers "remove"; the menu form, loaded afresh, too.
    m_f.showPoem(2);
    QCOMPARE(offer(), removeOffered);
    // After the rebuild the menu form is first loaded by offer(), when the favourite is already in
    // view. It must therefore take over the current state on loading and cannot rely on having
    // heard of the change.
    m_f.tearDown();
    m_f.setUp();
    m_f.clickNode(u"Au"_s + m_f.libai);
    m_f.showPoem(2);
    QCOMPARE(offer(), removeOffered);
}

void TestCommands::favouriteMessageNamesThePoemChanged()
{
    // The favourite commands work on the poem shown, not on the item selected in the list; here
    // the two are made to differ.
    m_f.clickNode(u"Au"_s + m_f.libai);
    m_f.showPoem(1);
    // The list's current item moves to another poem without showing it...
    m_f.form->ListView1->setSelectedIndex(2);
    m_f.menu().Add->trigger();
    // ...and the message names the poem that was marked.
    QCOMPARE(messageTexts(), QStringList {u"静夜思  已经添加到收藏夹！"_s});
    QCOMPARE(m_f.cat->value(u"shici"_s, m_f.jiangjinjiu, u"fav"_s).toString(), u"1"_s);

    // With no list item at all the marked poem is named too.
    m_f.form->showPoemList({});
    m_f.menu().NoAdd->trigger();
    // The message of the first command is still in the list, hence last().
    QCOMPARE(messageTexts().last(), u"静夜思  已经从收藏夹移除！"_s);
    QCOMPARE(m_f.cat->value(u"shici"_s, m_f.jingyesi, u"fav"_s).toString(), u"0"_s);
}

void TestCommands::favouritesList()
{
    // Starts from a poem that is no favourite, so that a view replaced by the favourites would be
    // noticed.
    m_f.clickNode(u"Au"_s + m_f.dufu);
    m_f.showPoem(1);
    const QString view = m_f.form->Text3->toPlainText();
    // Only the list is replaced. Its first item becomes current, yet poem and author stay as they
    // were, and the author is what the refresh further down returns to.
    m_f.menu().GuanLi->trigger();
    QCOMPARE(m_f.listed(), QStringList({u"[将进酒]"_s, u"水调歌头"_s}));
    QVERIFY(fake().messages.isEmpty());
    QCOMPARE(m_f.form->Text3->toPlainText(), view);
    QCOMPARE(m_f.form->CurrentAuthorId(), m_f.dufu);

    // Unmarking leaves the poem listed until the list is refilled.
    m_f.showPoem(1);
    m_f.menu().NoAdd->trigger();
    QCOMPARE(m_f.listed(), QStringList({u"[将进酒]"_s, u"水调歌头"_s}));
    // The list command goes back to the author last clicked.
    m_f.menu().mRefresh->trigger();
    QCOMPARE(m_f.listed(), QStringList {u"[春望]"_s});

    // With no favourites the list keeps what it shows.
    QVERIFY(CatalogueStore::setFavourite(CatalogueStore::idFromText(m_f.shuidiao), false));
    // 将进酒 was unmarked above, so 水调歌头 was the only favourite left and the catalogue now has none.
    fake().messages.clear();
    m_f.menu().GuanLi->trigger();
    QCOMPARE(messageTexts(), QStringList {u"当前收藏夹中没有任何诗词！"_s});
    QCOMPARE(fake().messages.constFirst().icon, Platform::Icon::Information);
    QCOMPARE(m_f.listed(), QStringList {u"[春望]"_s});
}

// Deleting goes by the selected list item, unlike the favourite commands, which go by the poem
// shown. Poem 1 is in view and item 2 is selected throughout, so the wrong choice would delete
// 静夜思.
void TestCommands::deletePoemNamesAndDeletesTheSelectedItem()
{
    m_f.clickNode(u"Au"_s + m_f.libai);
    m_f.showPoem(1);
    m_f.form->ListView1->setSelectedIndex(2);

    // No: nothing changes.
    fake().answers = {Platform::Answer::No};
    m_f.menu().mDell->trigger();
    QCOMPARE(fake().messages.size(), 1);
    // Refers into the recorded messages, so it is read before the list is cleared.
    const Platform::Message &question = fake().messages.constFirst();
    QCOMPARE(question.text, u"确定要删除诗词 将进酒 吗？"_s);
    QCOMPARE(question.title, u"提示"_s);
    QCOMPARE(question.icon, Platform::Icon::Question);
    QCOMPARE(question.buttons, Platform::Buttons::YesNo);
    QCOMPARE(question.defaultAnswer, Platform::Answer::Yes);
    QCOMPARE(m_f.poemRows().size(), 4);

    // Yes: the selected item's poem goes, the shown poem stays in view.
    fake().messages.clear();
    // The one queued answer was used up by the first question; with none left the fake agrees, and
    // the poem is deleted.
    m_f.menu().mDell->trigger();
    QCOMPARE(messageTexts(), QStringList({u"确定要删除诗词 将进酒 吗？"_s, u"所选择的诗词已经删除！"_s}));
    QCOMPARE(fake().messages.last().icon, Platform::Icon::Information);
    QCOMPARE(m_f.poemRows(), QStringList({u"静夜思:0"_s, u"春望:0"_s, u"水调歌头:1"_s}));
    // No title is in brackets: after a deletion no item is selected. That keeps a repeated command
    // from deleting the neighbour.
    QCOMPARE(m_f.listed(), QStringList {u"静夜思"_s});
    // The catalogue keeps CR LF, while the text box gives back a bare line feed.
    QCOMPARE(m_f.form->Text3->toPlainText(), u"床前明月光\n疑是地上霜"_s);
    QCOMPARE(m_f.form->CurrentPoemId(), m_f.jingyesi);

    // A second deletion waits for another item to be picked.
    fake().messages.clear();
    m_f.menu().mDell->trigger();
    QVERIFY(fake().messages.isEmpty());
    QCOMPARE(m_f.poemRows().size(), 3);
}

void TestCommands::deletePoemRefusesAnIdTwoPoemsShare()
{
    // A catalogue made by hand, whose poems' id is no key: 将进酒 has the id
    // of 静夜思, so the list's two items both name that poem.
    m_f.cat->db().execute(
        u"CREATE TABLE copied AS SELECT * FROM shici; DROP TABLE shici;"
        " ALTER TABLE copied RENAME TO shici; UPDATE shici SET id = %1 WHERE Title = '将进酒'"_s.arg(m_f.jingyesi));
    // The list looks its titles up by id, so both items show 静夜思 although one row is titled 将进酒.
    // The titles cannot tell the user, or the command, which row is meant.
    m_f.clickNode(u"Au"_s + m_f.libai);
    m_f.showPoem(1);
    m_f.form->ListView1->setSelectedIndex(2);
    QCOMPARE(m_f.listed(), (QStringList {u"静夜思"_s, u"[静夜思]"_s}));
    // Taken after the ids were changed, as the refusal must leave this altered state alone.
    const QStringList before = m_f.poemRows();

    // Yes: nothing is deleted, neither the item's poem nor the other one,
    // and the user is told why.
    fake().answers = {Platform::Answer::Yes};
    m_f.menu().mDell->trigger();
    QCOMPARE(messageTexts(),
        QStringList({u"确定要删除诗词 静夜思 吗？"_s,
            u"目录中有不止一首诗词的编号是 %1，无法确定是其中的哪一首，没有删除任何诗词。"_s.arg(m_f.jingyesi)}));
    QCOMPARE(fake().messages.last().title, u"提示"_s);
    QCOMPARE(fake().messages.last().icon, Platform::Icon::Critical);
    QCOMPARE(m_f.poemRows(), before);
    QCOMPARE(m_f.listed().size(), 2);
}

void TestCommands::deleteAuthor()
{
    // An era node: nothing, not even a message.
    m_f.clickNode(u"Type"_s + m_f.tang);
    // The command acts on the tree's current node, and an era is not an author.
    m_f.menu().mMoveUser->trigger();
    QVERIFY(fake().messages.isEmpty());

    m_f.clickNode(u"Au"_s + m_f.libai);
    m_f.showPoem(1);
    fake().answers = {Platform::Answer::No};
    m_f.menu().mMoveUser->trigger();
    QCOMPARE(fake().messages.size(), 1);
    const Platform::Message &question = fake().messages.constFirst();
    QCOMPARE(question.text, u"确定要删除作者 李白 及相关的诗词吗？"_s);
    QCOMPARE(question.icon, Platform::Icon::Question);
    QCOMPARE(question.buttons, Platform::Buttons::YesNo);
    QCOMPARE(question.defaultAnswer, Platform::Answer::Yes);
    // Refusing leaves the author in place along with the poems.
    QCOMPARE(m_f.cat->count(u"zuozhe"_s), 3);

    // The list shows another author's poems by now; it is cleared all the same.
    m_f.form->showPoemList({CatalogueStore::idFromText(m_f.chunwang)});
    fake().messages.clear();
    m_f.menu().mMoveUser->trigger();
    QCOMPARE(messageTexts(), QStringList({u"确定要删除作者 李白 及相关的诗词吗？"_s, u"选定的作者及相关诗词已经删除！"_s}));
    QCOMPARE(m_f.cat->count(u"zuozhe"_s), 2);
    QCOMPARE(m_f.poemRows(), QStringList({u"春望:0"_s, u"水调歌头:1"_s}));
    // The biography outlives its author: only the author and the poems are removed.
    QCOMPARE(CatalogueStore::biography(CatalogueStore::idFromText(m_f.libai)), std::optional<QString>(u"字太白"_s));
    QVERIFY(!m_f.node(u"Au"_s + m_f.libai));
    QCOMPARE(m_f.listed(), QStringList());
    QCOMPARE(m_f.form->Text3->toPlainText(), u"床前明月光\n疑是地上霜"_s);
    // No other node takes its place: a second deletion needs a new pick.
    QCOMPARE(m_f.form->TreeV->currentItem(), nullptr);
    // The window still remembers the deleted author, as the view still shows one of the poems. The
    // second command does nothing all the same, because it goes by the tree, where no node is
    // current.
    QCOMPARE(m_f.form->CurrentAuthorId(), m_f.libai);
    fake().messages.clear();
    m_f.menu().mMoveUser->trigger();
    QVERIFY(fake().messages.isEmpty());
}

// The entry's state is brought up to date when the menu opens, so reading isEnabled() without
// opening it could give a stale answer.
bool TestCommands::undoOffered()
{
    FrmMenu &menu = m_f.menu();
    menu.PopupMenu(menu.Edit, m_f.form->FlatCmd3);
    const bool offered = menu.mUndo->isEnabled();
    // Closed again, since an open popup would take the mouse and key events of the steps that
    // follow.
    menu.Edit->hide();
    return offered;
}

// The order is fixed because undo works backwards: the first undo brings back 苏轼 with one poem,
// the second 将进酒. Both questions are agreed to by the fake, with no answers queued. A failed check
// returns from this helper only.
void TestCommands::deleteAPoemThenAnAuthor()
{
    m_f.clickNode(u"Au"_s + m_f.libai);
    m_f.showPoem(1);
    m_f.form->ListView1->setSelectedIndex(2);
    m_f.menu().mDell->trigger();
    m_f.clickNode(u"Au"_s + m_f.sushi);
    m_f.menu().mMoveUser->trigger();
    QCOMPARE(m_f.poemRows(), QStringList({u"静夜思:0"_s, u"春望:0"_s}));
    QCOMPARE(messageTexts(),
        QStringList({u"确定要删除诗词 将进酒 吗？"_s, u"所选择的诗词已经删除！"_s, u"确定要删除作者 苏轼 及相关的诗词吗？"_s,
            u"选定的作者及相关诗词已经删除！"_s}));
    // Callers then see just the messages of their own steps.
    fake().messages.clear();
}

void TestCommands::undoDeleteBringsBackTheLastDeletes()
{
    // Nothing kept: the entry is disabled, and Ctrl+Z does nothing.
    QVERIFY(!undoOffered());
    // The tree is given the focus because in a text box the same keys do not reach this command.
    m_f.form->TreeV->setFocus();
    QTest::keyClick(m_f.form->TreeV, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(fake().messages.isEmpty());

    // Title and favourite mark of all four poems in id order; the comparison near the end
    // therefore shows that the marks and the order of the ids came back too.
    const QStringList rows = m_f.poemRows();
    deleteAPoemThenAnAuthor();
    QVERIFY(undoOffered());

    // The author first, from the menu: back in the tree, current, with
    // their poems listed.
    m_f.menu().mUndo->trigger();
    QCOMPARE(messageTexts(), QStringList {u"删除的作者 苏轼 及相关诗词已经恢复！"_s});
    QCOMPARE(fake().messages.constFirst().title, u"提示"_s);
    QCOMPARE(fake().messages.constFirst().icon, Platform::Icon::Information);
    // The era of 苏轼 stayed in the tree, and the author returns below it as the current node.
    QCOMPARE(m_f.treeKeys(),
        QStringList(
            {u"Type"_s + m_f.tang, u"Au"_s + m_f.libai, u"Au"_s + m_f.dufu, u"Type"_s + m_f.song, u"[Au"_s + m_f.sushi + u']'}));
    QCOMPARE(m_f.listed(), QStringList {u"[水调歌头]"_s});
    QCOMPARE(m_f.form->Text2->toPlainText(), u"号东坡居士"_s);

    // Then the poem, by Ctrl+Z: listed under its author, shown, still a
    // favourite.
    fake().messages.clear();
    // The focus is set again, so the key press does not depend on where the first undo left it.
    m_f.form->TreeV->setFocus();
    QTest::keyClick(m_f.form->TreeV, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(messageTexts(), QStringList {u"删除的诗词 将进酒 已经恢复！"_s});
    QCOMPARE(m_f.listed(), QStringList({u"静夜思"_s, u"[将进酒]"_s}));
    QCOMPARE(m_f.form->CurrentPoemId(), m_f.jiangjinjiu);
    QCOMPARE(m_f.form->Text3->toPlainText(), u"君不见"_s);
    QVERIFY(m_f.form->FlatCmd15->isVisible());
    QCOMPARE(m_f.poemRows(), rows);

    // Nothing left to undo.
    QVERIFY(!undoOffered());
    fake().messages.clear();
    QTest::keyClick(m_f.form->TreeV, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(fake().messages.isEmpty());
}

// The focus decides who gets Ctrl+Z. The last two rows are text boxes, one for typing and one
// showing the poem, and in both the deletes stay undisturbed.
void TestCommands::ctrlZUndoesOnlyWhereNoTextBoxHasTheFocus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("undoes");
    QTest::newRow("tree") << u"TreeV"_s << true;
    QTest::newRow("poem list") << u"ListView1"_s << true;
    QTest::newRow("search box") << u"Text1"_s << false;
    QTest::newRow("poem view") << u"Text3"_s << false;
}

void TestCommands::ctrlZUndoesOnlyWhereNoTextBoxHasTheFocus()
{
    QFETCH(QString, focus);
    QFETCH(bool, undoes);
    deleteAPoemThenAnAuthor();
    // The data rows give object names, which is how the widget is found.
    auto *widget = m_f.form->findChild<QWidget *>(focus);
    QVERIFY(widget);
    widget->setFocus();
    // Without the focus the key press would prove nothing, so the precondition is checked first.
    QCOMPARE(QApplication::focusWidget(), widget);
    QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(messageTexts(), undoes ? QStringList {u"删除的作者 苏轼 及相关诗词已经恢复！"_s} : QStringList());
    // Two poems are left after the deletes. One undo restores the author with a single poem, which
    // makes three.
    QCOMPARE(m_f.poemRows().size(), undoes ? 3 : 2);
}

void TestCommands::undoDeleteRefusesAnIdTakenMeanwhile()
{
    deleteAPoemThenAnAuthor();
    // Another program wrote a poem of its own under 水调歌头's id.
    m_f.cat->db().execute(u"INSERT INTO shici (id, zzid, Title, Text, js, fav) VALUES (%1, '%2', '别的诗', '', '', '0')"_s.arg(
        m_f.shuidiao, m_f.dufu));
    const QStringList rows = m_f.poemRows();
    // Rows and tree are taken after the foreign poem was written, as the refused undo must not
    // touch that one either.
    const QStringList tree = m_f.treeKeys();
    m_f.menu().mUndo->trigger();
    // One taken poem id stops the whole undo. The author is not restored without the poem, which
    // the unchanged tree confirms.
    QCOMPARE(messageTexts(),
        QStringList {u"无法恢复删除的作者 苏轼 及相关的诗词：诗词 水调歌头 原来的编号 %1 已经被目录中的另一首诗词使用。"
                     u"目录没有任何改变。"_s.arg(m_f.shuidiao)});
    QCOMPARE(fake().messages.constFirst().icon, Platform::Icon::Critical);
    QCOMPARE(m_f.poemRows(), rows);
    QCOMPARE(m_f.treeKeys(), tree);
    // The delete stays kept, for when the id is free again.
    QVERIFY(undoOffered());
}

void TestCommands::copyPoem()
{
    // With nothing shown the three texts are empty, and only the two separators of two line ends
    // each remain: four line ends.
    m_f.menu().Copy->trigger();
    QCOMPARE(fake().clipboard, u"\r\n\r\n\r\n\r\n"_s);
    QCOMPARE(fake().messages.constFirst().icon, Platform::Icon::Information);

    m_f.clickNode(u"Au"_s + m_f.libai);
    m_f.showPoem(1);
    m_f.menu().Copy->trigger();
    QCOMPARE(fake().clipboard, u"字太白\r\n\r\n床前明月光\r\n疑是地上霜\r\n\r\n五言绝句"_s);
}

void TestCommands::copyAndSaveTakeTheWholeOfAHugeText()
{
    // 杜甫's biography, too long to show whole.
    const QString whole = QStringLiteral("少陵野老吞声哭，春日潜行曲江曲。\r\n").repeated(int(Frmmain::kShownLength / 10));
    // The text has 18 characters and is repeated a tenth of kShownLength times, which makes about
    // 1.8 times the length the view shows.
    m_f.cat->addBiography(m_f.dufu, whole);
    m_f.clickNode(u"Au"_s + m_f.dufu);
    m_f.showPoem(1);
    // Shows that the view really is cut, with some room above the limit; otherwise the checks
    // below would pass without testing anything.
    QVERIFY(m_f.form->Text2->toPlainText().size() < Frmmain::kShownLength + 100);

    m_f.menu().Copy->trigger();
    // The biography already ends in a line end, and the separator follows it all the same.
    const QString poem = u"\r\n\r\n国破山河在\r\n\r\n五言律诗"_s;
    // The sizes are compared first so that a failure prints two numbers. The contents are then
    // checked with a plain ==, which keeps the huge texts out of the log.
    QCOMPARE(fake().clipboard.size(), whole.size() + poem.size());
    QVERIFY(fake().clipboard == whole + poem);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"poem.txt"_s);
    fake().saveAnswers = {path};
    m_f.menu().Save->trigger();
    // The file holds what the clipboard got, encoded, plus one closing line end.
    QVERIFY(CodePage936::toUnicode(fileBytes(path)) == whole + poem + u"\r\n"_s);
}

void TestCommands::savePoemAppendsInCodePage936()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"诗词.txt"_s);
    // Content from before the save shows whether the command appends or replaces.
    writeFile(path, "old\r\n");
    m_f.clickNode(u"Au"_s + m_f.libai);
    m_f.showPoem(1);
    // A character outside code page 936.
    m_f.form->Text3->setPlainText(u"床前明月光\n𠮷"_s);

    // Two names for three saves: the third finds no answer left, which the fake treats as a
    // cancelled dialog.
    fake().saveAnswers = {path, path};
    m_f.menu().Save->trigger();
    m_f.menu().Save->trigger();
    // Cancelled: nothing written, nothing said, the name kept.
    m_f.menu().Save->trigger();

    // The record is made of what the boxes show, so the text set above is saved and not the one in
    // the catalogue. The bare line feed of the box is written as CR LF, and the title is not part
    // of the record.
    const QByteArray record = "\xD7\xD6\xCC\xAB\xB0\xD7\r\n" // 字太白
                              "\r\n" //
                              "\xB4\xB2\xC7\xB0\xC3\xF7\xD4\xC2\xB9\xE2\r\n" // 床前明月光
                              "\x95\x34\xB2\x35\r\n" // 𠮷, GB18030
                              "\r\n" //
                              "\xCE\xE5\xD1\xD4\xBE\xF8\xBE\xE4\r\n"; // 五言绝句
    QCOMPARE(fileBytes(path), "old\r\n" + record + record);
    QCOMPARE(messageTexts(), QStringList(2, u"诗词已经保存到 "_s + path));
    QCOMPARE(fake().messages.constFirst().icon, Platform::Icon::Information);

    QCOMPARE(fake().saveRequests.size(), 3);
    // The first request comes with no earlier name to propose; the two after it propose the name
    // chosen before.
    const Platform::SaveFile &first = fake().saveRequests.constFirst();
    QCOMPARE(first.title, u"保存诗词到文件"_s);
    QCOMPARE(first.filter, u"文本文件 (*.txt)"_s);
    QCOMPARE(first.initialPath, QString());
    QCOMPARE(first.defaultSuffix, QString());
    // The save adds to the file, so the dialog need not ask about overwriting.
    QVERIFY(!first.overwritePrompt);
    QCOMPARE(fake().saveRequests.at(1).initialPath, path);
    QCOMPARE(fake().saveRequests.at(2).initialPath, path);
    QCOMPARE(m_f.menu().dlgFileName(), path);
}

// The existing file has 5 bytes. A limit of 5 lets nothing be added; a limit of 9 lets 4 bytes
// through, which must be cut off again. With 3 a new file gets its first bytes and then has to be
// removed.
void TestCommands::saveFailureLeavesTheFile_data()
{
    QTest::addColumn<QString>("name"); // in a fresh folder; "." is the folder itself
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("sizeLimit"); // bytes a file may grow to, 0 for no limit
    QTest::addColumn<QString>("reason");

    QTest::newRow("folder missing") << u"missing/poem.txt"_s << QByteArray() << 0 << u"文件夹不存在。"_s;
    QTest::newRow("a folder") << u"."_s << QByteArray() << 0 << u"这是一个文件夹，不是文件。"_s;
    QTest::newRow("nothing written") << u"poem.txt"_s << QByteArray("old\r\n") << 5 << u"文件超过了允许的大小。"_s;
    QTest::newRow("cut short") << u"poem.txt"_s << QByteArray("old\r\n") << 9 << u"文件超过了允许的大小。"_s;
    // The save made the file and cannot finish it: the file goes again.
    QTest::newRow("new file cut short") << u"poem.txt"_s << QByteArray() << 3 << u"文件超过了允许的大小。"_s;
    // On Linux each write to this device fails for lack of space. The row is left out where the
    // device is missing or not writable.
    if (QFileInfo(u"/dev/full"_s).isWritable())
        QTest::newRow("disk full") << u"/dev/full"_s << QByteArray() << 0 << u"磁盘已满。"_s;
}

// A failed save must leave things as they were: an existing file byte for byte, and no file where
// there was none. The error text is split at the path and then at the first line end, so what
// remains has to be the reason alone.
void TestCommands::saveFailureLeavesTheFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, before);
    QFETCH(int, sizeLimit);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    // An absolute name, as for the device, is used as it is. Cleaning turns "." into the folder's
    // own path, the form in which the message must contain it.
    const QString path = QDir::cleanPath(QDir::isAbsolutePath(name) ? name : dir.filePath(name));
    if (!before.isEmpty())
        writeFile(path, before);
    m_f.clickNode(u"Au"_s + m_f.libai);
    m_f.showPoem(1);
    fake().saveAnswers = {path};
    {
        // The limit covers the whole process, so it is lifted before the checks, which may write a
        // log of their own. The optional builds it only for rows that ask for one.
        std::optional<FileSizeLimit> limit;
        if (sizeLimit)
            limit.emplace(rlim_t(sizeLimit));
        m_f.menu().Save->trigger();
    }
    QCOMPARE(fake().messages.size(), 1);
    const Platform::Message &error = fake().messages.constFirst();
    QCOMPARE(error.title, u"提示"_s);
    QCOMPARE(error.icon, Platform::Icon::Critical);
    QVERIFY2(error.text.contains(path) && error.text.contains(u"诗词没有保存"_s), qPrintable(error.text));
    // The file was put back, so the message must not call it incomplete.
    QVERIFY2(!error.text.contains(u"不完整"_s), qPrintable(error.text));
    // The reason, in words the user reads, and nothing else after the name.
    QCOMPARE(error.text.section(path, 1).section(u'\n', 1), reason);
    if (!before.isEmpty())
        QCOMPARE(fileBytes(path), before);
    else
        QCOMPARE(QFileInfo(path).isFile(), false);
    // The name is kept for the next save all the same.
    QCOMPARE(m_f.menu().dlgFileName(), path);
}

// Error codes that are hard to provoke in a test are given to the function directly. Different
// codes may share one reason, as EACCES and EPERM do.
void TestCommands::saveFailureReasonsAreChinese_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << EACCES << u"没有写入这个文件的权限。"_s;
    QTest::newRow("not allowed") << EPERM << u"没有写入这个文件的权限。"_s;
    QTest::newRow("read-only disk") << EROFS << u"文件所在的磁盘是只读的。"_s;
    QTest::newRow("disk error") << EIO << u"读写磁盘时出错。"_s;
    QTest::newRow("quota") << EDQUOT << u"磁盘已满。"_s;
    QTest::newRow("name too long") << ENAMETOOLONG << u"文件名太长。"_s;
    QTest::newRow("busy") << ETXTBSY << u"文件正被其他程序使用。"_s;
    // A code without a wording of its own falls back to the system's text behind a fixed Chinese
    // lead-in. The expected text is built at run time because it depends on the system and its
    // locale.
    QTest::newRow("no reason of our own") << EPROTO << u"系统报告的原因："_s + QString::fromLocal8Bit(std::strerror(EPROTO));
}

void TestCommands::saveFailureReasonsAreChinese()
{
    QFETCH(int, error);
    QFETCH(QString, reason);
    QCOMPARE(PoemCommands::saveFailureReason(error), reason);
}

void TestCommands::helpAndUpdateOpenTheirPages()
{
    m_f.menu().oHelp->trigger();
    m_f.menu().Update->trigger();
    // The pages are opened in the order the entries were chosen, one for each.
    QCOMPARE(fake().openedUrls, QStringList({HomePageAddress(), UpdatePageAddress()}));
    QVERIFY(UpdatePageAddress().startsWith(HomePageAddress()));
    QVERIFY(fake().messages.isEmpty());
}

void TestCommands::pagesThatCannotBeOpenedAreNamed_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("address");
    QTest::newRow("help") << u"oHelp"_s << HomePageAddress();
    QTest::newRow("update") << u"Update"_s << UpdatePageAddress();
}

void TestCommands::pagesThatCannotBeOpenedAreNamed()
{
    QFETCH(QString, entry);
    QFETCH(QString, address);
    // Makes the fake refuse to open pages; it still records the address that was asked for.
    fake().openFails = true;
    m_f.menu().findChild<QAction *>(entry)->trigger();
    QCOMPARE(fake().openedUrls, QStringList {address});
    QCOMPARE(fake().messages.size(), 1);
    const Platform::Message &told = fake().messages.constFirst();
    QCOMPARE(told.title, u"提示"_s);
    QCOMPARE(told.icon, Platform::Icon::Information);
    QCOMPARE(told.buttons, Platform::Buttons::Ok);
    // The address stands last and on a line of its own.
    QVERIFY2(told.text.endsWith(u"\n"_s + address), qPrintable(told.text));
}

void TestCommands::aboutBox()
{
    m_f.menu().About->trigger();
    // The pointer turns null when the box is deleted, which is what the wait further down looks
    // for.
    QPointer<FrmAbout> about = m_f.form->findChild<FrmAbout *>();
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(about->windowTitle(), u"关于软件"_s);
    QCOMPARE(about->size(), QSize(301, 139));
    QCOMPARE(about->Image1->geometry(), QRect(0, 0, 300, 100));
    QCOMPARE(about->Image1->pixmap().size(), QSize(300, 100));
    QCOMPARE(about->Label1->text(), u"当前版本：v3.0"_s);
    QCOMPARE(about->Label1->pos(), QPoint(8, 112));
    QVERIFY(FormRegistry::instance().isLoaded(about));
    QVERIFY(fake().openedUrls.isEmpty());

    // A second choice brings the same box forward and opens nothing.
    m_f.menu().About->trigger();
    QCOMPARE(m_f.form->findChildren<FrmAbout *>().size(), 1);
    QVERIFY(fake().openedUrls.isEmpty());

    // The picture opens the home page and the box stays; closing opens it again.
    QTest::mouseClick(about->Image1, Qt::LeftButton);
    QCOMPARE(fake().openedUrls, QStringList {HomePageAddress()});
    QVERIFY(about->isVisible());
    // Closing counts as a visit too: one page from the picture and one from here make two.
    about->close();
    QCOMPARE(fake().openedUrls, QStringList(2, HomePageAddress()));
    // The box leaves the registry at once, but its deletion may come later through the event loop,
    // hence the wait on the next line.
    QVERIFY(!FormRegistry::instance().isLoaded(about));
    QTRY_VERIFY(!about);

    // Quitting with the box open unloads it, and that opens the page once.
    m_f.menu().About->trigger();
    // Opening the box again does not open a page by itself.
    QCOMPARE(fake().openedUrls.size(), 2);
    // Exit unloads every form, which runs this callback; an empty one lets the test go on to its
    // last check.
    FormRegistry::instance().setOnEmpty([] {});
    m_f.menu().Exit->trigger();
    // Picture, close and quit make three. A fourth would mean that unloading the box on exit
    // opened the page twice.
    QCOMPARE(fake().openedUrls, QStringList(3, HomePageAddress()));
}

// The class is declared in this source file, so its moc output has to be included here, after the
// declaration.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
