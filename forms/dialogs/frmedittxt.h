#pragma once

#include "dialogs/poemdialog.h"

// "编辑诗词": changes the title, text and notes of the poem the main window
// shows. It keeps the id of that poem and writes to it only, whatever the
// main window shows meanwhile.
class FrmEditTxt : public PoemDialog
{
    Q_OBJECT

public:
    // Opens the dialog on the poem shown; with no poem shown yet it does not
    // open and gives nullptr.
    static FrmEditTxt *open(Frmmain &main);

    explicit FrmEditTxt(Frmmain &main);

    void XpCommand1_Click();

    // The poem the dialog was filled from.
    CatalogueId poemId() const { return m_poemId; }

    QLineEdit *Text4 = nullptr; // the author, shown only
    XpCommand *XpCommand1 = nullptr; // "确定修改    "

private:
    CatalogueId m_poemId = 0;
};
