#include "commands/frmmenu.h"

#include "buttons/flatcmd.h"
#include "commands/favourites.h"
#include "commands/frmabout.h"
#include "commands/frmbackups.h"
#include "commands/frmexport.h"
#include "commands/poemcommands.h"
#include "dialogs/frmadduser.h"
#include "dialogs/frmaddyear.h"
#include "dialogs/frmedittxt.h"
#include "dialogs/frmnewtxt.h"
#include "find/advancedsearchwindow.h"
#include "main/frmmain.h"
#include "platform/accessibility.h"
#include "platform/addresses.h"
#include "platform/boundary.h"
#include "platform/fonts.h"
#include "platform/formregistry.h"
#include "platform/platform.h"
#include "reading/readingwindow.h"
#include "store/cataloguestore.h"

#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QShortcut>

namespace {

QPointer<FrmMenu> g_instance;

// The settings of 随机一首.
const QString kRandomGroup = QStringLiteral("RandomPoem");

} // namespace

void FrmMenu::attach(Frmmain &main)
{
    const std::pair<FlatCmd *, QMenu * FrmMenu::*> menuButtons[] = {
        {main.FlatCmd2, &FrmMenu::File},
        {main.FlatCmd3, &FrmMenu::Edit},
        {main.FlatCmd4, &FrmMenu::ChaKan},
        {main.FlatCmd5, &FrmMenu::ShouChang},
        {main.FlatCmd6, &FrmMenu::Help},
    };
    // Named copies rather than structured bindings in the captures below,
    // which not every compiler takes yet.
    for (const auto &pair : menuButtons) {
        FlatCmd *const button = pair.first;
        QMenu *FrmMenu::*const menu = pair.second;
        const auto popup = [&main, button, menu] {
            FrmMenu &form = Load(main);
            form.PopupMenu(form.*menu, button);
        };
        QObject::connect(button, &FlatCmd::Click, &main, popup);
        Accessibility::setMenuButton(button);
        // Alt with the letter the caption underlines opens the menu too.
        auto *accessKey = new QShortcut(QKeySequence::mnemonic(button->Caption()), &main);
        accessKey->setObjectName(button->objectName() + QStringLiteral("AccessKey"));
        QObject::connect(accessKey, &QShortcut::activated, &main, popup);
    }

    // F11 opens the reading window, as its entry in the view menu does.
    auto *readingKey = new QShortcut(QKeySequence(Qt::Key_F11), &main);
    readingKey->setObjectName(QStringLiteral("mReadKey"));
    QObject::connect(readingKey, &QShortcut::activated, &main, [&main] { Load(main).mRead->trigger(); });
    // Ctrl+Shift+F opens the advanced search, as its entry does.
    auto *findKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), &main);
    findKey->setObjectName(QStringLiteral("mFindKey"));
    QObject::connect(findKey, &QShortcut::activated, &main, [&main] { Load(main).mFind->trigger(); });

    // Ctrl+Z undoes the latest delete. A text box with the focus takes the
    // key for its own typing first (Qt's shortcut override), so there it
    // never reaches this. The entry is brought up to date first: a
    // disabled one means nothing is kept.
    auto *undo = new QShortcut(QKeySequence::Undo, &main);
    undo->setObjectName(QStringLiteral("mUndoShortcut"));
    Boundary::connect(undo, &QShortcut::activated, &main, [&main] {
        FrmMenu &form = Load(main);
        form.followKeptDeletes();
        form.mUndo->trigger();
    });

    const std::pair<FlatCmd *, QAction * FrmMenu::*> twins[] = {
        {main.FlatCmd13, &FrmMenu::mAdd},
        {main.FlatCmd12, &FrmMenu::mEdit},
        {main.FlatCmd11, &FrmMenu::mDell},
        {main.FlatCmd10, &FrmMenu::Copy},
        {main.FlatCmd14, &FrmMenu::Add},
        {main.FlatCmd15, &FrmMenu::NoAdd},
    };
    for (const auto &pair : twins) {
        QAction *FrmMenu::*const entry = pair.second;
        QObject::connect(pair.first, &FlatCmd::Click, &main, [&main, entry] { (Load(main).*entry)->trigger(); });
    }
}

FrmMenu &FrmMenu::Load(Frmmain &main)
{
    if (!g_instance || !FormRegistry::instance().isLoaded(g_instance) || &g_instance->m_main != &main)
        g_instance = new FrmMenu(main);
    return *g_instance;
}

FrmMenu::FrmMenu(Frmmain &main)
    : QWidget(&main, Qt::Window)
    , m_main(main)
{
    setObjectName(QStringLiteral("FrmMenu"));
    FormRegistry::instance().load(this);

    File = addMenu("File", QStringLiteral("文件"));
    Save = addEntry(File, "Save", QStringLiteral("保存到文件(&S)"), [this] { PoemCommands::SavePoem(m_main, m_dlgFileName); });
    LineC = addLine(File, "LineC");
    Exit = addEntry(File, "Exit", QStringLiteral("退出软件(&E)"), [] { UnloadAllForms(); });
    LineExport = addLine(File, "LineExport");
    mExport = addEntry(File, "mExport", QStringLiteral("导出…(&X)"), [this] { FrmExport::open(m_main); });
    mRestore = addEntry(File, "mRestore", QStringLiteral("恢复备份(&B)…"), [this] { FrmBackups::open(m_main); });

    Edit = addMenu("Edit", QStringLiteral("编辑"));
    mAddUser = addEntry(Edit, "mAddUser", QStringLiteral("新增作者(&A)"), [this] { emit addAuthorRequested(); });
    mAddYear = addEntry(Edit, "mAddYear", QStringLiteral("新增年代(&Y)"), [this] { emit addEraRequested(); });
    mAdd = addEntry(Edit, "mAdd", QStringLiteral("新增诗词(&D)"), [this] { emit newPoemRequested(); });
    mEdit = addEntry(Edit, "mEdit", QStringLiteral("编辑诗词(&E)"), [this] { emit editPoemRequested(); });
    // The editing dialogs, one of each, brought to the front when open.
    Boundary::connect(this, &FrmMenu::addAuthorRequested, this, [this] { FrmAddUser::open(m_main); });
    Boundary::connect(this, &FrmMenu::addEraRequested, this, [this] { FrmAddYear::open(m_main); });
    Boundary::connect(this, &FrmMenu::newPoemRequested, this, [this] { FrmNewTxt::open(m_main); });
    Boundary::connect(this, &FrmMenu::editPoemRequested, this, [this] { FrmEditTxt::open(m_main); });
    mDell = addEntry(Edit, "mDell", QStringLiteral("删除诗词(&K)"), [this] { PoemCommands::DeletePoem(m_main); });
    mMoveUser = addEntry(Edit, "mMoveUser", QStringLiteral("删除作者(&M)"), [this] { PoemCommands::DeleteAuthor(m_main); });
    LineED = addLine(Edit, "LineED");
    Copy = addEntry(Edit, "Copy", QStringLiteral("复制诗词(&C)"), [this] { PoemCommands::CopyPoem(m_main); });
    LineUndo = addLine(Edit, "LineUndo");
    mUndo = addEntry(Edit, "mUndo", QStringLiteral("撤销删除(&U)"), [this] {
        PoemCommands::undoDelete(m_main);
        followKeptDeletes();
    });
    // Shown beside the entry; the main window's own shortcut runs it.
    mUndo->setShortcut(QKeySequence::Undo);
    mUndo->setShortcutContext(Qt::WidgetShortcut);
    // The deletes, from the menu or the toolbar, may leave one to undo.
    for (QAction *deletes : {mDell, mMoveUser})
        Boundary::connect(deletes, &QAction::triggered, this, [this] { followKeptDeletes(); });
    Boundary::connect(Edit, &QMenu::aboutToShow, this, [this] { followKeptDeletes(); });

    ChaKan = addMenu("ChaKan", QStringLiteral("查看"));
    Home = addEntry(ChaKan, "Home", QStringLiteral("第一篇(&H)"), [this] { m_main.ShowFirstPoem(); });
    LineB = addLine(ChaKan, "LineB");
    ShangYiYe = addEntry(ChaKan, "ShangYiYe", QStringLiteral("上一篇(&P)"), [this] { m_main.ShowPreviousPoem(); });
    Next = addEntry(ChaKan, "Next", QStringLiteral("下一篇(&N)"), [this] { m_main.ShowNextPoem(); });
    LineView = addLine(ChaKan, "LineView");
    mEndShow = addEntry(ChaKan, "mEndShow", QStringLiteral("最后篇(&E)"), [this] { m_main.ShowLastPoem(); });
    LineGGG = addLine(ChaKan, "LineGGG");
    mRefresh = addEntry(ChaKan, "mRefresh", QStringLiteral("刷新列表(&R)"), [this] { m_main.RefreshCatalogue(); });
    LineRead = addLine(ChaKan, "LineRead");
    // The key is shown only: the menu form is never shown, so the main
    // window carries the shortcut itself (Attach).
    mRead = addEntry(ChaKan, "mRead", QStringLiteral("阅读窗口(&W)\tF11"), [this] { ReadingWindow::open(m_main); });
    mRandom
        = addEntry(ChaKan, "mRandom", QStringLiteral("随机一首(&Z)"), [this] { m_main.showRandomPoem(mWellKnown->isChecked()); });
    mWellKnown = addEntry(ChaKan, "mWellKnown", QStringLiteral("只选名篇(&K)"), [this] {
        QSettings(QStringLiteral("yinmoxuan"), QStringLiteral("yinmoxuan"))
            .setValue(kRandomGroup + QStringLiteral("/WellKnownOnly"), mWellKnown->isChecked());
    });
    mWellKnown->setCheckable(true);
    mWellKnown->setChecked(QSettings(QStringLiteral("yinmoxuan"), QStringLiteral("yinmoxuan"))
                               .value(kRandomGroup + QStringLiteral("/WellKnownOnly"), false)
                               .toBool());
    mFind
        = addEntry(ChaKan, "mFind", QStringLiteral("高级搜索(&Q)\tCtrl+Shift+F"), [this] { AdvancedSearchWindow::open(m_main); });

    ShouChang = addMenu("ShouChang", QStringLiteral("收藏"));
    Add = addEntry(ShouChang, "Add", QStringLiteral("收藏当前诗词(&F)"), [this] { Favourites::AddFav(m_main); });
    NoAdd = addEntry(ShouChang, "NoAdd", QStringLiteral("取消收藏诗词(&C)"), [this] { Favourites::RemoveFav(m_main); });
    GuanLi = addEntry(ShouChang, "GuanLi", QStringLiteral("查看我的收藏(&G)"), [this] { Favourites::RefReshFav(m_main); });

    Help = addMenu("Help", QStringLiteral("帮助"));
    oHelp = addEntry(Help, "oHelp", QStringLiteral("在线帮助(&H)"), [this] { ShellOpen(this, HomePageAddress()); });
    Update = addEntry(Help, "Update", QStringLiteral("在线升级(&U)"), [this] { ShellOpen(this, UpdatePageAddress()); });
    About = addEntry(Help, "About", QStringLiteral("关于软件(&A)"), [this] { FrmAbout::Show(&m_main); });

    // The favourites entries offer what the main window's toolbar offers.
    connect(m_main.favouriteOffer(), &FavouriteOffer::changed, this, &FrmMenu::followFavouriteOffer);
    followFavouriteOffer(m_main.favouriteOffer()->isFavourite());
}

QMenu *FrmMenu::addMenu(const char *name, const QString &title)
{
    auto *menu = new QMenu(title, this);
    menu->setObjectName(QString::fromLatin1(name));
    menu->setAccessibleName(title);
    // A pop-up is a window of its own and takes no font from its parent.
    menu->setFont(Fonts::songTi(9));
    return menu;
}

QAction *FrmMenu::addEntry(QMenu *menu, const char *name, const QString &caption, std::function<void()> run)
{
    QAction *entry = menu->addAction(caption);
    entry->setObjectName(QString::fromLatin1(name));
    Boundary::connect(entry, &QAction::triggered, this, std::move(run));
    return entry;
}

QAction *FrmMenu::addLine(QMenu *menu, const char *name)
{
    QAction *line = menu->addSeparator();
    line->setObjectName(QString::fromLatin1(name));
    return line;
}

void FrmMenu::PopupMenu(QMenu *menu, QWidget *button)
{
    // Read at the moment of the click, in the main window's pixels.
    const QPoint at(button->x(), button->y() + button->height() + 1);
    // A screen reader finds the open menu under the button that opened it.
    Accessibility::menuOpening(button, menu);
    menu->popup(m_main.mapToGlobal(at));
}

void FrmMenu::followKeptDeletes()
{
    mUndo->setEnabled(CatalogueStore::lastDelete().has_value());
}

void FrmMenu::followFavouriteOffer(bool favourite)
{
    Add->setVisible(!favourite);
    NoAdd->setVisible(favourite);
}
