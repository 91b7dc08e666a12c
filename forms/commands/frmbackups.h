#pragma once

#include "dialogs/editdialog.h"
#include "store/backups.h"

class QTreeWidget;

// "恢复备份": the catalogue's backups with their day, size and poems; the
// chosen one, once the user confirms, replaces the catalogue (the catalogue
// as it was is copied first), and the main window shows the restored
// catalogue.
class FrmBackups : public EditDialog
{
    Q_OBJECT

public:
    static FrmBackups *open(Frmmain &main) { return openOnce<FrmBackups>(main); }

    explicit FrmBackups(Frmmain &main);

    // Restores the selected backup.
    void XpCommand1_Click();
    // Lists the backups afresh, the newest first and selected.
    void fillList();

    QLabel *Label1 = nullptr;
    QTreeWidget *List1 = nullptr; // date, size, poems, kind
    XpCommand *XpCommand1 = nullptr; // "恢复  "
    XpCommand *XpCommand2 = nullptr; // "关闭  "

    static const QString kTitle;

private:
    // Tree, list and poem read again, as at start-up.
    void reloadMain();

    QList<Backups::Backup> m_backups; // by List1's rows
};
