#include "dialogs/frmnewtxt.h"

#include "dialogs/frmadduser.h"
#include "dialogs/frmaddyear.h"
#include "main/frmmain.h"
#include "platform/boundary.h"
#include "store/cataloguestore.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>

const QString FrmNewTxt::kTemplate = QStringLiteral("【年代】：\r\n【作者】：\r\n【 题 】：\r\n【内容】：\r\n");

FrmNewTxt::FrmNewTxt(Frmmain &main)
    : PoemDialog(main, "FrmNewTxt", QStringLiteral("新增诗词"), Placement::Owner, false)
{
    Combo2 = addCombo("Combo2", Label2, {3360, 240, 2175, 300}, false);
    XpCommand4 = addButton("XpCommand4", QStringLiteral("添加年代    "), {840, 4920, 1215, 330}, [this] { XpCommand4_Click(); });
    XpCommand3 = addButton("XpCommand3", QStringLiteral("添加作者    "), {2160, 4920, 1215, 330}, [this] { XpCommand3_Click(); });
    XpCommand1 = addButton("XpCommand1", QStringLiteral("确定新增    "), {3480, 4920, 1095, 330}, [this] { XpCommand1_Click(); });
    List1 = addIdList("List1", QStringLiteral("年代编号"), {840, 5880, 615, 960});
    List2 = addIdList("List2", QStringLiteral("作者编号"), {1920, 5880, 1455, 420});
    tabOrder(Combo1, Combo2, Text1, Text2, Text3, XpCommand4, XpCommand3, XpCommand1, XpCommand2);
    Text2->setPlainText(QString(kTemplate).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // A choice in the list (the same era too) and a change of the era both
    // refill the author box.
    Boundary::connect(Combo1, &QComboBox::currentIndexChanged, this, &FrmNewTxt::Combo1_Click);
    Boundary::connect(Combo1, &QComboBox::activated, this, &FrmNewTxt::Combo1_Click);
    // So does the user scrolling the open list, for the era still chosen;
    // the list placing itself on the chosen era as it opens is no scroll.
    Boundary::connect(Combo1->view()->verticalScrollBar(), &QScrollBar::actionTriggered, this, &FrmNewTxt::Combo1_Click);
    Form_Load();
    fillEras(Combo1, List1);
}

void FrmNewTxt::Combo1_Click()
{
    const QString eraId = keyAt(List1, Combo1->currentIndex());
    const QSignalBlocker quiet(Combo2);
    Combo2->clear();
    List2->clear();
    if (!eraId.isEmpty()) {
        for (const Author &author : CatalogueStore::eraAuthors(eraId)) {
            Combo2->addItem(author.name);
            List2->addItem(QString::number(author.id));
        }
    }
    Combo2->setCurrentIndex(Combo2->count() > 0 ? 0 : -1);
}

void FrmNewTxt::XpCommand1_Click()
{
    const QString title = Text1->text();
    const std::optional<QString> text = poemTextToStore(title, Text2);
    if (!text)
        return;
    // Every poem belongs to an author; an era without one offers none.
    const CatalogueId authorId = idAt(List2, Combo2->currentIndex());
    if (authorId == 0) {
        exclaim(QStringLiteral("这个年代还没有作者，请先添加作者！"));
        return;
    }
    if (!CatalogueStore::addPoemIfNew(authorId, title, *text, stored(Text3))) {
        refuse(QStringLiteral("要添加的诗词已经存在！"));
        return;
    }
    inform(QStringLiteral("诗词添加成功！"));
    main().RefReshList();
    unload();
}

void FrmNewTxt::XpCommand3_Click()
{
    FrmAddUser::open(main());
    unload();
}

void FrmNewTxt::XpCommand4_Click()
{
    FrmAddYear::open(main());
    unload();
}
