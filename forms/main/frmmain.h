#pragma once

#include "favouriteoffer.h"

#include <QImage>
#include <QWidget>

class Box;
class FlatCmd;
class PoemListView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TopBt;
class TransForm;
class XpCommand;
class xpDovanStatusBar;
struct PoemItem;

// The main window: the era/author tree, the poem list, the poem view, the
// navigation toolbar and the search row. It owns the catalogue state that the
// commands and dialogs work on.
class Frmmain : public QWidget
{
    Q_OBJECT

public:
    explicit Frmmain(QWidget *parent = nullptr);
    ~Frmmain() override;

    // The one main window while it is loaded.
    static Frmmain *instance();

    // Refills the tree: every era, and under it its authors.
    void LoadTypeList();
    // Refills the list with the poems of CurrentAuthorId, if an author was clicked.
    void RefReshList();
    // Shows a poem: text, notes and biography; records it as current.
    void GetText(const QString &poemId);
    // The biography of an author, or "无作者简介".
    QString GetZuoZheInfo(const QString &authorId);

    void ShowFirstPoem();
    void ShowPreviousPoem();
    void ShowNextPoem();
    void ShowLastPoem();
    void RefreshCatalogue();

    void SearchPoems();

    // Composes the skin into P1 for the window's current size.
    void PaintSkin();
    // Lays the frame out for the current size; every step runs even when an
    // earlier one fails.
    void Form_Resize();

    // Handlers, public so the menu form and tests reach them as the controls do.
    void TreeV_NodeClick(QTreeWidgetItem *node);
    void ListView1_Click();

    QString CurrentAuthorId() const { return m_currentAuthorId; }
    QString CurrentPoemId() const { return m_currentPoemId; }
    FavouriteOffer *favouriteOffer() { return &m_favouriteOffer; }

    // The key of the tree's current node ("Type…" or "Au…"), empty for none.
    QString SelectedNodeKey() const;

    static const QString kCaption;
    static const QString kHintText;
    static const QString kNoPoemText;
    static const QString kNoNotesText;
    static const QString kNoBiographyText;

    QLabel *LabCaption = nullptr;
    QLabel *Label1 = nullptr;
    TopBt *TopBt1 = nullptr;
    TopBt *TopBt2 = nullptr;
    TopBt *TopBt3 = nullptr;
    xpDovanStatusBar *Sta = nullptr;
    TransForm *Skin = nullptr;
    FlatCmd *FlatCmd2 = nullptr;
    FlatCmd *FlatCmd3 = nullptr;
    FlatCmd *FlatCmd4 = nullptr;
    FlatCmd *FlatCmd5 = nullptr;
    FlatCmd *FlatCmd6 = nullptr;
    Box *Box1 = nullptr;
    Box *Box2 = nullptr;
    Box *Box3 = nullptr;
    Box *Box4 = nullptr;
    Box *Box6 = nullptr;
    QTreeWidget *TreeV = nullptr;
    PoemListView *ListView1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPlainTextEdit *Text2 = nullptr;
    QPlainTextEdit *Text3 = nullptr;
    QPlainTextEdit *Text4 = nullptr;
    QComboBox *Combo1 = nullptr;
    XpCommand *XpCommand1 = nullptr;
    FlatCmd *FlatCmd1 = nullptr;
    FlatCmd *FlatCmd7 = nullptr;
    FlatCmd *FlatCmd8 = nullptr;
    FlatCmd *FlatCmd9 = nullptr;
    FlatCmd *FlatCmd14 = nullptr;
    FlatCmd *FlatCmd15 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createFrame();
    void createMenuButtons();
    void createSearchRow();
    void createPanels();
    void createPoemView();
    void createToolbars();
    void placeControls();
    void fixSizeForWindowManager();
    void Label1_Click();
    void fillAuthorPoems(const QString &authorId);
    void showPoemAt(int index);
    void Text1_Click();
    void Text1_LostFocus();
    void followFavouriteOffer(bool favourite);

    QImage m_picSkin;    // PicSkin: the skin picture
    QImage m_p1;         // P1: the skin composed for the current size
    QImage m_background; // the window's picture, painted behind the controls
    bool m_placed = false;
    QString m_currentAuthorId;
    QString m_currentPoemId;
    FavouriteOffer m_favouriteOffer;
};
