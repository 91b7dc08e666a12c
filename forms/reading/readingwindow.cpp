/*
 * Shows one poem in a window of its own and sends the same poem to PDF, printer and clipboard. The
 * main window announces a poem, showPoem reads it into m_source, convert makes m_shown in the
 * chosen script, and relayout sets that into m_layout, which the page widget paints. A change of
 * choice enters this chain at the step it affects: script at convert, face and size at relayout,
 * marks and rules at the repaint. Search marks are indices into the current layout's cells and are
 * renewed with it. Paper output lays m_shown out afresh for its device, with the settings the
 * window holds.
 */
#include "reading/readingwindow.h"

#include "main/frmmain.h"
#include "platform/boundary.h"
#include "platform/fonts.h"
#include "platform/formregistry.h"
#include "platform/platform.h"
#include "reading/poempages.h"
#include "reading/poempainter.h"
#include "store/cataloguestore.h"
#include "store/scriptconverter.h"

#include <QAccessible>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QWheelEvent>

namespace {

// Becomes null by itself when the window is deleted, so open and instance do not follow a dangling
// pointer.
QPointer<ReadingWindow> g_instance;

// A page of a book: warm paper and soft black ink.
const QColor kPaper(0xF7, 0xF3, 0xE8);
const QColor kInk(0x26, 0x22, 0x1E);

// Stands in for a poem's text until one is shown; markSearchHits compares against it to keep
// search marks off it.
const QString kHint = QStringLiteral("请在主窗口中选择一首诗词。");
const QString kCaption = QStringLiteral("阅读窗口");

// The names match those ReadingSettings uses, so the window's geometry lands in the same store as
// the poem's settings.
QSettings programSettings()
{
    return QSettings(QStringLiteral("yinmoxuan"), QStringLiteral("yinmoxuan"));
}

// The painted page inside the scroll area: paper, and the poem's cells that
// the damaged rectangle meets.
class PoemPage : public QWidget
{
public:
    explicit PoemPage(ReadingWindow *window)
        : QWidget(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("Page"));
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("诗词"));
    }

    // Where the layout's top left sits on the page: a narrow poem of
    // vertical setting starts at the right, as a book's page does.
    QPointF origin() const
    {
        const PoemLayout &layout = m_window->layout();
        // On a page 800 wide a layout of 500 starts at x 300. A layout as wide as the page or
        // wider starts at 0 and is reached by scrolling.
        if (layout.direction() == PoemLayout::Direction::Vertical)
            return QPointF(std::max<qreal>(0, width() - layout.size().width()), 0);
        return QPointF(0, 0);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // Paper, search marks and poem are painted in this order, since each layer would cover the
        // one before it.
        painter.fillRect(event->rect(), kPaper);
        const QList<PoemLayout::Cell> &cells = m_window->layout().cells();
        // The indices are valid for the layout they were found in, which is why relayout finds
        // them again directly after setting the poem.
        for (const qsizetype cell : m_window->markedCells())
            painter.fillRect(cells.at(cell).box.translated(origin()), SearchHits::kMark);
        // The damaged rectangle serves as the clip, so cells outside it are skipped; the empty
        // braces stand for the whole range of lines.
        PoemPainter::paint(
            painter, m_window->layout(), m_window->poemFont(), origin(), kInk, QRectF(event->rect()), {}, m_window->extras());
    }

private:
    ReadingWindow *m_window;
};

} // namespace

ReadingWindow &ReadingWindow::open(Frmmain &main)
{
    // A window that still exists but is no longer registered as loaded counts as gone, and a new
    // one takes its place.
    if (!g_instance || !FormRegistry::instance().isLoaded(g_instance)) {
        g_instance = new ReadingWindow(main);
        g_instance->show();
        g_instance->activateWindow();
        // The new window hears of poems through a signal, which tells it nothing of the one
        // already on display, so that one is asked for here. An empty id leaves the hint in place.
        const QString current = main.CurrentPoemId();
        if (!current.isEmpty())
            g_instance->showPoem(CatalogueStore::idFromText(current));
    } else {
        g_instance->show();
        g_instance->raise();
        g_instance->activateWindow();
    }
    return *g_instance;
}

ReadingWindow *ReadingWindow::instance()
{
    return g_instance && FormRegistry::instance().isLoaded(g_instance) ? g_instance.data() : nullptr;
}

ReadingWindow::ReadingWindow(Frmmain &main)
    : QMainWindow(&main, Qt::Window)
    , m_main(main)
{
    setObjectName(QStringLiteral("ReadingWindow"));
    setWindowTitle(kCaption);
    setAccessibleName(kCaption);
    setMinimumSize(320, 240);
    FormRegistry::instance().load(this);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("Scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area must not resize the page, because relayout gives it a size that follows from
    // the layout.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette paper = m_scroll->palette();
    paper.setColor(QPalette::Window, kPaper);
    m_scroll->setPalette(paper);
    m_scroll->setBackgroundRole(QPalette::Window);
    Page = new PoemPage(this);
    m_scroll->setWidget(Page);
    // The viewport is watched for its resizing as well as the wheel; the page is watched too
    // because wheel events over the poem arrive there first.
    m_scroll->viewport()->installEventFilter(this);
    Page->installEventFilter(this);
    setCentralWidget(m_scroll);

    m_family = defaultFace();
    // The actions have to exist before the settings are restored, since restoring ends in
    // syncActions, which sets their checks.
    createMenus();
    restoreSettings();
    // Without a saved geometry the byte array is empty and restoreGeometry returns false, which
    // gives the window its first size.
    if (!restoreGeometry(programSettings().value(QStringLiteral("ReadingWindow/Geometry")).toByteArray()))
        resize(800, 600);

    // The hint goes through the same path as a poem, so it is converted and laid out by the
    // current settings.
    m_source.text = kHint;
    convert();

    // The poem the main window shows, and the ones it steps to.
    Boundary::connect(&m_main, &Frmmain::poemShown, this, [this](CatalogueId poemId) { showPoem(poemId); });
    // New marks colour other cells but move none, so a repaint is enough and the layout is kept.
    Boundary::connect(&m_main, &Frmmain::marksChanged, this, [this] {
        markSearchHits();
        Page->update();
    });
}

ReadingWindow::~ReadingWindow() = default;

void ReadingWindow::createMenus()
{
    menuBar()->setFont(Fonts::songTi(9));

    QMenu *file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    ExportPdf = addAction(file, "ExportPdf", QStringLiteral("导出 PDF(&D)…"), QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(ExportPdf, &QAction::triggered, this, &ReadingWindow::exportPdf);
    Print = addAction(file, "Print", QStringLiteral("打印(&P)…"), QKeySequence::Print);
    PrintPreview
        = addAction(file, "PrintPreview", QStringLiteral("打印预览(&V)…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(Print, &QAction::triggered, this, &ReadingWindow::print);
    connect(PrintPreview, &QAction::triggered, this, &ReadingWindow::printPreview);
    QMenu *paper = file->addMenu(QStringLiteral("纸张(&P)"));
    paper->setFont(Fonts::songTi(9));
    auto *papers = new QActionGroup(this);
    // Ctrl with the digits sets the view; with Alt as well, the paper.
    PaperA4 = addAction(paper, "PaperA4", QStringLiteral("A4(&4)"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_4));
    PaperA5 = addAction(paper, "PaperA5", QStringLiteral("A5(&5)"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_5));
    for (QAction *action : {PaperA4, PaperA5}) {
        action->setCheckable(true);
        papers->addAction(action);
    }
    connect(PaperA4, &QAction::triggered, this, [this] { setPaper(QPageSize::A4); });
    connect(PaperA5, &QAction::triggered, this, [this] { setPaper(QPageSize::A5); });
    file->addSeparator();
    Close = addAction(file, "Close", QStringLiteral("关闭(&C)"), QKeySequence(Qt::CTRL | Qt::Key_W));
    // setShortcuts replaces the key given above, so Ctrl+W is listed again beside Escape.
    Close->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
    connect(Close, &QAction::triggered, this, &QWidget::close);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    Copy = addAction(edit, "Copy", QStringLiteral("复制(&C)"), QKeySequence::Copy);
    connect(Copy, &QAction::triggered, this, &ReadingWindow::copy);

    QMenu *view = menuBar()->addMenu(QStringLiteral("查看(&V)"));
    auto *directions = new QActionGroup(this);
    Vertical = addAction(view, "Vertical", QStringLiteral("竖排(&V)"), QKeySequence(Qt::CTRL | Qt::Key_1));
    Horizontal = addAction(view, "Horizontal", QStringLiteral("横排(&H)"), QKeySequence(Qt::CTRL | Qt::Key_2));
    connect(Vertical, &QAction::triggered, this, [this] { setDirection(PoemLayout::Direction::Vertical); });
    connect(Horizontal, &QAction::triggered, this, [this] { setDirection(PoemLayout::Direction::Horizontal); });
    view->addSeparator();
    auto *scripts = new QActionGroup(this);
    AsKept = addAction(view, "AsKept", QStringLiteral("原样(&O)"), QKeySequence(Qt::CTRL | Qt::Key_3));
    Simplified = addAction(view, "Simplified", QStringLiteral("简体(&S)"), QKeySequence(Qt::CTRL | Qt::Key_4));
    Traditional = addAction(view, "Traditional", QStringLiteral("繁体(&T)"), QKeySequence(Qt::CTRL | Qt::Key_5));
    connect(AsKept, &QAction::triggered, this, [this] { setScript(Script::AsKept); });
    connect(Simplified, &QAction::triggered, this, [this] { setScript(Script::Simplified); });
    connect(Traditional, &QAction::triggered, this, [this] { setScript(Script::Traditional); });
    // The group's addAction returns the action it was given, so it can be made checkable in the
    // same step. The groups are exclusive: checking one direction or script clears the others.
    for (QAction *action : {Vertical, Horizontal})
        directions->addAction(action)->setCheckable(true);
    for (QAction *action : {AsKept, Simplified, Traditional})
        scripts->addAction(action)->setCheckable(true);
    view->addSeparator();
    ZoomIn = addAction(view, "ZoomIn", QStringLiteral("放大(&I)"), QKeySequence::ZoomIn);
    // Ctrl with the equals key is the plus key without Shift on many keyboards. The standard key
    // is repeated because the list replaces the one set before.
    ZoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOut = addAction(view, "ZoomOut", QStringLiteral("缩小(&U)"), QKeySequence::ZoomOut);
    ZoomReset = addAction(view, "ZoomReset", QStringLiteral("原大(&R)"), QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(ZoomIn, &QAction::triggered, this, &ReadingWindow::zoomIn);
    connect(ZoomOut, &QAction::triggered, this, &ReadingWindow::zoomOut);
    connect(ZoomReset, &QAction::triggered, this, &ReadingWindow::resetZoom);
    view->addSeparator();
    Faces = view->addMenu(QStringLiteral("字体(&Z)"));
    Faces->setObjectName(QStringLiteral("Faces"));
    Faces->setFont(Fonts::songTi(9));
    m_faceGroup = new QActionGroup(this);
    const QStringList installed = faces();
    for (qsizetype i = 0; i < installed.size(); ++i) {
        const QString &face = installed.at(i);
        // The first nine are chosen from the keyboard by their number once
        // the menu is open.
        const QString label = QString(face).replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first face becomes &1 followed by its name, and the tenth has no number. Ampersands
        // in the name were doubled above, as a menu would take a single one for a mnemonic.
        QAction *action = Faces->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(label) : label);
        action->setCheckable(true);
        // The plain name is kept as data because the label carries a number and doubled
        // ampersands; syncActions compares this data with m_family.
        action->setData(face);
        m_faceGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, face] { setFamily(face); });
    }
    view->addSeparator();
    ToneMarks = addAction(view, "ToneMarks", QStringLiteral("平仄标注(&M)"), QKeySequence(Qt::CTRL | Qt::Key_M));
    ColumnRules = addAction(view, "ColumnRules", QStringLiteral("界行(&L)"), QKeySequence(Qt::CTRL | Qt::Key_L));
    for (QAction *action : {ToneMarks, ColumnRules})
        action->setCheckable(true);
    // triggered passes the new checked state along, which becomes the argument of the setter.
    connect(ToneMarks, &QAction::triggered, this, &ReadingWindow::setToneMarks);
    connect(ColumnRules, &QAction::triggered, this, &ReadingWindow::setColumnRules);

    // The main window's steps through its list, which this window follows.
    QMenu *go = menuBar()->addMenu(QStringLiteral("转到(&G)"));
    First = addAction(go, "First", QStringLiteral("第一篇(&H)"), QKeySequence(Qt::CTRL | Qt::Key_Home));
    Previous = addAction(go, "Previous", QStringLiteral("上一篇(&P)"), QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    Next = addAction(go, "Next", QStringLiteral("下一篇(&N)"), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    Last = addAction(go, "Last", QStringLiteral("最后篇(&E)"), QKeySequence(Qt::CTRL | Qt::Key_End));
    // These actions set no poem themselves. They move the main window, and this window changes
    // when poemShown reaches showPoem.
    Boundary::connect(First, &QAction::triggered, this, [this] { m_main.ShowFirstPoem(); });
    Boundary::connect(Previous, &QAction::triggered, this, [this] { m_main.ShowPreviousPoem(); });
    Boundary::connect(Next, &QAction::triggered, this, [this] { m_main.ShowNextPoem(); });
    Boundary::connect(Last, &QAction::triggered, this, [this] { m_main.ShowLastPoem(); });
}

QAction *ReadingWindow::addAction(QMenu *menu, const char *name, const QString &caption, const QKeySequence &key)
{
    menu->setFont(Fonts::songTi(9));
    QAction *action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    // The keys work wherever the focus is in this window.
    action->setShortcutContext(Qt::WindowShortcut);
    // The action is added to the window as well as to the menu, which ties its shortcut to the
    // window. The call is qualified because this class's own addAction hides the inherited one.
    QMainWindow::addAction(action);
    return action;
}

QFont ReadingWindow::poemFont() const
{
    return settings().font();
}

ReadingSettings ReadingWindow::settings() const
{
    // The values fill the struct by position, so their order has to follow the order of the fields
    // in ReadingSettings.
    return {m_direction, m_script, m_family, m_pointSize, m_paper, m_toneMarks, m_columnRules};
}

void ReadingWindow::restoreSettings()
{
    const ReadingSettings stored = ReadingSettings::stored();
    m_direction = stored.direction;
    m_script = stored.script;
    m_family = stored.family;
    m_pointSize = stored.pointSize;
    m_paper = stored.paper;
    m_toneMarks = stored.toneMarks;
    m_columnRules = stored.columnRules;
    syncActions();
}

void ReadingWindow::saveSettings() const
{
    // The setters call this at once after a change, so a choice is stored without waiting for the
    // window to close.
    settings().store();
    programSettings().setValue(QStringLiteral("ReadingWindow/Geometry"), saveGeometry());
}

// Brings the menus in line with the members. setChecked does not emit triggered, so the setters
// can call this without being called back.
void ReadingWindow::syncActions()
{
    Vertical->setChecked(m_direction == PoemLayout::Direction::Vertical);
    Horizontal->setChecked(m_direction == PoemLayout::Direction::Horizontal);
    AsKept->setChecked(m_script == Script::AsKept);
    Simplified->setChecked(m_script == Script::Simplified);
    Traditional->setChecked(m_script == Script::Traditional);
    PaperA4->setChecked(m_paper == QPageSize::A4);
    PaperA5->setChecked(m_paper == QPageSize::A5);
    for (QAction *action : m_faceGroup->actions())
        action->setChecked(action->data().toString() == m_family);
    ToneMarks->setChecked(m_toneMarks);
    // Horizontal setting has no columns; the choice stays for vertical.
    ColumnRules->setChecked(m_columnRules);
    ColumnRules->setEnabled(m_direction == PoemLayout::Direction::Vertical);
    // Zooming is switched off at either end of the range. The wheel calls zoomIn and zoomOut
    // directly, past these actions, and is held by the clamp in setPointSize.
    ZoomIn->setEnabled(m_pointSize < kMaximumPointSize);
    ZoomOut->setEnabled(m_pointSize > kMinimumPointSize);
}

void ReadingWindow::showPoem(CatalogueId poemId)
{
    PoemLayout::Poem poem;
    // Cleared before the read, so that a poem without tones, or one that cannot be read, does not
    // keep those of the poem before.
    m_tones.reset();
    if (const std::optional<::Poem> row = CatalogueStore::readPoem(poemId)) {
        // A row without text gets a fixed sentence in its place, which has no tones to look up.
        if (!row->text.isEmpty())
            m_tones = CatalogueStore::poemTones(poemId);
        poem.title = row->title;
        poem.text = row->text.isEmpty() ? Frmmain::kNoPoemText : row->text;
        poem.notes = row->notes;
        if (const std::optional<Author> author = CatalogueStore::author(row->authorId)) {
            QString era;
            for (const Era &each : CatalogueStore::eras()) {
                // An era id of 0 matches nothing and leaves the era empty, in which case the
                // byline is the author alone.
                if (each.id == author->eraId && author->eraId != 0) {
                    era = each.name;
                    break;
                }
            }
            poem.byline = PoemPages::byline(era, author->name);
        }
    } else {
        poem.text = Frmmain::kNoPoemText;
    }
    // The source stays as the catalogue keeps it. Each change of script converts from here, so
    // conversions are not stacked on one another.
    m_source = poem;
    convert();
    // A poem is read from its beginning.
    QScrollBar *bar
        = m_direction == PoemLayout::Direction::Vertical ? m_scroll->horizontalScrollBar() : m_scroll->verticalScrollBar();
    // Vertical setting begins at the right end of the horizontal bar, horizontal setting at the
    // top. This comes after convert because the bar's range follows from the page size that
    // relayout sets.
    bar->setValue(m_direction == PoemLayout::Direction::Vertical ? bar->maximum() : bar->minimum());
}

void ReadingWindow::setDirection(PoemLayout::Direction direction)
{
    m_direction = direction;
    syncActions();
    saveSettings();
    // relayout tries to keep the old place, which means nothing in the other direction, so both
    // bars are set to the beginning afterwards.
    relayout();
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    bar->setValue(direction == PoemLayout::Direction::Vertical ? bar->maximum() : 0);
    m_scroll->verticalScrollBar()->setValue(0);
}

void ReadingWindow::setScript(Script script)
{
    m_script = script;
    // convert falls back to AsKept when the character tables cannot be loaded. Running it first
    // means the menus and the stored settings get the script that is really in use.
    convert();
    syncActions();
    saveSettings();
}

void ReadingWindow::setFamily(const QString &family)
{
    m_family = family;
    syncActions();
    saveSettings();
    relayout();
}

void ReadingWindow::setPointSize(int points)
{
    // At 95 points a step up asks for 97 and gives 96; at 9 a step down asks for 7 and gives 8.
    m_pointSize = std::clamp(points, kMinimumPointSize, kMaximumPointSize);
    syncActions();
    saveSettings();
    relayout();
}

void ReadingWindow::setPaper(QPageSize::PageSizeId paper)
{
    // The paper matters to printing and PDF alone, so the view is neither laid out nor painted
    // again.
    m_paper = paper;
    syncActions();
    saveSettings();
}

void ReadingWindow::setToneMarks(bool on)
{
    m_toneMarks = on;
    syncActions();
    saveSettings();
    // Marks are drawn beside the cells at painting time and take no part in the layout, so a
    // repaint will do.
    Page->update();
}

void ReadingWindow::setColumnRules(bool on)
{
    m_columnRules = on;
    syncActions();
    saveSettings();
    Page->update();
}

PoemPainter::Extras ReadingWindow::extrasFor(const PoemLayout &layout) const
{
    PoemPainter::Extras extras;
    extras.columnRules = m_columnRules && layout.direction() == PoemLayout::Direction::Vertical;
    // The tones belong to the text as kept, so both it and the shown text are passed. If
    // conversion changed the length, toneMarks returns an empty list and the poem appears without
    // marks.
    if (m_toneMarks && m_tones)
        extras.tones = PoemPainter::toneMarks(layout, m_source.text, m_shown.text, *m_tones);
    return extras;
}

void ReadingWindow::zoomIn()
{
    setPointSize(m_pointSize + 2);
}

void ReadingWindow::zoomOut()
{
    setPointSize(m_pointSize - 2);
}

void ReadingWindow::resetZoom()
{
    setPointSize(kDefaultPointSize);
}

void ReadingWindow::convert()
{
    const ScriptConverter *converter = nullptr;
    try {
        if (m_script == Script::Simplified) {
            // A converter is built the first time its script is asked for and kept for later, so
            // its tables are not loaded again with each poem.
            if (!m_toSimplified)
                m_toSimplified = std::make_unique<ScriptConverter>(ScriptConverter::Script::Simplified);
            converter = m_toSimplified.get();
        } else if (m_script == Script::Traditional) {
            if (!m_toTraditional)
                m_toTraditional = std::make_unique<ScriptConverter>(ScriptConverter::Script::Traditional);
            converter = m_toTraditional.get();
        }
    } catch (const ScriptConverter::LoadError &) {
        // A failed load throws before converter is assigned, so it is still null and the poem is
        // shown as kept. The menus are corrected before the message appears.
        m_script = Script::AsKept;
        syncActions();
        MsgBox(this, QStringLiteral("无法载入简繁转换的字表，诗词按原样显示。"), Platform::Icon::Exclamation,
            QStringLiteral("提示"));
    }
    // Remembered without ownership, which stays with the two members above. markSearchHits,
    // reached through relayout, uses it to convert the search text, so it has to be set before
    // that call.
    m_shownBy = converter;
    m_shown = converter ? PoemPages::converted(m_source, *converter) : m_source;
    setWindowTitle(m_shown.title.isEmpty() ? kCaption : m_shown.title + QStringLiteral(" - ") + kCaption);
    relayout();
}

void ReadingWindow::relayout()
{
    const QSize view = m_scroll->viewport()->size();
    QScrollBar *across = m_scroll->horizontalScrollBar();
    // Vertical setting keeps its place counted from the right, where it begins.
    const int fromRight = across->maximum() - across->value();
    m_layout = PoemLayout::lay(m_shown, poemFont(), QSizeF(view), m_direction, Page);
    // The old indices refer to cells that have just been replaced, so they are renewed before the
    // page can paint.
    markSearchHits();
    const QSizeF size = m_layout.size();
    // The page is at least as large as the view, so paper fills the window around a short poem.
    // Fractions are rounded up, 812.3 to 813, to keep the last edge from being cut. Vertical
    // setting takes the view's height as it is and grows only sideways.
    Page->resize(std::max(view.width(), int(std::ceil(size.width()))),
        m_direction == PoemLayout::Direction::Vertical ? view.height() : std::max(view.height(), int(std::ceil(size.height()))));
    if (m_direction == PoemLayout::Direction::Vertical)
        across->setValue(across->maximum() - fromRight);
    Page->update();
    // A screen reader reads the poem as set, in reading order.
    if (Page->accessibleDescription() != m_layout.text()) {
        Page->setAccessibleDescription(m_layout.text());
        QAccessibleEvent changed(Page, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void ReadingWindow::markSearchHits()
{
    // Cleared before the early return, so that marks disappear when the main window has no search
    // any more.
    m_marked.clear();
    const std::optional<Frmmain::SearchMarks> &marks = m_main.marks();
    if (!marks)
        return;
    // The fixed texts shown for no poem or a poem without text are not the
    // catalogue's.
    const bool fixedText = m_source.text == Frmmain::kNoPoemText || m_source.text == kHint;
    // Tells whether the search covered the part a cell belongs to. A hit found in another part,
    // such as the notes during a search of titles, is thereby left unmarked.
    const auto marked = [&](PoemLayout::Part part) {
        switch (part) {
        case PoemLayout::Part::Title:
            return SearchHits::covers(marks->part, SearchHits::Part::Title);
        case PoemLayout::Part::Byline:
            return SearchHits::covers(marks->part, SearchHits::Part::Author);
        case PoemLayout::Part::Poem:
            return !fixedText && SearchHits::covers(marks->part, SearchHits::Part::Text);
        case PoemLayout::Part::Notes:
            return SearchHits::covers(marks->part, SearchHits::Part::Notes);
        }
        return false;
    };
    // The search text in the script the poem is shown in.
    const QString searched = m_shownBy ? m_shownBy->convert(marks->text) : marks->text;
    const QString text = m_layout.text();
    const QList<PoemLayout::Cell> &cells = m_layout.cells();
    // The search runs over the laid-out text, so a range counts UTF-16 units of that text, line
    // feeds included.
    const QList<SearchHits::Range> hits = SearchHits::find(text, searched);
    // The cells hold the set text in order, with its line feeds left out.
    qsizetype at = 0;
    qsizetype hit = 0;
    // Cells and hits are walked side by side, which relies on the hits coming in order. For the
    // text AB, a line feed, CD, and a hit of start 1 and length 3, the cells B and C are marked: A
    // ends at 1, where the hit begins, and D starts at 4, where it is over.
    for (qsizetype i = 0; i < cells.size() && hit < hits.size(); ++i) {
        while (at < text.size() && text.at(at) == QLatin1Char('\n'))
            ++at;
        // A cell can hold more than one unit, as two combined digits do. A hit on part of it marks
        // the whole cell.
        const qsizetype end = at + cells.at(i).text.size();
        // Hits that end at or before this cell are dropped for good, since later cells start
        // further on. A hit reaching past the cell is kept for the next one.
        while (hit < hits.size() && hits.at(hit).start + hits.at(hit).length <= at)
            ++hit;
        if (hit < hits.size() && hits.at(hit).start < end && marked(cells.at(i).part))
            m_marked.append(i);
        at = end;
    }
}

bool ReadingWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The layout depends on the size of the viewport, so a resize sets the poem again; the event
    // is then passed on as usual.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        relayout();
    } else if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const int steps = wheel->angleDelta().y();
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (steps > 0)
                zoomIn();
            else if (steps < 0)
                zoomOut();
            // The event ends here even if the delta is zero, so that the view does not scroll
            // while Ctrl is held.
            return true;
        }
        // The wheel moves along the columns of vertical setting: down, to
        // the left, which is onwards.
        if (m_direction == PoemLayout::Direction::Vertical && wheel->angleDelta().x() == 0) {
            QScrollBar *bar = m_scroll->horizontalScrollBar();
            // One notch is 120. With a single step of 20, a notch down moves the bar by -60, to
            // the left. Multiplying before dividing keeps small touchpad deltas: -8 still moves it
            // by -4.
            bar->setValue(bar->value() + steps * bar->singleStep() * 3 / 120);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void ReadingWindow::closeEvent(QCloseEvent *event)
{
    // Saved first, while the window still has the geometry the user left it with.
    saveSettings();
    // While the registry holds the window, the close is refused and turned into an unload. Once
    // the window is no longer registered, a close goes through to the base class.
    if (FormRegistry::instance().isLoaded(this)) {
        event->ignore();
        FormRegistry::instance().unload(this);
        return;
    }
    QMainWindow::closeEvent(event);
}

void ReadingWindow::copy()
{
    platform().setClipboardText(shownText());
}

void ReadingWindow::exportPdf()
{
    Platform::SaveFile request;
    request.title = QStringLiteral("导出 PDF");
    request.filter = QStringLiteral("PDF 文件 (*.pdf)");
    // The suggested name is the title in the script shown, or a general word for a poem without a
    // title.
    request.initialPath = (m_shown.title.isEmpty() ? QStringLiteral("诗词") : m_shown.title) + QStringLiteral(".pdf");
    request.defaultSuffix = QStringLiteral("pdf");
    request.overwritePrompt = true;
    const QString path = platform().saveFileName(this, request);
    // An empty path means that no file was chosen, which is no error and brings no message.
    if (path.isEmpty())
        return;
    if (!writePdf(path))
        MsgBox(this, QStringLiteral("无法写入文件“%1”，PDF 没有导出。").arg(QFileInfo(path).fileName()), Platform::Icon::Critical,
            QStringLiteral("提示"));
}

bool ReadingWindow::writePdf(const QString &path) const
{
    // The temporary writer lives until the whole expression has been evaluated, so it outlasts the
    // painting. False comes back if painting could not begin or end.
    return paintPages(*PoemPages::pdfWriter(path, settings(), m_shown.title));
}

bool ReadingWindow::paintPages(QPagedPaintDevice &device) const
{
    // The poem is laid out again for the device's own area, as m_layout was set to the size of the
    // viewport.
    PoemPages pages(device, settings());
    if (!pages.begin())
        return false;
    // The kept text goes along with the tones because m_shown may be converted; add compares the
    // two and checks whether marks are wanted.
    pages.add(m_shown, m_tones ? std::optional<PoemPages::KeptTones>({m_source.text, *m_tones}) : std::nullopt);
    return pages.end();
}

void ReadingWindow::preparePrinter(QPrinter &printer) const
{
    printer.setPageSize(QPageSize(m_paper));
    // The margins are the ones the PDF writer uses, so a poem has the same border on paper as in
    // an exported file.
    printer.setPageMargins(PoemPages::kPageMargins, QPageLayout::Millimeter);
    printer.setDocName(m_shown.title.isEmpty() ? kCaption : m_shown.title);
    printer.setCreator(QStringLiteral("吟墨轩"));
}

void ReadingWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    // The pages are painted inside the callback, on the printer it receives, so the layout follows
    // the page area that printer has at that moment.
    platform().print(this, printer, [this](QPrinter &chosen) { paintPages(chosen); });
}

void ReadingWindow::printPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    // The callback paints the complete poem whenever it is called, with nothing carried over from
    // an earlier call.
    platform().printPreview(this, printer, [this](QPrinter &shown) { paintPages(shown); });
}
