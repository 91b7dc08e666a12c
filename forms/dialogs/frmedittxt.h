#pragma once

#include "dialogs/editdialog.h"

// "编辑诗词": changes the title, text and notes of the poem the main window
// shows. It keeps the id of that poem and writes to it only, whatever the
// main window shows meanwhile.
class FrmEditTxt : public EditDialog
{
    Q_OBJECT

public:
    // Opens the dialog on the poem shown; with no poem shown yet it does not
    // open and gives nullptr.
    static FrmEditTxt *Open(Frmmain &main);

    explicit FrmEditTxt(Frmmain &main);

    void XpCommand1_Click();

    // The poem the dialog was filled from.
    CatalogueId poemId() const { return m_poemId; }

    QLabel *Label1 = nullptr;
    QComboBox *Combo1 = nullptr; // the era, shown only
    QLabel *Label2 = nullptr;
    QLineEdit *Text4 = nullptr; // the author, shown only
    QLabel *Label3 = nullptr;
    QLineEdit *Text1 = nullptr; // the title
    QLabel *Label4 = nullptr;
    QPlainTextEdit *Text2 = nullptr; // the poem text
    QLabel *Label5 = nullptr;
    QPlainTextEdit *Text3 = nullptr; // the notes
    XpCommand *XpCommand1 = nullptr; // "确定修改    "
    XpCommand *XpCommand2 = nullptr; // "取消  "

private:
    CatalogueId m_poemId = 0;
};
