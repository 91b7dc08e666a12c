#pragma once

#include "dialogs/poemdialog.h"

// "新增诗词": adds a poem under an author chosen by era.
class FrmNewTxt : public PoemDialog
{
    Q_OBJECT

public:
    static FrmNewTxt *open(Frmmain &main) { return openOnce<FrmNewTxt>(main); }

    explicit FrmNewTxt(Frmmain &main);

    // What the poem text holds when the dialog opens.
    static const QString kTemplate;

    void XpCommand1_Click();
    void XpCommand3_Click();
    void XpCommand4_Click();
    // Refills the author box for the era chosen and picks its first author.
    void Combo1_Click();

    QComboBox *Combo2 = nullptr; // the authors of the chosen era
    XpCommand *XpCommand4 = nullptr; // "添加年代    "
    XpCommand *XpCommand3 = nullptr; // "添加作者    "
    XpCommand *XpCommand1 = nullptr; // "确定新增    "
    QListWidget *List1 = nullptr; // the era ids, item for item with Combo1
    QListWidget *List2 = nullptr; // the author ids, item for item with Combo2
};
