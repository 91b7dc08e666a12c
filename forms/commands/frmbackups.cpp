/*
 * Lists the catalogue's backups and replaces the catalogue with the selected one. The table's rows
 * and m_backups are filled together, and a row's number is the index of its backup. After a
 * restore the main window is read again first, then this list, and the message comes last.
 */
#include "commands/frmbackups.h"

#include "buttons/xpcommand.h"
#include "main/frmmain.h"
#include "platform/platform.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTreeWidget>

const QString FrmBackups::kTitle = QStringLiteral("恢复备份");

namespace {

// Names a backup by its day, with a suffix for a copy made before a restore. The question and the
// final message use the same words as the table row.
QString describe(const Backups::Backup &backup)
{
    return backup.day.toString(QStringLiteral("yyyy年M月d日"))
        + (backup.beforeRestore ? QStringLiteral("（恢复前）") : QString());
}

} // namespace

FrmBackups::FrmBackups(Frmmain &main)
    : EditDialog(main, "FrmBackups", kTitle, QSize(7200, 4200))
{
    Label1 = addLabel("Label1", QStringLiteral("诗词目录的备份："), {240, 240});
    List1 = addTable("List1", Label1, {240, 540, 6720, 2880},
        {QStringLiteral("日期"), QStringLiteral("大小"), QStringLiteral("诗词数"), QStringLiteral("文件")});
    XpCommand1 = addButton("XpCommand1", QStringLiteral("恢复  "), {4800, 3600, 975, 330}, [this] { XpCommand1_Click(); });
    XpCommand2 = addButton("XpCommand2", QStringLiteral("关闭  "), {5985, 3600, 975, 330}, [this] { unload(); });
    tabOrder(List1, XpCommand1, XpCommand2);
    fillList();
    Form_Load();
}

void FrmBackups::fillList()
{
    List1->clear();
    m_backups = Backups::list(CatalogueConnection->path());
    const QLocale locale(QLocale::Chinese, QLocale::China);
    for (const Backups::Backup &backup : std::as_const(m_backups)) {
        // Rows are added in m_backups' order; sorting the table alone would make
        // XpCommand1_Click() restore the wrong backup. A backup without a poem count is still
        // listed, marked as unreadable.
        auto *row = new QTreeWidgetItem(List1,
            {describe(backup), locale.formattedDataSize(backup.bytes),
                backup.poems ? QString::number(*backup.poems) : QStringLiteral("无法读取"), QFileInfo(backup.path).fileName()});
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (List1->topLevelItemCount() > 0)
        List1->setCurrentItem(List1->topLevelItem(0));
    for (int column = 0; column < List1->columnCount(); ++column)
        List1->resizeColumnToContents(column);
}

void FrmBackups::XpCommand1_Click()
{
    // No current row gives -1, which the range test below turns into a message: one for an empty
    // list, another for a missing choice.
    const int row = List1->currentItem() ? List1->indexOfTopLevelItem(List1->currentItem()) : -1;
    if (row < 0 || row >= m_backups.size()) {
        exclaim(m_backups.isEmpty() ? QStringLiteral("还没有备份。每天第一次修改诗词目录之前，程序会自动做一个备份。")
                                    : QStringLiteral("请先选择要恢复的备份！"));
        return;
    }
    // A copy, not a reference: fillList() replaces m_backups further down, and the last message
    // still describes this backup.
    const Backups::Backup backup = m_backups.at(row);
    const QString question = QStringLiteral("用%1的备份替换现在的诗词目录吗？\n\n现在的诗词目录会先另存一份备份，"
                                            "恢复之后仍可以从那一份恢复回来。")
                                 .arg(describe(backup));
    // No is the default answer, so a hasty Enter leaves the catalogue alone.
    if (MsgBox(this, question, Platform::Icon::Question, kTitle, Platform::Buttons::YesNo, Platform::Answer::No)
        != Platform::Answer::Yes)
        return;
    const CatalogueStore::RestoredBackup restored = CatalogueStore::restoreBackup(backup.path);
    // Refused and NotSaved both return with the dialog open and the main window untouched; just
    // Done goes on to the reload.
    switch (restored.outcome) {
    case CatalogueStore::RestoredBackup::Refused:
        refuse(QStringLiteral("不能从这个文件恢复：%1。\n\n诗词目录没有改变。").arg(restored.reason));
        return;
    case CatalogueStore::RestoredBackup::NotSaved:
        refuse(
            QStringLiteral("无法先把现在的诗词目录另存为备份（%1），所以没有恢复。\n\n诗词目录没有改变。").arg(restored.reason));
        return;
    case CatalogueStore::RestoredBackup::Done:
        break;
    }
    reloadMain();
    fillList();
    inform(QStringLiteral("已经恢复了%1的备份。\n\n恢复之前的诗词目录另存为 %2。")
               .arg(describe(backup), QDir::toNativeSeparators(restored.savedAs)));
}

void FrmBackups::reloadMain()
{
    Frmmain &shown = main();
    // Read before the reload, which may change what is shown. Afterwards the poem is looked up by
    // this id, and if it is absent the window keeps what the reload left.
    const QString poem = shown.CurrentPoemId();
    shown.LoadTypeList();
    shown.RefReshList();
    // The poem shown before, if the restored catalogue holds it.
    if (!poem.isEmpty() && CatalogueStore::readPoem(CatalogueStore::idFromText(poem)))
        shown.GetText(poem);
}
