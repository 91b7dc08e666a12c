#pragma once

#include "buttons/xpcommand.h"
#include "dialogs/editdialog.h"

// The two poem dialogs' common face: the era box with the author beside it,
// the title, the poem text and the notes, and the cancel button. Each adds
// its author control and its confirm button.
class PoemDialog : public EditDialog
{
    Q_OBJECT

public:
    QLabel *Label1 = nullptr;
    QComboBox *Combo1 = nullptr; // the eras
    QLabel *Label2 = nullptr; // "作者：", beside the author control
    QLabel *Label3 = nullptr;
    QLineEdit *Text1 = nullptr; // the title
    QLabel *Label4 = nullptr;
    QPlainTextEdit *Text2 = nullptr; // the poem text
    QLabel *Label5 = nullptr;
    QPlainTextEdit *Text3 = nullptr; // the notes
    XpCommand *XpCommand2 = nullptr; // "取消  "

protected:
    PoemDialog(Frmmain &main, const char *name, const QString &caption, Placement placement, bool eraTyped);
};
