#pragma once

#include "commands/poemexport.h"
#include "dialogs/editdialog.h"

class QComboBox;

// "导出诗词": what to export (the shown poem, the poem list, an era or the
// whole catalogue) and in which format; then the file, through the save
// dialog, and the export with a progress dialog that can cancel it.
class FrmExport : public EditDialog
{
    Q_OBJECT

public:
    static FrmExport *open(Frmmain &main) { return openOnce<FrmExport>(main); }

    explicit FrmExport(Frmmain &main);

    // The entries of Combo1 before the eras, and the one after them.
    enum What { ShownPoem = 0, PoemList = 1, FirstEra = 2 };

    void XpCommand1_Click();

    QLabel *Label1 = nullptr;
    QComboBox *Combo1 = nullptr; // what: the poem, the list, each era, everything
    QLabel *Label2 = nullptr;
    QComboBox *Combo2 = nullptr; // the format, in PoemExport::Format's order
    XpCommand *XpCommand1 = nullptr; // "导出  "
    XpCommand *XpCommand2 = nullptr; // "取消  "

    static const QString kTitle;

private:
    QList<CatalogueId> m_eraIds; // for Combo1's era entries
};
