/*
 * Collects the ids of the poems to export, asks for a file and hands both to PoemExport::write().
 * The constructor fills the two combo boxes, and XpCommand1_Click() reads their positions as
 * numbers, so the order of the entries carries meaning. A written export closes the dialog; a
 * cancelled or failed one leaves it open for another try.
 */
#include "commands/frmexport.h"

#include "buttons/xpcommand.h"
#include "main/frmmain.h"
#include "main/poemlistview.h"
#include "platform/platform.h"
#include "store/cataloguestore.h"

#include <QComboBox>
#include <QProgressDialog>

const QString FrmExport::kTitle = QStringLiteral("导出诗词");

namespace {

// What one format shows in the combo box and passes to the save dialog. A row's position is cast
// to PoemExport::Format, so a new format needs its row at the matching place.
struct FormatChoice
{
    const char16_t *caption;
    const char16_t *filter;
    const char16_t *suffix;
};

// In PoemExport::Format's order.
constexpr FormatChoice kFormats[] = {
    {u"文本文件 (UTF-8)", u"文本文件 (*.txt)", u"txt"},
    {u"文本文件 (GBK)", u"文本文件 (*.txt)", u"txt"},
    {u"Markdown 文件", u"Markdown 文件 (*.md)", u"md"},
    {u"网页文件 (HTML)", u"网页文件 (*.html *.htm)", u"html"},
    {u"EPUB 电子书", u"EPUB 电子书 (*.epub)", u"epub"},
    {u"PDF", u"PDF 文件 (*.pdf)", u"pdf"},
};

// Exports longer than this many poems show their progress at once.
constexpr int kProgressDelayMs = 400;

} // namespace

FrmExport::FrmExport(Frmmain &main)
    : EditDialog(main, "FrmExport", kTitle, QSize(4800, 1650))
{
    Label1 = addLabel("Label1", QStringLiteral("导出内容："), {240, 285});
    Combo1 = addCombo("Combo1", Label1, {1320, 240, 3240, 300}, false);
    Label2 = addLabel("Label2", QStringLiteral("文件格式："), {240, 705});
    Combo2 = addCombo("Combo2", Label2, {1320, 660, 3240, 300}, false);
    XpCommand1 = addButton("XpCommand1", QStringLiteral("导出  "), {2520, 1140, 975, 330}, [this] { XpCommand1_Click(); });
    XpCommand2 = addButton("XpCommand2", QStringLiteral("取消  "), {3600, 1140, 960, 330}, [this] { unload(); });

    Combo1->addItem(QStringLiteral("当前显示的诗词"));
    Combo1->addItem(QStringLiteral("诗词列表中的诗词"));
    // An era's entry and its id are added in the same step, so entry FirstEra + n belongs to
    // m_eraIds[n].
    for (const Era &era : CatalogueStore::eras()) {
        Combo1->addItem(QStringLiteral("年代：") + era.name);
        m_eraIds.append(era.id);
    }
    Combo1->addItem(QStringLiteral("全部诗词"));
    // Starts on the shown poem if there is one, else on the poem list.
    Combo1->setCurrentIndex(main.CurrentPoemId().isEmpty() ? PoemList : ShownPoem);
    for (const FormatChoice &format : kFormats)
        Combo2->addItem(QString::fromUtf16(format.caption));
    tabOrder(Combo1, Combo2, XpCommand1, XpCommand2);
    Form_Load();
}

void FrmExport::XpCommand1_Click()
{
    const int what = Combo1->currentIndex();
    QList<CatalogueId> poems;
    QString title;
    if (what == ShownPoem) {
        const CatalogueId shown = CatalogueStore::idFromText(main().CurrentPoemId());
        // A poem that can no longer be read leaves the list empty, which ends in the message
        // below.
        if (const std::optional<Poem> poem = CatalogueStore::readPoem(shown)) {
            poems = {shown};
            title = poem->title;
        }
    } else if (what == PoemList) {
        for (int row = 0; row < main().ListView1->listCount(); ++row)
            poems.append(main().ListView1->poems()->idAt(row));
        title = QStringLiteral("诗词列表");
    } else if (what - FirstEra < m_eraIds.size()) {
        poems = PoemExport::eraPoems(m_eraIds.at(what - FirstEra));
        // Drops the three characters of the prefix put before the era's name in the constructor.
        title = Combo1->currentText().mid(3);
    } else {
        poems = PoemExport::allPoems();
        title = QStringLiteral("吟墨轩 全部诗词");
    }
    if (poems.isEmpty()) {
        exclaim(QStringLiteral("没有可以导出的诗词！"));
        return;
    }

    // The bounds keep the index within kFormats even when nothing is selected: -1 becomes 0.
    const auto format = PoemExport::Format(qBound(0, Combo2->currentIndex(), int(std::size(kFormats)) - 1));
    const FormatChoice &choice = kFormats[int(format)];
    const QString path = platform().saveFileName(this,
        {kTitle, QString::fromUtf16(choice.filter), title + QLatin1Char('.') + QString::fromUtf16(choice.suffix),
            QString::fromUtf16(choice.suffix), true});
    if (path.isEmpty())
        return;

    QProgressDialog progress(QStringLiteral("正在导出诗词……"), QStringLiteral("取消"), 0, int(poems.size()), this);
    progress.setWindowTitle(kTitle);
    // Nothing else runs meanwhile: no command changes the catalogue under
    // the export, and the program is not closed in the middle of it.
    progress.setWindowModality(Qt::ApplicationModal);
    // An export expected to take less than this shows no progress dialog.
    progress.setMinimumDuration(kProgressDelayMs);
    // Called back with the number of poems done; returning false asks for the export to stop. As
    // the dialog is modal, setValue() also processes events, which is how a click on its cancel
    // button gets noticed.
    const PoemExport::Result result = PoemExport::write(poems, format, path, title, [&](qsizetype done, qsizetype) {
        progress.setValue(int(done));
        return !progress.wasCanceled();
    });
    // Takes the progress dialog away before one of the messages below appears.
    progress.reset();
    switch (result.outcome) {
    case PoemExport::Result::Written:
        inform(QStringLiteral("已经导出 %1 首诗词！").arg(result.written));
        unload();
        break;
    case PoemExport::Result::Cancelled:
        inform(QStringLiteral("导出已经取消，没有写出文件。"));
        break;
    case PoemExport::Result::Failed:
        refuse(result.message);
        break;
    }
}
