/*
 * Builds a one-field dialog and hands the typed name to the store. A name already there is refused
 * and the dialog stays open; a new one reloads the main window's eras before the dialog unloads.
 */
#include "dialogs/frmaddyear.h"

#include "main/frmmain.h"
#include "store/cataloguestore.h"

#include <QLineEdit>

FrmAddYear::FrmAddYear(Frmmain &main)
    : EditDialog(main, "FrmAddYear", QStringLiteral("新增年代"), QSize(3810, 1290))
{
    Label1 = addLabel("Label1", QStringLiteral("年代："), {240, 285});
    Text1 = addLine("Text1", Label1, {840, 240, 2655, 270});
    XpCommand1 = addButton("XpCommand1", QStringLiteral("确定新增    "), {1440, 720, 1095, 330}, [this] { XpCommand1_Click(); });
    XpCommand2 = addButton("XpCommand2", QStringLiteral("取消  "), {2640, 720, 855, 330}, [this] { unload(); });
    Form_Load();
}

void FrmAddYear::XpCommand1_Click()
{
    // No blank test: the name is stored as typed, an empty one too.
    const QString name = Text1->text();
    if (!CatalogueStore::addEraIfNew(name)) {
        refuse(QStringLiteral("年代已经存在！"));
        return;
    }
    inform(QStringLiteral("年代新增成功！"));
    // The reload comes after the write, so it picks up the new era.
    main().LoadTypeList();
    unload();
}
