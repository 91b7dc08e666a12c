/*
 * Collects an era, a name and a biography and adds the author to the catalogue. The constructor
 * builds the controls and then fills the era box along with its hidden id list. Confirming checks
 * the name, then the era, then asks the catalogue to add; any refusal shows a message and leaves
 * the dialog open with what was typed. Success reloads the main window's list and closes the
 * dialog.
 */
#include "dialogs/frmadduser.h"

#include "dialogs/frmaddyear.h"
#include "main/frmmain.h"
#include "store/cataloguestore.h"

#include <QComboBox>
#include <QLineEdit>

FrmAddUser::FrmAddUser(Frmmain &main)
    : EditDialog(main, "FrmAddUser", QStringLiteral("新增作者"), QSize(3780, 3645))
{
    // There is no tabOrder() call here, so Tab follows the order in which the controls are
    // created.
    Label1 = addLabel("Label1", QStringLiteral("年代："), {240, 300});
    Combo1 = addCombo("Combo1", Label1, {840, 240, 2655, 300}, false);
    Label2 = addLabel("Label2", QStringLiteral("作者："), {240, 765});
    Text1 = addLine("Text1", Label2, {840, 720, 2655, 270});
    Label3 = addLabel("Label3", QStringLiteral("简介："), {240, 1200});
    Text2 = addMultiLine("Text2", Label3, {840, 1200, 2655, 1695});
    XpCommand3 = addButton("XpCommand3", QStringLiteral("新增年代    "), {240, 3120, 1215, 330}, [this] { XpCommand3_Click(); });
    XpCommand1 = addButton("XpCommand1", QStringLiteral("确定新增    "), {1560, 3120, 1095, 330}, [this] { XpCommand1_Click(); });
    XpCommand2 = addButton("XpCommand2", QStringLiteral("取消  "), {2760, 3120, 735, 330}, [this] { unload(); });
    List1 = addIdList("List1", QStringLiteral("年代编号"), {960, 5040, 3015, 960});
    Form_Load();
    // Comes after both Combo1 and List1 exist, as it fills them side by side.
    fillEras(Combo1, List1);
}

void FrmAddUser::XpCommand1_Click()
{
    const QString name = Text1->text();
    if (isBlank(name)) {
        refuse(QStringLiteral("请输入要新增的作者名称！"));
        return;
    }
    // Every author belongs to an era: the tree has nowhere else to show one.
    // The era's id is kept as the catalogue holds it, which need not be a
    // number in a hand-made catalogue.
    const QString eraId = keyAt(List1, Combo1->currentIndex());
    if (eraId.isEmpty()) {
        exclaim(QStringLiteral("还没有可选的年代，请先新增年代！"));
        return;
    }
    // Three outcomes: no value means the name is taken, 0 means that adding failed, and anything
    // else is the new id. The name goes in as typed, spaces included.
    const std::optional<CatalogueId> added = CatalogueStore::addAuthorIfNew(eraId, name, stored(Text2));
    if (!added) {
        refuse(QStringLiteral("作者名已经存在！"));
        return;
    }
    if (*added == 0) {
        refuse(QStringLiteral("新增作者失败！"));
        return;
    }
    inform(QStringLiteral("新增作者成功！"));
    main().LoadTypeList();
    // Kept last, so nothing uses the dialog after it is unloaded.
    unload();
}

void FrmAddUser::XpCommand3_Click()
{
    // The eras are read only in the constructor, so this dialog would not show a new one. It
    // closes, dropping what was typed, and picks up the era when opened again.
    FrmAddYear::open(main());
    unload();
}
