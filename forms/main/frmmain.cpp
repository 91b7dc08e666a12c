#include "frmmain.h"

#include "assets.h"
#include "box.h"
#include "catalogue.h"
#include "databaseerror.h"
#include "flatcmd.h"
#include "fonts.h"
#include "formregistry.h"
#include "platform.h"
#include "poemlistview.h"
#include "systemcolors.h"
#include "xpcommand.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

const QString Frmmain::kHintText = QStringLiteral("在这里输入要搜索的诗词名");
const QString Frmmain::kNoPoemText = QStringLiteral("该诗词不存在！");
const QString Frmmain::kNoNotesText = QStringLiteral("无注释");
const QString Frmmain::kNoBiographyText = QStringLiteral("无作者简介");

namespace {

Frmmain *g_instance = nullptr;

constexpr int kKeyRole = Qt::UserRole + 1;
constexpr std::uint32_t kPanelBack = 0xFFFFFF;
constexpr std::uint32_t kPanelLines = 0xB99D7F; // RGB(127, 157, 185)

enum TreeIcon { EraIcon = 1, AuthorIcon = 2, PoemIcon = 4 };

QIcon imageListIcon(int index)
{
    return QIcon(QStringLiteral(":/icons/tree/%1.png").arg(index));
}

QString textOrFallback(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

// The poem view shows line breaks; the catalogue keeps CR LF.
QString forDisplay(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

Box *makePanel(QWidget *parent, const char *name, const QRect &place)
{
    auto *box = new Box(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setBackColor(kPanelBack);
    box->setAllLineColor(kPanelLines);
    box->setGeometry(place);
    return box;
}

} // namespace

Frmmain::Frmmain(QWidget *parent)
    : QWidget(parent)
{
    g_instance = this;
    initAssets();
    setObjectName(QStringLiteral("Frmmain"));
    setWindowTitle(QStringLiteral("吟墨轩 v3.0"));
    setFont(Fonts::songTi(9));
    setMinimumSize(570, 450);
    resize(633, 450);
    FormRegistry::instance().load(this);

    createSearchRow();
    createPanels();
    createPoemView();
    createToolbars();
    connect(&m_favouriteOffer, &FavouriteOffer::changed, this, &Frmmain::followFavouriteOffer);
    followFavouriteOffer(m_favouriteOffer.isFavourite());
    layoutPanels();

    LoadTypeList();
}

Frmmain::~Frmmain()
{
    if (g_instance == this)
        g_instance = nullptr;
}

Frmmain *Frmmain::instance()
{
    return g_instance;
}

void Frmmain::createSearchRow()
{
    Label2 = new QLabel(QStringLiteral("诗词搜索："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(16, 60);
    Label2->adjustSize();
    Label2->setAttribute(Qt::WA_TranslucentBackground);

    Text1 = new QLineEdit(kHintText, this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(80, 58, 185, 18);
    Text1->installEventFilter(this);
    connect(Text1, &QLineEdit::returnPressed, this, &Frmmain::SearchPoems);

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems({QStringLiteral("按标题"), QStringLiteral("按诗词"), QStringLiteral("按作者"), QStringLiteral("按注释")});
    Combo1->setGeometry(272, 56, 65, 20);
    Combo1->setCurrentIndex(0);

    XpCommand1 = new XpCommand(this);
    XpCommand1->setObjectName(QStringLiteral("XpCommand1"));
    XpCommand1->setCaption(QString());
    XpCommand1->setPicture(QPixmap(QStringLiteral(":/icons/search.png")));
    XpCommand1->setToolTip(QStringLiteral("搜索诗词"));
    XpCommand1->setGeometry(344, 56, 21, 21);
    connect(XpCommand1, &XpCommand::Click, this, &Frmmain::SearchPoems);
}

void Frmmain::createPanels()
{
    Box1 = makePanel(this, "Box1", QRect(16, 83, 145, 329));
    Box2 = makePanel(this, "Box2", QRect(168, 107, 201, 305));
    Box3 = makePanel(this, "Box3", QRect(168, 83, 201, 25));
    Box4 = makePanel(this, "Box4", QRect(376, 56, 241, 25));
    Box6 = makePanel(this, "Box6", QRect(376, 80, 241, 332));

    TreeV = new QTreeWidget(Box1);
    TreeV->setObjectName(QStringLiteral("TreeV"));
    TreeV->setHeaderHidden(true);
    TreeV->setFrameShape(QFrame::NoFrame);
    TreeV->setIconSize(QSize(16, 16));
    TreeV->setUniformRowHeights(true);
    TreeV->move(1, 1);
    connect(TreeV, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { TreeV_NodeClick(node); });
    // Enter, or moving onto a node with the keyboard, opens it as a click does.
    connect(TreeV, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *node) { TreeV_NodeClick(node); });
    connect(TreeV, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (node && QApplication::mouseButtons() == Qt::NoButton && TreeV->hasFocus())
            TreeV_NodeClick(node);
    });

    ListView1 = new PoemListView(Box2);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setFrameShape(QFrame::NoFrame);
    ListView1->poems()->setIcon(imageListIcon(PoemIcon));
    ListView1->move(1, 1);
    connect(ListView1, &PoemListView::Click, this, &Frmmain::ListView1_Click);
    connect(ListView1, &PoemListView::CurrentMovedByKey, this, &Frmmain::ListView1_Click);
}

void Frmmain::createPoemView()
{
    const auto makeBox = [this](const char *name, const QRect &place) {
        auto *box = new QPlainTextEdit(Box6);
        box->setObjectName(QString::fromLatin1(name));
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setGeometry(place);
        return box;
    };
    Text2 = makeBox("Text2", QRect(8, 8, 223, 87));
    Text3 = makeBox("Text3", QRect(8, 104, 223, 135));
    Text4 = makeBox("Text4", QRect(8, 248, 223, 71));
}

void Frmmain::createToolbars()
{
    struct ToolButton
    {
        FlatCmd **slot;
        const char *name;
        Box *panel;
        QPoint place;
        const char *tip;
        const char *picture;
        void (Frmmain::*run)();
    };
    const ToolButton buttons[] = {
        {&FlatCmd1, "FlatCmd1", Box3, {4, 3}, "第一篇", "first", &Frmmain::ShowFirstPoem},
        {&FlatCmd7, "FlatCmd7", Box3, {30, 3}, "上一篇", "previous", &Frmmain::ShowPreviousPoem},
        {&FlatCmd8, "FlatCmd8", Box3, {56, 3}, "下一篇", "next", &Frmmain::ShowNextPoem},
        {&FlatCmd9, "FlatCmd9", Box3, {82, 3}, "最后一篇", "last", &Frmmain::ShowLastPoem},
        {&FlatCmd14, "FlatCmd14", Box4, {108, 3}, "收藏诗词", "addfav", nullptr},
        {&FlatCmd15, "FlatCmd15", Box4, {108, 3}, "取消收藏", "removefav", nullptr},
    };
    for (const ToolButton &spec : buttons) {
        auto *button = new FlatCmd(spec.panel);
        button->setObjectName(QString::fromLatin1(spec.name));
        button->setCaption(QString());
        button->setBackColor(kPanelBack);
        button->setNoBorderEffect(true);
        button->setPicture(QPixmap(QStringLiteral(":/icons/toolbar/%1.png").arg(QString::fromLatin1(spec.picture))));
        button->setToolTip(QString::fromUtf8(spec.tip));
        button->setCursor(Qt::PointingHandCursor);
        button->setGeometry(QRect(spec.place, QSize(25, 19)));
        if (spec.run)
            connect(button, &FlatCmd::Click, this, spec.run);
        *spec.slot = button;
    }
}

void Frmmain::layoutPanels()
{
    const int h = height();
    Box1->resize(Box1->width(), h - 123);
    Box2->resize(Box2->width(), h - 147);
    Box6->resize(Box6->width(), h - 120);
    ListView1->resize(Box2->width() - 2, Box2->height() - 2);
    TreeV->resize(Box1->width() - 2, Box1->height() - 2);
}

void Frmmain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPanels();
}

void Frmmain::followFavouriteOffer(bool favourite)
{
    FlatCmd14->setVisible(!favourite);
    FlatCmd15->setVisible(favourite);
}

void Frmmain::LoadTypeList()
{
    TreeV->clear();
    QHash<QString, QTreeWidgetItem *> eras;
    const QIcon eraIcon = imageListIcon(EraIcon);
    const QIcon authorIcon = imageListIcon(AuthorIcon);

    SharedRecordset = OpenRecordset(*CatalogueConnection, Queries::AllEras());
    for (; !SharedRecordset->Eof(); SharedRecordset->MoveNext()) {
        const QString key = QStringLiteral("Type") + SharedRecordset->Text(QStringLiteral("id"));
        auto *node = new QTreeWidgetItem(TreeV, {SharedRecordset->Text(QStringLiteral("niandai"))});
        node->setData(0, kKeyRole, key);
        node->setIcon(0, eraIcon);
        eras.insert(key, node);
    }
    SharedRecordset->Close();

    SharedRecordset = OpenRecordset(*CatalogueConnection, Queries::AllAuthors());
    QList<QTreeWidgetItem *> orphans;
    for (; !SharedRecordset->Eof(); SharedRecordset->MoveNext()) {
        const QString eraKey = QStringLiteral("Type") + SharedRecordset->Text(QStringLiteral("niandaiid"));
        auto *node = new QTreeWidgetItem(QStringList{SharedRecordset->Text(QStringLiteral("zz"))});
        node->setData(0, kKeyRole, QString(QStringLiteral("Au") + SharedRecordset->Text(QStringLiteral("id"))));
        node->setIcon(0, authorIcon);
        if (QTreeWidgetItem *era = eras.value(eraKey))
            era->addChild(node);
        else
            orphans.append(node);
    }
    SharedRecordset->Close();
    // An author whose era is gone still shows, at the top level after the
    // eras, so one stray row cannot keep the catalogue from opening.
    TreeV->addTopLevelItems(orphans);
}

QString Frmmain::SelectedNodeKey() const
{
    const QTreeWidgetItem *node = TreeV->currentItem();
    return node ? node->data(0, kKeyRole).toString() : QString();
}

void Frmmain::TreeV_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString key = node->data(0, kKeyRole).toString();
    if (!key.startsWith(QStringLiteral("Au")))
        return;
    m_currentAuthorId = QString(key).remove(QStringLiteral("Au"));
    fillAuthorPoems(m_currentAuthorId);
}

void Frmmain::RefReshList()
{
    if (m_currentAuthorId.isEmpty() || m_currentAuthorId == QStringLiteral("0"))
        return;
    fillAuthorPoems(m_currentAuthorId);
}

void Frmmain::fillAuthorPoems(const QString &authorId)
{
    ListView1->Clear();
    QList<PoemItem> items;
    SharedRecordset = OpenRecordset(*CatalogueConnection, Queries::AuthorPoems(authorId));
    for (; !SharedRecordset->Eof(); SharedRecordset->MoveNext())
        items.append({SharedRecordset->Text(QStringLiteral("id")), SharedRecordset->Text(QStringLiteral("Title"))});
    SharedRecordset->Close();
    ListView1->AddItems(items);

    Text3->clear();
    Text4->clear();
    Text2->setPlainText(forDisplay(GetZuoZheInfo(authorId)));
}

void Frmmain::ListView1_Click()
{
    if (ListView1->ListCount() > 0 && ListView1->SelectedIndex() >= 1)
        GetText(ListView1->SelectedPoemId());
}

void Frmmain::GetText(const QString &poemId)
{
    QString authorId;
    PoemRecordset = OpenRecordset(*CatalogueConnection, Queries::Poem(poemId));
    if (PoemRecordset->Eof()) {
        Text3->setPlainText(kNoPoemText);
        Text4->setPlainText(kNoNotesText);
    } else {
        authorId = PoemRecordset->Text(QStringLiteral("zzid"));
        Text3->setPlainText(forDisplay(textOrFallback(PoemRecordset->TextOrEmpty(QStringLiteral("Text")), kNoPoemText)));
        Text4->setPlainText(forDisplay(textOrFallback(PoemRecordset->TextOrEmpty(QStringLiteral("js")), kNoNotesText)));
        // Only "0" is an ordinary poem; "1", empty or missing count as favourite.
        const bool ordinary = !PoemRecordset->IsNull(QStringLiteral("fav"))
                              && PoemRecordset->Text(QStringLiteral("fav")) == QStringLiteral("0");
        m_favouriteOffer.setFavourite(!ordinary);
        // setFavourite only signals a change; the controls must match even when
        // they were put out of step elsewhere.
        followFavouriteOffer(!ordinary);
        m_currentPoemId = PoemRecordset->Text(QStringLiteral("id"));
    }
    PoemRecordset->Close();
    Text2->setPlainText(forDisplay(GetZuoZheInfo(authorId)));
}

QString Frmmain::GetZuoZheInfo(const QString &authorId)
{
    BiographyRecordset = OpenRecordset(*CatalogueConnection, Queries::Biography(authorId));
    const QString biography = BiographyRecordset->Eof() ? kNoBiographyText : BiographyRecordset->Text(QStringLiteral("Text"));
    BiographyRecordset->Close();
    return biography;
}

void Frmmain::showPoemAt(int index)
{
    ListView1->SetSelectedIndex(index);
    GetText(ListView1->SelectedPoemId());
}

void Frmmain::ShowFirstPoem()
{
    if (ListView1->ListCount() > 0)
        showPoemAt(1);
}

void Frmmain::ShowPreviousPoem()
{
    if (ListView1->ListCount() > 0 && ListView1->SelectedIndex() >= 2)
        showPoemAt(ListView1->SelectedIndex() - 1);
}

void Frmmain::ShowNextPoem()
{
    if (ListView1->ListCount() > 0 && ListView1->SelectedIndex() < ListView1->ListCount())
        showPoemAt(ListView1->SelectedIndex() + 1);
}

void Frmmain::ShowLastPoem()
{
    if (ListView1->ListCount() > 0)
        showPoemAt(ListView1->ListCount());
}

void Frmmain::RefreshCatalogue()
{
    LoadTypeList();
    RefReshList();
}

void Frmmain::SearchPoems()
{
    const QString text = Text1->text();
    if (!QString(text).remove(QLatin1Char(' ')).isEmpty()) {
        ListView1->Clear();
        QList<PoemItem> items;
        const auto addPoems = [&items](Recordset &rs) {
            for (; !rs.Eof(); rs.MoveNext())
                items.append({rs.Text(QStringLiteral("id")), rs.Text(QStringLiteral("Title"))});
        };
        try {
            switch (Combo1->currentIndex()) {
            case 2:
                PoemRecordset = OpenRecordset(*CatalogueConnection, Queries::AuthorSearch(text));
                for (; !PoemRecordset->Eof(); PoemRecordset->MoveNext()) {
                    SharedRecordset = OpenRecordset(*CatalogueConnection, Queries::AuthorPoems(PoemRecordset->Text(QStringLiteral("id"))));
                    addPoems(*SharedRecordset);
                    SharedRecordset->Close();
                }
                PoemRecordset->Close();
                break;
            case 1:
                SharedRecordset = OpenRecordset(*CatalogueConnection, Queries::TextSearch(text));
                addPoems(*SharedRecordset);
                SharedRecordset->Close();
                break;
            case 3:
                SharedRecordset = OpenRecordset(*CatalogueConnection, Queries::NotesSearch(text));
                addPoems(*SharedRecordset);
                SharedRecordset->Close();
                break;
            default:
                SharedRecordset = OpenRecordset(*CatalogueConnection, Queries::TitleSearch(text));
                addPoems(*SharedRecordset);
                SharedRecordset->Close();
                break;
            }
        } catch (const DatabaseError &) {
            // The search ends quietly; the hits found so far stay listed.
            ListView1->AddItems(items);
            return;
        }
        ListView1->AddItems(items);
    }
    MsgBox(this, QStringLiteral("搜索完成！"), Platform::Icon::Information, QStringLiteral("提示"));
}

void Frmmain::Text1_Click()
{
    if (Text1->text() == kHintText)
        Text1->clear();
}

void Frmmain::Text1_LostFocus()
{
    if (Text1->text().remove(QLatin1Char(' ')).isEmpty())
        Text1->setText(kHintText);
}

bool Frmmain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Text1) {
        if (event->type() == QEvent::MouseButtonPress)
            Text1_Click();
        else if (event->type() == QEvent::FocusOut)
            Text1_LostFocus();
    }
    return QWidget::eventFilter(watched, event);
}
