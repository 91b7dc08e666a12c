#pragma once

#include <QWidget>

#include <functional>

class FlatCmd;
class Frmmain;
class QAction;
class QMenu;

// The hidden form that owns the five command menus, which the main window's
// menu buttons pop up under themselves, and the save dialog's remembered file
// name. It is never shown; it loads the first time one of its menus or
// entries is used and lives, in the form collection, until the program ends.
//
// Each entry runs its command when chosen; a toolbar button with a twin entry
// triggers that entry, so both run the very same steps. The entries that open
// the editing dialogs only raise the signals below.
class FrmMenu : public QWidget
{
    Q_OBJECT

public:
    // Connects the main window's menu buttons, their Alt keys and the command
    // toolbar to the menu form. The main window calls nothing here itself.
    static void attach(Frmmain &main);
    // The main window's menu form, loaded on first use.
    static FrmMenu &Load(Frmmain &main);

    // Pops a menu up under its button: left edges aligned, one pixel row
    // free below the button.
    void PopupMenu(QMenu *menu, QWidget *button);

    // The save dialog's file name, offered at the next save.
    QString dlgFileName() const { return m_dlgFileName; }

    // The menus and their entries, by their design names.
    QMenu *File = nullptr;
    QAction *Save = nullptr;
    QAction *LineC = nullptr;
    QAction *Exit = nullptr;
    QAction *LineExport = nullptr;
    QAction *mExport = nullptr; // "导出…(&X)"
    QAction *mRestore = nullptr; // "恢复备份(&B)…"

    QMenu *Edit = nullptr;
    QAction *mAddUser = nullptr;
    QAction *mAddYear = nullptr;
    QAction *mAdd = nullptr;
    QAction *mEdit = nullptr;
    QAction *mDell = nullptr;
    QAction *mMoveUser = nullptr;
    QAction *LineED = nullptr;
    QAction *Copy = nullptr;
    // Beyond the design: undoing the latest kept delete, behind a line of
    // its own; enabled while a delete is kept.
    QAction *LineUndo = nullptr;
    QAction *mUndo = nullptr;

    QMenu *ChaKan = nullptr;
    QAction *Home = nullptr;
    QAction *LineB = nullptr;
    QAction *ShangYiYe = nullptr;
    QAction *Next = nullptr;
    QAction *LineView = nullptr;
    QAction *mEndShow = nullptr;
    QAction *LineGGG = nullptr;
    QAction *mRefresh = nullptr;
    // Beyond the design: the reading window, behind its own line.
    QAction *LineRead = nullptr;
    QAction *mRead = nullptr;
    // Beyond the design: a poem picked at random.
    QAction *mRandom = nullptr;
    // Beyond the design: 随机一首 among the well-known poems only; remembered.
    QAction *mWellKnown = nullptr;
    // Beyond the design: the advanced search window.
    QAction *mFind = nullptr;

    QMenu *ShouChang = nullptr;
    QAction *Add = nullptr;
    QAction *NoAdd = nullptr;
    QAction *GuanLi = nullptr;

    QMenu *Help = nullptr;
    QAction *oHelp = nullptr;
    QAction *Update = nullptr;
    QAction *About = nullptr;

signals:
    // The entries (and toolbar buttons) that open the editing dialogs.
    void addAuthorRequested();
    void addEraRequested();
    void newPoemRequested();
    void editPoemRequested();

private:
    explicit FrmMenu(Frmmain &main);

    QMenu *addMenu(const char *name, const QString &title);
    QAction *addEntry(QMenu *menu, const char *name, const QString &caption, std::function<void()> run);
    QAction *addLine(QMenu *menu, const char *name);
    void followFavouriteOffer(bool favourite);
    // Enables the undo entry while the catalogue keeps a delete.
    void followKeptDeletes();

    Frmmain &m_main; // the parent; it outlives this form
    QString m_dlgFileName;
};
