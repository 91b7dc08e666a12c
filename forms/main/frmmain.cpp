#include "main/frmmain.h"

#include "assets/assets.h"
#include "buttons/flatcmd.h"
#include "buttons/xpcommand.h"
#include "chrome/box.h"
#include "chrome/cflatcontrol.h"
#include "chrome/topbt.h"
#include "chrome/transform.h"
#include "main/itemdatarole.h"
#include "main/poemlistview.h"
#include "main/skinpainter.h"
#include "platform/accessibility.h"
#include "platform/addresses.h"
#include "platform/boundary.h"
#include "platform/fonts.h"
#include "platform/formregistry.h"
#include "platform/platform.h"
#include "platform/systemcolors.h"
#include "statusbar/xpdovanstatusbar.h"
#include "store/cataloguestore.h"
#include "store/databaseerror.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <limits>

const QString Frmmain::kCaption = QStringLiteral("吟墨轩 v3.0");
const QString Frmmain::kHintText = QStringLiteral("在这里输入要搜索的诗词名");
const QString Frmmain::kNoPoemText = QStringLiteral("该诗词不存在！");
const QString Frmmain::kNoNotesText = QStringLiteral("无注释");
const QString Frmmain::kNoBiographyText = QStringLiteral("无作者简介");

namespace {

// The box that tells a search has ended.
Platform::Message searchFinished()
{
    return {QStringLiteral("提示"), QStringLiteral("搜索完成！"), Platform::Icon::Information};
}

// Guarded: a window that fails while it loads is gone without its destructor.
QPointer<Frmmain> g_instance;

constexpr std::uint32_t kPanelBack = 0xFFFFFF;
constexpr std::uint32_t kPanelLines = 0xB99D7F; // RGB(127, 157, 185)

constexpr QSize kDesignSize(633, 450);
constexpr QSize kMinimumSize(570, 450);
constexpr std::uint32_t kSkinMaskColor = 0xFF00FF; // magenta
const QColor kCaptionActive(255, 255, 255);
const QColor kCaptionInactive(128, 128, 128);

enum TreeIcon { EraIcon = 1, AuthorIcon = 2, PoemIcon = 4 };

QCursor handCursor()
{
    return QCursor(QPixmap(QStringLiteral(":/cursors/hand.png")), kHandHotSpot.x(), kHandHotSpot.y());
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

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

// A node of the tree: its text, and its key, id and icon made from its kind
// and id when asked for, with none of the per-role storage of a plain item.
// A whole corpus has 13,716 authors; their nodes are most of the start-up.
class CatalogueNode : public QTreeWidgetItem
{
public:
    enum Kind { Era = UserType + 1, Author };

    CatalogueNode(Kind kind, CatalogueId id, const QString &text)
        : QTreeWidgetItem(kind)
        , m_id(id)
        , m_text(text)
    {
    }

    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case Qt::DisplayRole:
                return m_text;
            case ItemDataRole::Key:
                return type() == Era ? ItemKey::era(m_id) : ItemKey::author(m_id);
            case ItemDataRole::Id:
                return m_id;
            case Qt::DecorationRole: {
                static const QIcon eraIcon = imageListIcon(EraIcon);
                static const QIcon authorIcon = imageListIcon(AuthorIcon);
                return type() == Era ? eraIcon : authorIcon;
            }
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    CatalogueId m_id;
    QString m_text;
};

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
    // A frame to a screen reader, named by its caption, not a bare panel.
    Accessibility::setWindowRole(this, QAccessible::Window);
    setObjectName(QStringLiteral("Frmmain"));
    setWindowTitle(kCaption);
    // No system frame: the window draws its own from the skin. The minimise
    // hint keeps its taskbar entry minimisable.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint);
    setFont(Fonts::songTi(9));
    FormRegistry::instance().load(this);

    createFrame();
    createMenuButtons();
    createSearchRow();
    createPanels();
    createPoemView();
    createToolbars();
    FlattenControls(this);
    connect(&m_favouriteOffer, &FavouriteOffer::changed, this, &Frmmain::followFavouriteOffer);
    followFavouriteOffer(m_favouriteOffer.isFavourite());

    // The load: the size, the shaping by the magenta of the skin, the skin
    // itself, then the tree.
    setMinimumSize(kMinimumSize);
    resize(kDesignSize);
    Skin->setMaskColor(kSkinMaskColor);
    Skin->setTransparent(true);
    m_p1 = QImage(kDesignSize, QImage::Format_RGB32);
    PaintSkin();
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

void Frmmain::createFrame()
{
    m_picSkin = QImage(QStringLiteral(":/skin/skin.png")).convertToFormat(QImage::Format_RGB32);
    Skin = new TransForm(this);
    Skin->setObjectName(QStringLiteral("Skin"));

    LabCaption = new QLabel(kCaption, this);
    LabCaption->setObjectName(QStringLiteral("LabCaption"));
    LabCaption->move(40, 8);
    Fonts::fitToDesignLine(LabCaption);
    setTextColor(LabCaption, kCaptionInactive);

    const auto makeGlyph = [this](const char *name, int kind, const QPoint &place, const char *tip) {
        auto *button = new TopBt(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setValue(kind);
        button->move(place);
        if (*tip)
            button->setToolTip(QString::fromUtf8(tip));
        return button;
    };
    TopBt3 = makeGlyph("TopBt3", TopBt::Minimise, {496, 3}, "最小化");
    TopBt2 = makeGlyph("TopBt2", TopBt::Maximise, {520, 3}, "");
    TopBt1 = makeGlyph("TopBt1", TopBt::Close, {544, 3}, "退出软件");
    TopBt2->setEnabled(false);
    connect(TopBt1, &TopBt::Click, this, [] { UnloadAllForms(); });
    connect(TopBt3, &TopBt::Click, this, &QWidget::showMinimized);

    Label1 = new QLabel(QStringLiteral("查看更多诗词..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(360, 32);
    Fonts::fitToDesignLine(Label1);
    Label1->setCursor(handCursor());
    setTextColor(Label1, QColor(0, 0, 255));
    Label1->installEventFilter(this);

    Sta = new xpDovanStatusBar(this);
    Sta->setObjectName(QStringLiteral("Sta"));
    Sta->setAccessibleName(QStringLiteral("状态栏"));
    Sta->setFont(Fonts::songTi(9));
    Sta->setBackColor(SystemColors::oleRgb(236, 233, 216));
    Sta->setForeColor(SystemColors::oleSystemColor(SystemColors::ButtonText));
    Sta->setForeColorDissabled(SystemColors::oleSystemColor(SystemColors::GrayText));
    Sta->setMaskColor(kSkinMaskColor);
    Sta->setShowGripper(false);
    Sta->AddPanel(100, kCaption + QStringLiteral("   "));
    Sta->AddPanel(700,
        QStringLiteral("由于吟墨轩数据库庞大,软件提供的只是简版，更多的诗词请在网址搜索:") + HomePageAddress()
            + QString(32, QLatin1Char(' ')));
    Sta->setGeometry(8, 424, 585, 25);
    connect(Sta, &xpDovanStatusBar::Click, this, [this](int) { ShellOpen(this, HomePageAddress()); });
}

void Frmmain::createMenuButtons()
{
    struct MenuButton
    {
        FlatCmd **slot;
        const char *name;
        int left;
        const char *caption;
    };
    const MenuButton buttons[] = {
        {&FlatCmd2, "FlatCmd2", 8, "文件(&F)  "},
        {&FlatCmd3, "FlatCmd3", 64, "编辑(&E)  "},
        {&FlatCmd4, "FlatCmd4", 120, "查看(&V)  "},
        {&FlatCmd5, "FlatCmd5", 176, "收藏(&S)  "},
        {&FlatCmd6, "FlatCmd6", 232, "帮助(&H)  "},
    };
    for (const MenuButton &design : buttons) {
        auto *button = new FlatCmd(this);
        button->setObjectName(QString::fromLatin1(design.name));
        button->setFont(Fonts::songTi(9));
        button->setCaption(QString::fromUtf8(design.caption));
        button->setTransparentBG(true);
        button->setNoBorderEffect(true);
        button->setCursor(handCursor());
        button->setGeometry(design.left, 29, 55, 17);
        *design.slot = button;
    }
}

void Frmmain::createSearchRow()
{
    Label2 = new QLabel(QStringLiteral("诗词搜索："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(16, 60);
    Fonts::fitToDesignLine(Label2);
    Label2->setAttribute(Qt::WA_TranslucentBackground);

    Text1 = new QLineEdit(kHintText, this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("诗词搜索"));
    Text1->setGeometry(80, 58, 185, 18);
    // A long search text pasted in is searched whole, not cut at 32767 characters.
    Text1->setMaxLength(std::numeric_limits<int>::max());
    Text1->installEventFilter(this);
    Boundary::connect(Text1, &QLineEdit::returnPressed, this, &Frmmain::SearchPoems);

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems({QStringLiteral("按标题"), QStringLiteral("按诗词"), QStringLiteral("按作者"), QStringLiteral("按注释")});
    Combo1->setGeometry(272, 56, 65, 20);
    Combo1->setCurrentIndex(0);
    // The drop-down list is a control of its own for a screen reader.
    Combo1->view()->setAccessibleName(QStringLiteral("搜索方式"));

    XpCommand1 = new XpCommand(this);
    XpCommand1->setObjectName(QStringLiteral("XpCommand1"));
    XpCommand1->setCaption(QString());
    XpCommand1->setPicture(QPixmap(QStringLiteral(":/icons/search.png")));
    XpCommand1->setToolTip(QStringLiteral("搜索诗词"));
    XpCommand1->setGeometry(344, 56, 21, 21);
    Boundary::connect(XpCommand1, &XpCommand::Click, this, &Frmmain::SearchPoems);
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
    // Hidden, but a screen reader still reads the header: not "1".
    TreeV->setHeaderLabel(QStringLiteral("年代和作者"));
    TreeV->setAccessibleName(QStringLiteral("年代和作者"));
    TreeV->setFrameShape(QFrame::NoFrame);
    TreeV->setIconSize(QSize(16, 16));
    TreeV->setUniformRowHeights(true);
    TreeV->move(1, 1);
    Boundary::connect(TreeV, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { TreeV_NodeClick(node); });
    // Enter, or moving onto a node with the keyboard, opens it as a click does.
    Boundary::connect(TreeV, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *node) { TreeV_NodeClick(node); });
    Boundary::connect(TreeV, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (node && QApplication::mouseButtons() == Qt::NoButton && TreeV->hasFocus())
            TreeV_NodeClick(node);
    });

    ListView1 = new PoemListView(Box2);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("诗词列表"));
    ListView1->setFrameShape(QFrame::NoFrame);
    ListView1->poems()->setIcon(imageListIcon(PoemIcon));
    ListView1->move(1, 1);
    Boundary::connect(ListView1, &PoemListView::Click, this, &Frmmain::ListView1_Click);
    Boundary::connect(ListView1, &PoemListView::currentMovedByKey, this, &Frmmain::ListView1_Click);
}

void Frmmain::createPoemView()
{
    const auto makeBox = [this](const char *name, const QRect &place, const QString &what) {
        auto *box = new QPlainTextEdit(Box6);
        box->setObjectName(QString::fromLatin1(name));
        box->setAccessibleName(what);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves the focus on, as in a desktop's multi-line boxes, rather
        // than typing a tab that copy and save would carry.
        box->setTabChangesFocus(true);
        box->setGeometry(place);
        return box;
    };
    Text2 = makeBox("Text2", QRect(8, 8, 223, 87), QStringLiteral("作者简介"));
    Text3 = makeBox("Text3", QRect(8, 104, 223, 135), QStringLiteral("诗词正文"));
    Text4 = makeBox("Text4", QRect(8, 248, 223, 71), QStringLiteral("注释"));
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
        // The commands run by these attach from above.
        {&FlatCmd13, "FlatCmd13", Box4, {4, 3}, "新增诗词", "new", nullptr},
        {&FlatCmd12, "FlatCmd12", Box4, {30, 3}, "编辑诗词", "edit", nullptr},
        {&FlatCmd11, "FlatCmd11", Box4, {56, 3}, "删除诗词", "delete", nullptr},
        {&FlatCmd10, "FlatCmd10", Box4, {82, 3}, "复制诗词", "copy", nullptr},
        {&FlatCmd14, "FlatCmd14", Box4, {108, 3}, "收藏诗词", "addfav", nullptr},
        {&FlatCmd15, "FlatCmd15", Box4, {108, 3}, "取消收藏", "removefav", nullptr},
    };
    for (const ToolButton &design : buttons) {
        auto *button = new FlatCmd(design.panel);
        button->setObjectName(QString::fromLatin1(design.name));
        button->setCaption(QString());
        button->setBackColor(kPanelBack);
        button->setNoBorderEffect(true);
        button->setPicture(QPixmap(QStringLiteral(":/icons/toolbar/%1.png").arg(QString::fromLatin1(design.picture))));
        button->setToolTip(QString::fromUtf8(design.tip));
        button->setAccessibleName(button->toolTip());
        button->setCursor(handCursor());
        button->setGeometry(QRect(design.place, QSize(25, 19)));
        if (design.run)
            Boundary::connect(button, &FlatCmd::Click, this, design.run);
        *design.slot = button;
    }
}

void Frmmain::PaintSkin()
{
    SkinPainter::PaintSkin(m_p1, m_picSkin);
}

void Frmmain::Form_Resize()
{
    // Each step runs even when one before it failed.
    const auto step = [](auto &&run) {
        try {
            run();
        } catch (...) {
        }
    };
    step([this] { Skin->setTransparent(false); });
    // The composition depends on the size alone: the one made at load serves
    // the first showing, and a restore after minimising, as it is.
    const bool composed = m_p1.size() == size();
    if (!composed) {
        step([this] { m_p1 = QImage(size(), QImage::Format_RGB32); });
        step([this] { PaintSkin(); });
    }
    step([this] {
        m_background = SkinPainter::CapturePicture(m_p1, 0, 0, m_p1.width(), m_p1.height());
        Skin->setFormPicture(m_background);
        // The menu buttons copy their background from the window's picture.
        for (FlatCmd *button : {FlatCmd2, FlatCmd3, FlatCmd4, FlatCmd5, FlatCmd6})
            button->Refresh();
        update();
    });
    step([this] { placeControls(); });
    if (isMinimized() || isMaximized())
        return;
    step([this] { fixSizeForWindowManager(); });
    step([this] { Skin->setTransparent(true); });
}

void Frmmain::fixSizeForWindowManager()
{
    // The user cannot resize or maximise the window: its window manager is
    // told that the size the program gave it is the only one. The widget's
    // own limits stay, so the program itself may still lay it out anew.
    if (QWindow *handle = windowHandle()) {
        handle->setMinimumSize(size());
        handle->setMaximumSize(size());
    }
}

void Frmmain::placeControls()
{
    const int w = width();
    const int h = height();
    TopBt1->move(w - TopBt::kSide - 6, TopBt1->y());
    TopBt2->move(TopBt1->x() - TopBt::kSide - 2, TopBt2->y());
    TopBt3->move(TopBt2->x() - TopBt::kSide - 2, TopBt3->y());
    Box1->resize(Box1->width(), h - 123);
    Box2->resize(Box2->width(), h - 147);
    Box6->resize(Box6->width(), h - 120);
    ListView1->resize(Box2->width() - 2, Box2->height() - 2);
    TreeV->resize(Box1->width() - 2, Box1->height() - 2);
    Label1->move(w - Label1->width() - 10, Label1->y());
    Sta->setGeometry(5, h - Sta->height() - 5, w - 11, Sta->height());
}

void Frmmain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void Frmmain::showEvent(QShowEvent *event)
{
    // The first showing places the window at the centre of its screen.
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        if (const QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}

void Frmmain::placeAt(const QPoint &topLeft)
{
    m_placed = true;
    move(topLeft);
}

void Frmmain::changeEvent(QEvent *event)
{
    // A window activated while minimised shows its caption as inactive, and
    // restoring an active window shows it as active again.
    const auto showActivation
        = [this] { setTextColor(LabCaption, isActiveWindow() && !isMinimized() ? kCaptionActive : kCaptionInactive); };
    switch (event->type()) {
    case QEvent::ActivationChange:
        showActivation();
        break;
    case QEvent::WindowStateChange:
        // Minimising drops the shape, restoring puts it back.
        Form_Resize();
        showActivation();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void Frmmain::closeEvent(QCloseEvent *event)
{
    // Closed from outside (the taskbar, the window manager's keys) it ends
    // the program as its own close button does, rather than leaving it
    // running without a window.
    if (FormRegistry::instance().isLoaded(this))
        UnloadAllForms();
    QWidget::closeEvent(event);
}

void Frmmain::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // A rectangle at a time: clipped to one rectangle the picture is copied
    // as it is; clipped to the region around the children it is blended
    // line by line, and split across threads that the first paint starts.
    for (const QRect &part : event->region()) {
        painter.setClipRect(part);
        painter.drawImage(part, m_background, part);
    }
    // Once the window is on screen, and not before, the box every search
    // ends with is made ready, so that the first search is as quick as the others.
    if (!m_searchBoxPrepared) {
        m_searchBoxPrepared = true;
        QTimer::singleShot(0, this, [this] { platform().prepareMessageBox(this, searchFinished()); });
    }
}

void Frmmain::Label1_Click()
{
    ShellOpen(this, HomePageAddress());
}

void Frmmain::followFavouriteOffer(bool favourite)
{
    FlatCmd14->setVisible(!favourite);
    FlatCmd15->setVisible(favourite);
}

void Frmmain::LoadTypeList()
{
    TreeV->clear();
    // The nodes are put together first and handed to the tree at once: a
    // tree told of each node as it comes takes several times as long. So
    // are each era's authors handed to their era.
    const CatalogueTree catalogue = CatalogueStore::catalogueTree();
    QHash<CatalogueId, qsizetype> eraAt;
    eraAt.reserve(catalogue.eras.size());
    QList<QTreeWidgetItem *> nodes;
    nodes.reserve(catalogue.eras.size());
    for (const Era &era : catalogue.eras) {
        // The last of two eras with one id takes their authors.
        eraAt.insert(era.id, nodes.size());
        nodes.append(new CatalogueNode(CatalogueNode::Era, era.id, era.name));
    }
    QList<QList<QTreeWidgetItem *>> children(nodes.size());
    QList<QTreeWidgetItem *> orphans;
    for (const Author &author : catalogue.authors) {
        auto *node = new CatalogueNode(CatalogueNode::Author, author.id, author.name);
        const auto era = eraAt.constFind(author.eraId);
        if (era != eraAt.cend())
            children[*era].append(node);
        else
            orphans.append(node);
    }
    for (qsizetype i = 0; i < nodes.size(); ++i)
        nodes.at(i)->addChildren(children.at(i));
    // An author whose era is gone still shows, at the top level after the
    // eras, so one stray row cannot keep the catalogue from opening.
    TreeV->addTopLevelItems(nodes + orphans);
}

QString Frmmain::selectedNodeKey() const
{
    const QTreeWidgetItem *node = TreeV->currentItem();
    return node ? node->data(0, ItemDataRole::Key).toString() : QString();
}

QTreeWidgetItem *Frmmain::nodeByKey(const QString &key) const
{
    for (QTreeWidgetItemIterator it(TreeV); *it; ++it) {
        if ((*it)->data(0, ItemDataRole::Key).toString() == key)
            return *it;
    }
    return nullptr;
}

bool Frmmain::selectNodeByKey(const QString &key)
{
    QTreeWidgetItem *node = nodeByKey(key);
    if (!node)
        return false;
    TreeV->setCurrentItem(node);
    TreeV->scrollToItem(node);
    return true;
}

void Frmmain::TreeV_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    if (!node->data(0, ItemDataRole::Key).toString().startsWith(ItemKey::AuthorPrefix))
        return;
    const CatalogueId authorId = node->data(0, ItemDataRole::Id).value<CatalogueId>();
    m_currentAuthorId = QString::number(authorId);
    fillAuthorPoems(authorId);
}

void Frmmain::RefReshList()
{
    if (m_currentAuthorId.isEmpty() || m_currentAuthorId == QStringLiteral("0"))
        return;
    fillAuthorPoems(CatalogueStore::idFromText(m_currentAuthorId));
}

void Frmmain::fillAuthorPoems(CatalogueId authorId)
{
    showPoemList(CatalogueStore::authorPoemIds(authorId), {PoemListSource::AuthorPoems, authorId, {}, {}});
    showAuthorView(authorId);
}

void Frmmain::showAuthorView(CatalogueId authorId)
{
    showText(Text3, QString());
    showText(Text4, QString());
    showText(Text2, forDisplay(GetZuoZheInfo(authorId)));
    m_viewShows = PoemViewShows::Author;
    markSearchHits();
}

void Frmmain::showText(QPlainTextEdit *box, const QString &text)
{
    if (text.size() <= kShownLength) {
        m_wholeTexts.remove(box);
        box->setPlainText(text);
        return;
    }
    m_wholeTexts.insert(box, text);
    box->setPlainText(text.left(kShownLength)
        + QStringLiteral("\n\n……（全文共 %1 字，太长，这里只显示了前 %2 字；复制、保存和编辑诗词用的仍是全文。）")
              .arg(text.size())
              .arg(kShownLength));
}

std::optional<QString> Frmmain::wholeText(const QPlainTextEdit *box) const
{
    const auto it = m_wholeTexts.constFind(box);
    if (it == m_wholeTexts.constEnd() || box->document()->isModified())
        return std::nullopt;
    return it.value();
}

void Frmmain::showPoemList(const QList<CatalogueId> &poems, const PoemListSource &source)
{
    ListView1->Clear();
    ListView1->addPoems(poems);
    m_listSource = source;
    std::optional<SearchMarks> marks;
    if (source.kind == PoemListSource::SearchHits)
        marks = SearchMarks {SearchHits::partOf(source.mode), CatalogueStore::searchTextAsKept(source.text)};
    else if (source.kind == PoemListSource::AuthorPoems && !source.text.isEmpty())
        marks = SearchMarks {source.part, CatalogueStore::searchTextAsKept(source.text)};
    setMarks(std::move(marks));
}

void Frmmain::setMarks(std::optional<SearchMarks> marks)
{
    m_marks = std::move(marks);
    markSearchHits();
    emit marksChanged();
}

void Frmmain::markSearchHits()
{
    const auto mark = [this](QPlainTextEdit *box, SearchHits::Part part, const QString &fixedText) {
        QList<QTextEdit::ExtraSelection> marks;
        const QString shown = box->toPlainText();
        // Neither the fixed text for a missing value nor the note after a
        // long text's beginning is the catalogue's.
        if (m_marks && SearchHits::covers(m_marks->part, part) && shown != fixedText) {
            QTextCharFormat format;
            format.setBackground(SearchHits::kMark);
            const QString searched = m_wholeTexts.contains(box) ? shown.left(kShownLength) : shown;
            for (const SearchHits::Range &range : SearchHits::find(searched, m_marks->text)) {
                QTextCursor cursor(box->document());
                cursor.setPosition(int(range.start));
                cursor.setPosition(int(range.start + range.length), QTextCursor::KeepAnchor);
                marks.append({cursor, format});
            }
        }
        box->setExtraSelections(marks);
    };
    mark(Text3, SearchHits::Part::Text, kNoPoemText);
    mark(Text4, SearchHits::Part::Notes, kNoNotesText);
    mark(Text2, SearchHits::Part::Author, kNoBiographyText);
}

void Frmmain::showRandomPoem(bool wellKnownOnly)
{
    const CatalogueStore::RowPick anyRow = [](qint64 first, qint64 last) {
        return first + qint64(QRandomGenerator::global()->bounded(quint64(last - first) + 1));
    };
    const CatalogueStore::RowPick &pick = m_randomRow ? m_randomRow : anyRow;
    const std::optional<CatalogueId> poem
        = wellKnownOnly ? CatalogueStore::randomPoem(pick, kWellKnown) : CatalogueStore::randomPoem(pick);
    if (!poem) {
        MsgBox(this, QStringLiteral("诗词库中还没有诗词！"), Platform::Icon::Information, QStringLiteral("提示"));
        return;
    }
    GetText(*poem);
}

void Frmmain::removeSelectedNode()
{
    QTreeWidgetItem *node = TreeV->currentItem();
    if (!node)
        return;
    // Without a current node first: the tree would otherwise make a
    // neighbour current, and with the keyboard's focus that opens it.
    TreeV->setCurrentItem(nullptr);
    TreeV->clearSelection();
    delete node;
}

void Frmmain::ListView1_Click()
{
    if (ListView1->listCount() > 0 && ListView1->selectedIndex() >= 1)
        GetText(ListView1->selectedPoemId());
}

void Frmmain::GetText(const QString &poemId)
{
    GetText(CatalogueStore::idFromText(poemId));
}

void Frmmain::GetText(CatalogueId poemId)
{
    CatalogueId authorId = 0;
    if (const std::optional<Poem> poem = CatalogueStore::readPoem(poemId)) {
        authorId = poem->authorId;
        showText(Text3, forDisplay(textOrFallback(poem->text, kNoPoemText)));
        showText(Text4, forDisplay(textOrFallback(poem->notes, kNoNotesText)));
        m_favouriteOffer.setFavourite(poem->favourite);
        m_currentPoemId = QString::number(poem->id);
        m_viewShows = PoemViewShows::Poem;
    } else {
        showText(Text3, kNoPoemText);
        showText(Text4, kNoNotesText);
        m_viewShows = PoemViewShows::Nothing;
    }
    showText(Text2, forDisplay(GetZuoZheInfo(authorId)));
    markSearchHits();
    emit poemShown(poemId);
}

QString Frmmain::GetZuoZheInfo(const QString &authorId)
{
    return GetZuoZheInfo(CatalogueStore::idFromText(authorId));
}

QString Frmmain::GetZuoZheInfo(CatalogueId authorId)
{
    return CatalogueStore::biography(authorId).value_or(kNoBiographyText);
}

void Frmmain::showPoemAt(int index)
{
    ListView1->setSelectedIndex(index);
    GetText(ListView1->selectedPoemId());
}

void Frmmain::ShowFirstPoem()
{
    if (ListView1->listCount() > 0)
        showPoemAt(1);
}

void Frmmain::ShowPreviousPoem()
{
    if (ListView1->listCount() > 0 && ListView1->selectedIndex() >= 2)
        showPoemAt(ListView1->selectedIndex() - 1);
}

void Frmmain::ShowNextPoem()
{
    if (ListView1->listCount() > 0 && ListView1->selectedIndex() < ListView1->listCount())
        showPoemAt(ListView1->selectedIndex() + 1);
}

void Frmmain::ShowLastPoem()
{
    if (ListView1->listCount() > 0)
        showPoemAt(ListView1->listCount());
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
        // No search can answer it; the list stays as it is.
        if (CatalogueStore::searchTextTooLong(text)) {
            MsgBox(this, QStringLiteral("要搜索的文字太长，请输入短一些的文字！"), Platform::Icon::Exclamation,
                QStringLiteral("提示"));
            return;
        }
        ListView1->Clear();
        m_listSource = {PoemListSource::SearchHits, 0, searchMode(), text};
        setMarks(SearchMarks {SearchHits::partOf(searchMode()), CatalogueStore::searchTextAsKept(text)});
        QList<CatalogueId> hits;
        bool finished = true;
        try {
            CatalogueStore::searchPoems(searchMode(), text, hits);
        } catch (const DatabaseError &) {
            // The search ends quietly; the hits found so far stay listed.
            finished = false;
        }
        ListView1->addPoems(hits);
        if (!finished)
            return;
    }
    platform().messageBox(this, searchFinished());
}

SearchMode Frmmain::searchMode() const
{
    const int index = Combo1->currentIndex();
    return index >= 0 && index <= int(SearchMode::Notes) ? SearchMode(index) : SearchMode::Title;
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
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        const auto *release = static_cast<QMouseEvent *>(event);
        if (release->button() == Qt::LeftButton && Label1->rect().contains(release->position().toPoint()))
            Label1_Click();
    }
    if (watched == Text1) {
        if (event->type() == QEvent::MouseButtonPress)
            Text1_Click();
        else if (event->type() == QEvent::FocusOut)
            Text1_LostFocus();
    }
    return QWidget::eventFilter(watched, event);
}
