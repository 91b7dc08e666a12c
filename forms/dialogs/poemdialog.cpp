/*
 * Builds the controls both poem dialogs share, at 15 layout units to the pixel: 5835 by 5475 comes
 * out as 389 by 365. Form_Load() is left to the derived constructors, which call it once their own
 * controls exist.
 */
#include "dialogs/poemdialog.h"

PoemDialog::PoemDialog(Frmmain &main, const char *name, const QString &caption, Placement placement, bool eraTyped)
    : EditDialog(main, name, caption, QSize(5835, 5475), placement)
{
    Label1 = addLabel("Label1", QStringLiteral("年代："), {240, 300});
    // With eraTyped the era can be typed, not just picked.
    Combo1 = addCombo("Combo1", Label1, {840, 240, 1695, 300}, eraTyped);
    Label2 = addLabel("Label2", QStringLiteral("作者："), {2760, 300});
    Label3 = addLabel("Label3", QStringLiteral("标题："), {240, 765});
    Text1 = addLine("Text1", Label3, {840, 720, 4695, 270});
    Label4 = addLabel("Label4", QStringLiteral("正文："), {240, 1200});
    Text2 = addMultiLine("Text2", Label4, {840, 1200, 4695, 2055});
    Label5 = addLabel("Label5", QStringLiteral("注释："), {240, 3480});
    Text3 = addMultiLine("Text3", Label5, {840, 3480, 4695, 1335});
    XpCommand2 = addButton("XpCommand2", QStringLiteral("取消  "), {4680, 4920, 855, 330}, [this] { unload(); });
}
