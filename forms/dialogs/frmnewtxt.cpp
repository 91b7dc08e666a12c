#include "dialogs/frmnewtxt.h"

#include "dialogs/frmadduser.h"
#include "dialogs/frmaddyear.h"
#include "main/frmmain.h"
#include "store/cataloguestore.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

const QString FrmNewTxt::kTemplate = QStringLiteral("【年代】：\r\n【作者】：\r\n【 题 】：\r\n【内容】：\r\n");

FrmNewTxt::FrmNewTxt(Frmmain &main)
    : EditDialog(main, "FrmNewTxt", QStringLiteral("新增诗词"), QSize(5835, 5475), Placement::Owner)
{
    Label1 = addLabel("Label1", QStringLiteral("年代："), {240, 300});
    Combo1 = addCombo("Combo1", Label1, {840, 240, 1695, 300}, false);
    Label2 = addLabel("Label2", QStringLiteral("作者："), {2760, 300});
    Combo2 = addCombo("Combo2", Label2, {3360, 240, 2175, 300}, false);
    Label3 = addLabel("Label3", QStringLiteral("标题："), {240, 765});
    Text1 = addLine("Text1", Label3, {840, 720, 4695, 270});
    Label4 = addLabel("Label4", QStringLiteral("正文："), {240, 1200});
    Text2 = addMultiLine("Text2", Label4, {840, 1200, 4695, 2055});
    Label5 = addLabel("Label5", QStringLiteral("注释："), {240, 3480});
    Text3 = addMultiLine("Text3", Label5, {840, 3480, 4695, 1335});
    XpCommand4 = addButton("XpCommand4", QStringLiteral("添加年代    "), {840, 4920, 1215, 330}, [this] { XpCommand4_Click(); });
    XpCommand3 = addButton("XpCommand3", QStringLiteral("添加作者    "), {2160, 4920, 1215, 330}, [this] { XpCommand3_Click(); });
    XpCommand1 = addButton("XpCommand1", QStringLiteral("确定新增    "), {3480, 4920, 1095, 330}, [this] { XpCommand1_Click(); });
    XpCommand2 = addButton("XpCommand2", QStringLiteral("取消  "), {4680, 4920, 855, 330}, [this] { unload(); });
    List1 = addIdList("List1", QStringLiteral("年代编号"), {840, 5880, 615, 960});
    List2 = addIdList("List2", QStringLiteral("作者编号"), {1920, 5880, 1455, 420});
    Text2->setPlainText(QString(kTemplate).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // A choice in the list (the same era too) and a change of the era both
    // refill the author box.
    connect(Combo1, &QComboBox::currentIndexChanged, this, &FrmNewTxt::Combo1_Click);
    connect(Combo1, &QComboBox::activated, this, &FrmNewTxt::Combo1_Click);
    Form_Load();
    fillEras(Combo1, List1);
}

void FrmNewTxt::Combo1_Click()
{
    const CatalogueId eraId = idAt(List1, Combo1->currentIndex());
    const QSignalBlocker quiet(Combo2);
    Combo2->clear();
    List2->clear();
    if (eraId != 0) {
        for (const Author &author : CatalogueStore::EraAuthors(eraId)) {
            Combo2->addItem(author.name);
            List2->addItem(QString::number(author.id));
        }
    }
    Combo2->setCurrentIndex(Combo2->count() > 0 ? 0 : -1);
}

void FrmNewTxt::XpCommand1_Click()
{
    const QString title = Text1->text();
    if (isBlank(title)) {
        exclaim(QStringLiteral("请输入诗词的标题！"));
        return;
    }
    const QString text = stored(Text2);
    if (isBlank(text)) {
        exclaim(QStringLiteral("请输入诗词的正文！"));
        return;
    }
    // Every poem belongs to an author; an era without one offers none.
    const CatalogueId authorId = idAt(List2, Combo2->currentIndex());
    if (authorId == 0) {
        exclaim(QStringLiteral("这个年代还没有作者，请先添加作者！"));
        return;
    }
    if (CatalogueStore::PoemTitleExists(title)) {
        refuse(QStringLiteral("要添加的诗词已经存在！"));
        return;
    }
    CatalogueStore::AddPoem(authorId, title, text, stored(Text3));
    inform(QStringLiteral("诗词添加成功！"));
    main().RefReshList();
    unload();
}

void FrmNewTxt::XpCommand3_Click()
{
    FrmAddUser::Open(main());
    unload();
}

void FrmNewTxt::XpCommand4_Click()
{
    FrmAddYear::Open(main());
    unload();
}
