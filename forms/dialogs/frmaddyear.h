#pragma once

#include "dialogs/editdialog.h"

// "新增年代": adds an era. An empty name is an era like any other, once.
class FrmAddYear : public EditDialog
{
    Q_OBJECT

public:
    static FrmAddYear *open(Frmmain &main) { return openOnce<FrmAddYear>(main); }

    explicit FrmAddYear(Frmmain &main);

    void XpCommand1_Click();

    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr; // the era's name
    XpCommand *XpCommand1 = nullptr; // "确定新增    "
    XpCommand *XpCommand2 = nullptr; // "取消  "
};
