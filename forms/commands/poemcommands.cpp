#include "commands/poemcommands.h"

#include "main/frmmain.h"
#include "main/itemdatarole.h"
#include "main/poemchange.h"
#include "main/poemlistmodel.h"
#include "main/poemlistview.h"
#include "platform/codepage.h"
#include "platform/prompt.h"
#include "store/cataloguestore.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool confirmed(Frmmain &main, const QString &question)
{
    return Prompt(&main, question, Platform::Icon::Question, Platform::Buttons::YesNo, Platform::Answer::Yes)
        == Platform::Answer::Yes;
}

// A poem view box's text with the CR LF line breaks that files and the
// clipboard keep (the box itself shows plain line feeds): the whole text
// where the box shows only its beginning.
QString withCrLf(const Frmmain &main, const QPlainTextEdit *box)
{
    return main.wholeText(box)
        .value_or(box->toPlainText())
        .replace(kCrLf, QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), kCrLf);
}

// Writes all of bytes, going on after a short write, which a full disk or
// a size limit gives before the failing one; false with errno set on failure.
bool writeAll(int fd, const QByteArray &bytes, qint64 &written)
{
    written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        written += n;
    }
    return true;
}

// Opens the file for appending; created tells whether this call made it.
int openForAppend(const QByteArray &path, bool &created)
{
    created = false;
    for (;;) {
        const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        // Made here, so a failed save can take it away again; a file that
        // appears meanwhile is appended to instead.
        const int made = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (made >= 0 || errno != EEXIST) {
            created = made >= 0;
            return made;
        }
    }
}

} // namespace

namespace PoemCommands {

QString saveFailureReason(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在。");
    case EISDIR:
        return QStringLiteral("这是一个文件夹，不是文件。");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入这个文件的权限。");
    case EROFS:
        return QStringLiteral("文件所在的磁盘是只读的。");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘已满。");
    case EFBIG:
        return QStringLiteral("文件超过了允许的大小。");
    case EIO:
        return QStringLiteral("读写磁盘时出错。");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长。");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("文件正被其他程序使用。");
    default:
        // No reason of our own: the system's words, after a Chinese lead.
        return QStringLiteral("系统报告的原因：") + QString::fromLocal8Bit(std::strerror(error));
    }
}

QString appendToFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    bool created = false;
    const int fd = openForAppend(name, created);
    if (fd < 0)
        return QStringLiteral("无法打开文件 %1，诗词没有保存。\n%2").arg(path, saveFailureReason(errno));
    struct stat before
    {
    };
    qint64 written = 0;
    int error = 0;
    if (::fstat(fd, &before) != 0 || !writeAll(fd, bytes, written))
        error = errno;
    // Nothing of a failed save stays: a file it made goes, and an existing
    // one is cut back to its old length.
    bool restored = true;
    if (error != 0 && created)
        restored = ::unlink(name.constData()) == 0;
    else if (error != 0 && written > 0)
        restored = ::ftruncate(fd, before.st_size) == 0;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) {
        error = errno;
        restored = created ? ::unlink(name.constData()) == 0 : ::truncate(name.constData(), before.st_size) == 0;
    }
    if (error == 0)
        return {};
    const QString reason = saveFailureReason(error);
    if (!restored)
        return QStringLiteral("无法写入文件 %1，诗词没有保存；文件末尾可能留下了不完整的内容。\n%2").arg(path, reason);
    if (created)
        return QStringLiteral("无法写入文件 %1，诗词没有保存。\n%2").arg(path, reason);
    return QStringLiteral("无法写入文件 %1，诗词没有保存，文件保持原样。\n%2").arg(path, reason);
}

void DeletePoem(Frmmain &main)
{
    PoemListView *list = main.ListView1;
    if (list->listCount() == 0 || list->selectedIndex() == 0)
        return;
    const QString shown = main.CurrentPoemId();
    if (shown.isEmpty() || shown == QStringLiteral("0"))
        return;
    // The list's current item is the poem named and the poem deleted.
    const CatalogueId poemId = list->selectedPoemId();
    if (!confirmed(main, QStringLiteral("确定要删除诗词 ") + list->selectedText() + QStringLiteral(" 吗？")))
        return;
    if (refusedAsNotUnique(&main, CatalogueStore::deletePoem(poemId), poemId, QStringLiteral("删除")))
        return;
    Prompt(&main, QStringLiteral("所选择的诗词已经删除！"), Platform::Icon::Information);
    list->removeSelected();
}

void DeleteAuthor(Frmmain &main)
{
    const QTreeWidgetItem *node = main.TreeV->currentItem();
    if (!node || !node->data(0, ItemDataRole::Key).toString().startsWith(ItemKey::AuthorPrefix))
        return;
    const CatalogueId authorId = node->data(0, ItemDataRole::Id).value<CatalogueId>();
    if (!confirmed(main, QStringLiteral("确定要删除作者 ") + node->text(0) + QStringLiteral(" 及相关的诗词吗？")))
        return;
    CatalogueStore::deleteAuthor(authorId);
    main.removeSelectedNode();
    main.ListView1->Clear();
    Prompt(&main, QStringLiteral("选定的作者及相关诗词已经删除！"), Platform::Icon::Information);
}

namespace {

QTreeWidgetItem *authorNode(const Frmmain &main, CatalogueId authorId)
{
    const QString key = ItemKey::author(authorId);
    for (QTreeWidgetItemIterator it(main.TreeV); *it; ++it) {
        if ((*it)->data(0, ItemDataRole::Key).toString() == key)
            return *it;
    }
    return nullptr;
}

// Shows what came back as a click would: the author's node and poems, and
// the poem among them.
void showRestored(Frmmain &main, const CatalogueStore::UndoneDelete &undone)
{
    QTreeWidgetItem *node = authorNode(main, undone.what.authorId);
    if (!node)
        return;
    main.TreeV->setCurrentItem(node);
    main.TreeV->scrollToItem(node);
    main.TreeV_NodeClick(node);
    if (undone.what.kind != CatalogueStore::KeptDelete::Poem)
        return;
    const PoemListModel *poems = main.ListView1->poems();
    for (int row = 0; row < poems->rowCount(); ++row) {
        if (poems->idAt(row) == undone.what.id) {
            main.ListView1->setSelectedIndex(row + 1);
            main.ListView1_Click();
            return;
        }
    }
}

QString refusal(const CatalogueStore::UndoneDelete &undone)
{
    const bool author = undone.what.kind == CatalogueStore::KeptDelete::Author;
    const QString what
        = author ? QStringLiteral("作者 %1 及相关的诗词").arg(undone.what.name) : QStringLiteral("诗词 %1").arg(undone.what.name);
    const QString row = undone.takenByPoem ? QStringLiteral("诗词 %1 ").arg(undone.takenName)
                                           : QStringLiteral("作者 %1 ").arg(undone.takenName);
    return QStringLiteral("无法恢复删除的%1：%2原来的编号 %3 已经被目录中的另一%4使用。目录没有任何改变。")
        .arg(what, row)
        .arg(undone.takenId)
        .arg(undone.takenByPoem ? QStringLiteral("首诗词") : QStringLiteral("位作者"));
}

} // namespace

void undoDelete(Frmmain &main)
{
    const CatalogueStore::UndoneDelete undone = CatalogueStore::undoLastDelete();
    switch (undone.outcome) {
    case CatalogueStore::UndoneDelete::NothingKept:
        return;
    case CatalogueStore::UndoneDelete::IdTaken:
        Prompt(&main, refusal(undone), Platform::Icon::Critical);
        return;
    case CatalogueStore::UndoneDelete::Done:
        break;
    }
    if (undone.what.kind == CatalogueStore::KeptDelete::Author)
        main.LoadTypeList();
    showRestored(main, undone);
    Prompt(&main,
        undone.what.kind == CatalogueStore::KeptDelete::Author
            ? QStringLiteral("删除的作者 %1 及相关诗词已经恢复！").arg(undone.what.name)
            : QStringLiteral("删除的诗词 %1 已经恢复！").arg(undone.what.name),
        Platform::Icon::Information);
}

QString poemViewText(const Frmmain &main)
{
    const QString emptyLine = kCrLf + kCrLf;
    return withCrLf(main, main.Text2) + emptyLine + withCrLf(main, main.Text3) + emptyLine + withCrLf(main, main.Text4);
}

void CopyPoem(Frmmain &main)
{
    platform().setClipboardText(poemViewText(main));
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
    const QString failure = appendToFile(path, CodePage936::fromUnicodeKeepingAll(poemViewText(main) + kCrLf));
    if (!failure.isEmpty()) {
        Prompt(&main, failure, Platform::Icon::Critical);
        return;
    }
    Prompt(&main, QStringLiteral("诗词已经保存到 ") + path, Platform::Icon::Information);
}

} // namespace PoemCommands
