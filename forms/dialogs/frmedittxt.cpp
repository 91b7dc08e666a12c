#include "dialogs/frmedittxt.h"

#include "main/frmmain.h"
#include "main/poemchange.h"
#include "main/poemlistview.h"
#include "store/cataloguestore.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

FrmEditTxt *FrmEditTxt::open(Frmmain &main)
{
    if (main.CurrentPoemId().isEmpty())
        return nullptr;
    return openOnce<FrmEditTxt>(main);
}

FrmEditTxt::FrmEditTxt(Frmmain &main)
    : PoemDialog(main, "FrmEditTxt", QStringLiteral("编辑诗词"), Placement::Screen, true)
{
    Text4 = addLine("Text4", Label2, {3360, 240, 2175, 270});
    XpCommand1 = addButton("XpCommand1", QStringLiteral("确定修改    "), {3480, 4920, 1095, 330}, [this] { XpCommand1_Click(); });
    tabOrder(Combo1, Text4, Text1, Text2, Text3, XpCommand1, XpCommand2);
    Form_Load();

    // A copy of what the main window shows; the row itself is not read.
    m_poemId = CatalogueStore::idFromText(main.CurrentPoemId());
    Combo1->clear();
    for (const Era &era : CatalogueStore::eras())
        Combo1->addItem(era.name);
    // Only an author node names an author and, by its parent, an era.
    const QTreeWidgetItem *node = main.TreeV->currentItem();
    const bool authorNode = node && node->parent() && main.selectedNodeKey().startsWith(QStringLiteral("Au"));
    Text4->setText(authorNode ? node->text(0) : QString());
    if (main.ListView1->selectedIndex() > 0)
        Text1->setText(main.ListView1->selectedText());
    // A text the main window shows only the beginning of is copied whole:
    // saving must not cut it.
    Text2->setPlainText(main.wholeText(main.Text3).value_or(stored(main.Text3)));
    Text3->setPlainText(main.wholeText(main.Text4).value_or(stored(main.Text4)));
    Combo1->setEditText(authorNode ? node->parent()->text(0) : QString());
}

void FrmEditTxt::XpCommand1_Click()
{
    const std::optional<QString> text = poemTextToStore(Text1->text(), Text2);
    if (!text)
        return;
    // Only title, text and notes: the poem stays with its author.
    const CatalogueStore::PoemChange updated = m_poemId != 0
        ? CatalogueStore::updatePoem(m_poemId, Text1->text(), *text, stored(Text3))
        : CatalogueStore::PoemChange {};
    if (updated)
        inform(QStringLiteral("诗词修改成功！"));
    else if (!refusedAsNotUnique(this, updated, m_poemId, QStringLiteral("修改")))
        refuse(QStringLiteral("修改诗词时发生错误！"));
    unload();
}
