#pragma once

#include "reading/poemlayout.h"
#include "reading/poempainter.h"
#include "reading/readingsettings.h"
#include "store/records.h"

#include <QMainWindow>
#include <QPageSize>

#include <memory>
#include <optional>

class Frmmain;
class QAction;
class QActionGroup;
class QMenu;
class QPagedPaintDevice;
class QPrinter;
class QScrollArea;
class ScriptConverter;

// A window for reading one poem as a book sets it: vertically (the default)
// or horizontally, in the catalogue's own characters or converted to
// simplified or traditional ones, in a face and size of the reader's choice.
// There is one; it follows the poem the main window shows, steps through the
// main window's list, copies and exports what it shows, and remembers its
// settings between runs. The catalogue is never changed here.
class ReadingWindow : public QMainWindow
{
    Q_OBJECT

public:
    using Script = ReadingSettings::Script;

    // Opens the window, or brings the open one to the front, on the poem the
    // main window shows.
    static ReadingWindow &open(Frmmain &main);
    // The open window, if any.
    static ReadingWindow *instance();

    ~ReadingWindow() override;

    // Shows a poem of the catalogue; one that is not there shows the main
    // window's fixed text.
    void showPoem(CatalogueId poemId);

    PoemLayout::Direction direction() const { return m_direction; }
    void setDirection(PoemLayout::Direction direction);
    Script script() const { return m_script; }
    void setScript(Script script);
    QString family() const { return m_family; }
    void setFamily(const QString &family);
    int pointSize() const { return m_pointSize; }
    void setPointSize(int points);
    QPageSize::PageSizeId paper() const { return m_paper; }
    void setPaper(QPageSize::PageSizeId paper);
    // The level and oblique marks beside the characters of the poem whose
    // tones the catalogue knows, and the rules between the columns of
    // vertical setting: on screen, in print and in the PDF alike.
    bool toneMarks() const { return m_toneMarks; }
    void setToneMarks(bool on);
    bool columnRules() const { return m_columnRules; }
    void setColumnRules(bool on);
    // What is drawn besides the characters of layout(): its tone marks,
    // one per cell (none at all when nothing is marked), and its rules.
    PoemPainter::Extras extras() const { return extrasFor(m_layout); }

    void zoomIn();
    void zoomOut();
    void resetZoom();

    // The poem as set, in reading order.
    const PoemLayout &layout() const { return m_layout; }
    QString shownText() const { return m_layout.text(); }
    // The face the poem is set in at the current size.
    QFont poemFont() const;
    // The CJK faces offered, the default first.
    static QStringList faces() { return ReadingSettings::faces(); }
    static QString defaultFace() { return ReadingSettings::defaultFace(); }
    // The settings the poem is set with.
    ReadingSettings settings() const;

    // The cells (indexes into layout().cells()) that carry a hit of the main
    // window's search, marked on screen only: copy, the PDF and print take
    // the poem as it is.
    const QList<qsizetype> &markedCells() const { return m_marked; }

    // Copies what is shown to the clipboard.
    void copy();
    // Asks for a file and writes the poem to it as a PDF.
    void exportPdf();
    // Writes the poem as set to a PDF on the chosen paper; false when the
    // file cannot be written.
    bool writePdf(const QString &path) const;
    // The desktop's print dialog, and its print preview, for the poem as set.
    void print();
    void printPreview();

    static constexpr int kDefaultPointSize = ReadingSettings::kDefaultPointSize;
    static constexpr int kMinimumPointSize = ReadingSettings::kMinimumPointSize;
    static constexpr int kMaximumPointSize = ReadingSettings::kMaximumPointSize;

    QAction *Vertical = nullptr;
    QAction *Horizontal = nullptr;
    QAction *AsKept = nullptr;
    QAction *Simplified = nullptr;
    QAction *Traditional = nullptr;
    QAction *ZoomIn = nullptr;
    QAction *ZoomOut = nullptr;
    QAction *ZoomReset = nullptr;
    QAction *Copy = nullptr;
    QAction *ExportPdf = nullptr;
    QAction *Print = nullptr;
    QAction *PrintPreview = nullptr;
    QAction *PaperA4 = nullptr;
    QAction *PaperA5 = nullptr;
    QAction *First = nullptr;
    QAction *Previous = nullptr;
    QAction *Next = nullptr;
    QAction *Last = nullptr;
    QAction *Close = nullptr;
    QAction *ToneMarks = nullptr;
    QAction *ColumnRules = nullptr;
    QMenu *Faces = nullptr;
    QWidget *Page = nullptr; // the painted page, inside the scroll area

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    explicit ReadingWindow(Frmmain &main);

    void createMenus();
    QAction *addAction(QMenu *menu, const char *name, const QString &caption, const QKeySequence &key);
    void restoreSettings();
    void saveSettings() const;
    // Converts the poem to the script and sets it again.
    void convert();
    // Sets the shown poem again for the window's size.
    void relayout();
    void syncActions();
    // Finds the cells of the set poem that hold a hit of the main window's
    // search, in the shown script.
    void markSearchHits();
    // Sets the poem for the device's pages and paints them; false when the
    // device cannot be painted on (a file that cannot be written).
    bool paintPages(QPagedPaintDevice &device) const;
    // The tone marks and rules of a layout of the shown poem. The tones are
    // the catalogue's, one per character of its text; a script conversion
    // that changed the text's length would shift them, so then none.
    PoemPainter::Extras extrasFor(const PoemLayout &layout) const;
    // A printer on the chosen paper, with the margins of the PDF.
    void preparePrinter(QPrinter &printer) const;

    Frmmain &m_main;
    QScrollArea *m_scroll = nullptr;
    QActionGroup *m_faceGroup = nullptr;
    PoemLayout::Direction m_direction = PoemLayout::Direction::Vertical;
    Script m_script = Script::AsKept;
    QString m_family;
    int m_pointSize = kDefaultPointSize;
    QPageSize::PageSizeId m_paper = QPageSize::A4;
    bool m_toneMarks = false;
    bool m_columnRules = false;
    std::optional<QString> m_tones; // the shown poem's, one symbol per code point of m_source.text
    PoemLayout::Poem m_source; // as the catalogue has it
    PoemLayout::Poem m_shown; // in the chosen script
    PoemLayout m_layout;
    QList<qsizetype> m_marked;
    const ScriptConverter *m_shownBy = nullptr; // the converter m_shown came from, if any
    mutable std::unique_ptr<ScriptConverter> m_toSimplified;
    mutable std::unique_ptr<ScriptConverter> m_toTraditional;
};
