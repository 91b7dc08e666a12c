#pragma once

#include "common/backgroundsource.h"
#include "main/favouriteoffer.h"
#include "main/searchhits.h"
#include "store/records.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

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

// What the poem list was last filled with, so that it can be filled again.
struct PoemListSource
{
    enum Kind { None, AuthorPoems, SearchHits, Favourites };
    Kind kind = None;
    CatalogueId authorId = 0; // AuthorPoems
    SearchMode mode = SearchMode::Title; // SearchHits
    // SearchHits: the text exactly as searched. AuthorPoems: the text of the
    // advanced search the list was opened from, whose hits are marked in the
    // parts named below; empty for a plain click.
    QString text;
    SearchHits::Part part = SearchHits::Part::All; // AuthorPoems with a text
};

// What the poem view shows: nothing yet, an author's biography alone (after
// a click on the author), or the current poem.
enum class PoemViewShows { Nothing, Author, Poem };

// The main window: the era/author tree, the poem list, the poem view, the
// navigation toolbar and the search row. It owns the catalogue state that the
// commands and dialogs work on; they attach to its controls and call its
// public operations, and it knows nothing of them.
//
// Names are the design's, and so are its spellings: RefReshList,
// GetZuoZheInfo (作者, the author) and the numbered controls stay as they are
// so the code can be read beside the design.
class Frmmain : public QWidget, public BackgroundSource
{
    Q_OBJECT

public:
    explicit Frmmain(QWidget *parent = nullptr);
    ~Frmmain() override;

    // The one main window while it is loaded.
    static Frmmain *instance();

    // Refills the tree: every era, and under it its authors.
    void LoadTypeList();
    // Refills the list with the poems of CurrentAuthorId, if an author was
    // clicked. The spelling is the design's.
    void RefReshList();
    // Shows a poem: text, notes and biography; records it as current. The
    // design passes ids as text; text that is no id shows no poem.
    void GetText(CatalogueId poemId);
    void GetText(const QString &poemId);
    // The biography of an author, or "无作者简介".
    QString GetZuoZheInfo(CatalogueId authorId);
    QString GetZuoZheInfo(const QString &authorId);

    // A text of the catalogue longer than this (some 3 MB of Chinese) shows
    // in the poem view only up to here, with a note: a longer one takes the
    // window seconds to lay out and a great deal of memory.
    static constexpr qsizetype kShownLength = 1000000;
    // The whole text of a poem view box that shows only the beginning of
    // it, while nothing has been typed into the box; nothing when the box
    // holds all of its text. Copy, save and the edit dialog take it.
    std::optional<QString> wholeText(const QPlainTextEdit *box) const;

    void ShowFirstPoem();
    void ShowPreviousPoem();
    void ShowNextPoem();
    void ShowLastPoem();
    void RefreshCatalogue();

    void SearchPoems();

    // The search whose hits the poem views mark: the list's, while the list
    // holds a search's hits. Its text is as the catalogue keeps its texts,
    // which is how the search compared it.
    struct SearchMarks
    {
        SearchHits::Part part = SearchHits::Part::Title;
        QString text;
    };
    const std::optional<SearchMarks> &marks() const { return m_marks; }

    // Shows a poem of the catalogue picked at random, as a click on it in a
    // list would; on an empty catalogue says so. Well-known only: among the
    // kWellKnown best-known poems, where the catalogue knows their fame.
    void showRandomPoem(bool wellKnownOnly = false);
    static constexpr qint64 kWellKnown = 1000;
    // Where the random poem comes from: given the first and last row, a row
    // between them. Tests give a seeded one.
    void setRandomSource(std::function<qint64(qint64, qint64)> pick) { m_randomRow = std::move(pick); }

    // Refills the poem list with these poems; the first becomes current.
    // The source says where they came from.
    void showPoemList(const QList<CatalogueId> &poems, const PoemListSource &source = {});
    const PoemListSource &listSource() const { return m_listSource; }
    // Empties the poem and notes boxes and shows the author's biography, as
    // a click on the author does, leaving the list as it is.
    void showAuthorView(CatalogueId authorId);
    PoemViewShows viewShows() const { return m_viewShows; }
    // Places the window here at its first showing instead of at the centre
    // of its screen.
    void placeAt(const QPoint &topLeft);
    // The tree's node with this key ("Type…" or "Au…"), null for none.
    QTreeWidgetItem *nodeByKey(const QString &key) const;
    // Makes the tree node with this key current and scrolls it into view,
    // opening its era; false when the tree has no such node.
    bool selectNodeByKey(const QString &key);
    // Makes the author current, as the last author clicked, without listing
    // anything.
    void setCurrentAuthorId(CatalogueId authorId) { m_currentAuthorId = QString::number(authorId); }
    // Takes the tree's current node away and leaves the tree without one, so
    // nothing else is opened in its place.
    void removeSelectedNode();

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
    // The window's picture, which the menu buttons copy behind them.
    QImage backgroundPicture() const override { return m_background; }

    // The key of the tree's current node ("Type…" or "Au…"), empty for none.
    QString selectedNodeKey() const;

    static const QString kCaption;
    static const QString kHintText;
    static const QString kNoPoemText;
    static const QString kNoNotesText;
    static const QString kNoBiographyText;

    // The controls, by their design names.
    QLabel *LabCaption = nullptr; // the caption in the title band
    QLabel *Label1 = nullptr; // "查看更多诗词...", the home page link
    TopBt *TopBt1 = nullptr; // close: ends the program
    TopBt *TopBt2 = nullptr; // maximise, always disabled
    TopBt *TopBt3 = nullptr; // minimise
    xpDovanStatusBar *Sta = nullptr; // the status bar; a click opens the home page
    TransForm *Skin = nullptr; // shapes the window by the skin's magenta
    FlatCmd *FlatCmd2 = nullptr; // menu button "文件(&F)"
    FlatCmd *FlatCmd3 = nullptr; // menu button "编辑(&E)"
    FlatCmd *FlatCmd4 = nullptr; // menu button "查看(&V)"
    FlatCmd *FlatCmd5 = nullptr; // menu button "收藏(&S)"
    FlatCmd *FlatCmd6 = nullptr; // menu button "帮助(&H)"
    Box *Box1 = nullptr; // panel of the tree
    Box *Box2 = nullptr; // panel of the poem list
    Box *Box3 = nullptr; // navigation toolbar
    Box *Box4 = nullptr; // command toolbar
    Box *Box6 = nullptr; // panel of the poem view
    QTreeWidget *TreeV = nullptr; // eras and their authors
    PoemListView *ListView1 = nullptr; // the poem list
    QLabel *Label2 = nullptr; // "诗词搜索："
    QLineEdit *Text1 = nullptr; // the search text
    QPlainTextEdit *Text2 = nullptr; // the author's biography
    QPlainTextEdit *Text3 = nullptr; // the poem's text
    QPlainTextEdit *Text4 = nullptr; // the poem's notes
    QComboBox *Combo1 = nullptr; // the search mode, in SearchMode's order
    XpCommand *XpCommand1 = nullptr; // search
    FlatCmd *FlatCmd1 = nullptr; // first poem
    FlatCmd *FlatCmd7 = nullptr; // previous poem
    FlatCmd *FlatCmd8 = nullptr; // next poem
    FlatCmd *FlatCmd9 = nullptr; // last poem
    FlatCmd *FlatCmd13 = nullptr; // new poem
    FlatCmd *FlatCmd12 = nullptr; // edit poem
    FlatCmd *FlatCmd11 = nullptr; // delete poem
    FlatCmd *FlatCmd10 = nullptr; // copy poem
    FlatCmd *FlatCmd14 = nullptr; // add to favourites
    FlatCmd *FlatCmd15 = nullptr; // remove from favourites, on FlatCmd14's spot

signals:
    // GetText has shown a poem, or the fixed text for an id that is none;
    // windows that follow the main window listen here.
    void poemShown(CatalogueId poemId);
    // The search whose hits are marked has changed, or is gone.
    void marksChanged();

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
    void fillAuthorPoems(CatalogueId authorId);
    // Puts a text into a poem view box, only its beginning when it is long.
    void showText(QPlainTextEdit *box, const QString &text);
    SearchMode searchMode() const;
    void showPoemAt(int index);
    void Text1_Click();
    void Text1_LostFocus();
    void followFavouriteOffer(bool favourite);
    // Marks the hits of the list's search in the poem view's boxes, or
    // takes the marks away when the list holds no search's hits.
    void markSearchHits();
    void setMarks(std::optional<SearchMarks> marks);

    QImage m_picSkin; // PicSkin: the skin picture
    QImage m_p1; // P1: the skin composed for the current size
    QImage m_background; // the window's picture, painted behind the controls
    bool m_placed = false;
    bool m_searchBoxPrepared = false; // the search's box made ready after the first paint
    QString m_currentAuthorId;
    QString m_currentPoemId;
    PoemListSource m_listSource;
    PoemViewShows m_viewShows = PoemViewShows::Nothing;
    QHash<const QPlainTextEdit *, QString> m_wholeTexts; // the boxes that show a beginning only
    FavouriteOffer m_favouriteOffer;
    std::optional<SearchMarks> m_marks;
    std::function<qint64(qint64, qint64)> m_randomRow;
};
