#pragma once

#include "dialogs/editdialog.h"

// "新增诗词": adds a poem under an author chosen by era.
class FrmNewTxt : public EditDialog
{
    Q_OBJECT

public:
    static FrmNewTxt *Open(Frmmain &main) { return openOnce<FrmNewTxt>(main); }

    explicit FrmNewTxt(Frmmain &main);

    // What the poem text holds when the dialog opens.
    static const QString kTemplate;

    void XpCommand1_Click();
    void XpCommand3_Click();
    void XpCommand4_Click();
    // Refills the author box for the era chosen and picks its first author.
    void Combo1_Click();

    QLabel *Label1 = nullptr;
    QComboBox *Combo1 = nullptr; // the eras
    QLabel *Label2 = nullptr;
    QComboBox *Combo2 = nullptr; // the authors of the chosen era
    QLabel *Label3 = nullptr;
    QLineEdit *Text1 = nullptr; // the title
    QLabel *Label4 = nullptr;
    QPlainTextEdit *Text2 = nullptr; // the poem text
    QLabel *Label5 = nullptr;
    QPlainTextEdit *Text3 = nullptr; // the notes
    XpCommand *XpCommand4 = nullptr; // "添加年代    "
    XpCommand *XpCommand3 = nullptr; // "添加作者    "
    XpCommand *XpCommand1 = nullptr; // "确定新增    "
    XpCommand *XpCommand2 = nullptr; // "取消  "
    QListWidget *List1 = nullptr; // the era ids, item for item with Combo1
    QListWidget *List2 = nullptr; // the author ids, item for item with Combo2
};
