#pragma once

#include "dialogs/editdialog.h"

// "新增作者": adds an author under an era, with a biography.
class FrmAddUser : public EditDialog
{
    Q_OBJECT

public:
    static FrmAddUser *open(Frmmain &main) { return openOnce<FrmAddUser>(main); }

    explicit FrmAddUser(Frmmain &main);

    void XpCommand1_Click();
    void XpCommand3_Click();

    QLabel *Label1 = nullptr;
    QComboBox *Combo1 = nullptr; // the eras
    QLabel *Label2 = nullptr;
    QLineEdit *Text1 = nullptr; // the author's name
    QLabel *Label3 = nullptr;
    QPlainTextEdit *Text2 = nullptr; // the biography
    XpCommand *XpCommand3 = nullptr; // "新增年代    ": to the era dialog
    XpCommand *XpCommand1 = nullptr; // "确定新增    "
    XpCommand *XpCommand2 = nullptr; // "取消  "
    QListWidget *List1 = nullptr; // the era ids, item for item with Combo1
};
