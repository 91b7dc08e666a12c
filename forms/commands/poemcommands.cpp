#include "commands/poemcommands.h"

#include "main/frmmain.h"
#include "main/itemdatarole.h"
#include "main/poemchange.h"
#include "main/poemlistview.h"
#include "platform/codepage.h"
#include "platform/prompt.h"
#include "store/cataloguestore.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool confirmed(Frmmain &main, const QString &question)
{
    return Prompt(&main, question, Platform::Icon::Question, Platform::Buttons::YesNo, Platform::Answer::Yes)
        == Platform::Answer::Yes;
}

// A box's text with the CR LF line breaks that files and the clipboard keep;
// the box itself shows plain line feeds.
QString withCrLf(const QPlainTextEdit *box)
{
    return box->toPlainText().replace(kCrLf, QStringLiteral("\n")).replace(QLatin1Char('\n'), kCrLf);
}

// Appends bytes to the file in one write. On failure the file is cut back to
// its old length, so no half record is left, and the reason is returned.
QString appendToFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return QStringLiteral("无法打开文件 %1，诗词没有保存。\n%2").arg(path, file.errorString());
    const qint64 before = file.size();
    if (file.write(bytes) == bytes.size())
        return {};
    const QString reason = file.errorString();
    if (file.size() == before || file.resize(before))
        return QStringLiteral("无法写入文件 %1，诗词没有保存，文件保持原样。\n%2").arg(path, reason);
    return QStringLiteral("无法写入文件 %1，诗词没有保存；文件末尾可能留下了不完整的内容。\n%2").arg(path, reason);
}

} // namespace

namespace PoemCommands {

void DeletePoem(Frmmain &main)
{
    PoemListView *list = main.ListView1;
    if (list->ListCount() == 0 || list->SelectedIndex() == 0)
        return;
    const QString shown = main.CurrentPoemId();
    if (shown.isEmpty() || shown == QStringLiteral("0"))
        return;
    // The list's current item is the poem named and the poem deleted.
    const CatalogueId poemId = list->SelectedPoemId();
    if (!confirmed(main, QStringLiteral("确定要删除诗词 ") + list->SelectedText() + QStringLiteral(" 吗？")))
        return;
    if (RefusedAsNotUnique(&main, CatalogueStore::DeletePoem(poemId), poemId, QStringLiteral("删除")))
        return;
    Prompt(&main, QStringLiteral("所选择的诗词已经删除！"), Platform::Icon::Information);
    list->RemoveSelected();
}

void DeleteAuthor(Frmmain &main)
{
    const QTreeWidgetItem *node = main.TreeV->currentItem();
    if (!node || !node->data(0, ItemDataRole::Key).toString().startsWith(ItemKey::AuthorPrefix))
        return;
    const CatalogueId authorId = node->data(0, ItemDataRole::Id).value<CatalogueId>();
    if (!confirmed(main, QStringLiteral("确定要删除作者 ") + node->text(0) + QStringLiteral(" 及相关的诗词吗？")))
        return;
    CatalogueStore::DeleteAuthor(authorId);
    main.RemoveSelectedNode();
    main.ListView1->Clear();
    Prompt(&main, QStringLiteral("选定的作者及相关诗词已经删除！"), Platform::Icon::Information);
}

QString PoemViewText(const Frmmain &main)
{
    const QString emptyLine = kCrLf + kCrLf;
    return withCrLf(main.Text2) + emptyLine + withCrLf(main.Text3) + emptyLine + withCrLf(main.Text4);
}

void CopyPoem(Frmmain &main)
{
    platform().setClipboardText(PoemViewText(main));
    Prompt(&main, QStringLiteral("诗词内容已经复制到剪贴板！"), Platform::Icon::Information);
}

void SavePoem(Frmmain &main, QString &fileName)
{
    // No default extension: a name typed without one is used as typed. No
    // overwrite prompt: the file is appended to, never replaced.
    const Platform::SaveFile dlg {
        QStringLiteral("保存诗词到文件"), QStringLiteral("文本文件 (*.txt)"), fileName, QString(), false};
    const QString chosen = platform().saveFileName(&main, dlg);
    if (chosen.isEmpty())
        return;
    fileName = chosen;

    // Five lines, each ending in CR LF: the copied text and one line break.
    const QString path = QFileInfo(chosen).absoluteFilePath();
    const QString failure = appendToFile(path, CodePage936::fromUnicodeKeepingAll(PoemViewText(main) + kCrLf));
    if (!failure.isEmpty()) {
        Prompt(&main, failure, Platform::Icon::Critical);
        return;
    }
    Prompt(&main, QStringLiteral("诗词已经保存到 ") + path, Platform::Icon::Information);
}

} // namespace PoemCommands
