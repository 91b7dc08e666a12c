#pragma once

#include "reading/poemlayout.h"
#include "reading/poempainter.h"
#include "reading/readingsettings.h"

#include <QPainter>

#include <memory>
#include <optional>

class QIODevice;
class QPagedPaintDevice;
class QPdfWriter;
class ScriptConverter;

// Poems set as the reading window sets them, painted on the pages of a
// printer or a PDF one after another, each poem from a new page. Each poem
// is laid out and painted as it is added, so a long run of poems is never
// held at once.
class PoemPages
{
public:
    PoemPages(QPagedPaintDevice &device, const ReadingSettings &settings);
    ~PoemPages();

    // False when the device cannot be painted on (a file that cannot be
    // written).
    bool begin();
    // A poem's text as the catalogue keeps it, and its tones.
    struct KeptTones
    {
        QString text;
        QString tones;
    };
    // The poem as given: it is already in the script to show. Its tones are
    // marked when the settings ask for tone marks and the shown text is the
    // kept one character for character.
    void add(const PoemLayout::Poem &poem, const std::optional<KeptTones> &tones = std::nullopt);
    bool end();

    // A PDF on the device, on the settings' paper with a book's margins.
    static std::unique_ptr<QPdfWriter> pdfWriter(QIODevice &device, const ReadingSettings &settings, const QString &title);
    static std::unique_ptr<QPdfWriter> pdfWriter(const QString &path, const ReadingSettings &settings, const QString &title);
    // The paper's margins, in millimetres: a book's, wide enough to hold the page.
    static const QMarginsF kPageMargins;

    // The author under the title: "〔era〕author", or the author alone.
    static QString byline(const QString &era, const QString &author);
    // The poem in the script of the converter.
    static PoemLayout::Poem converted(const PoemLayout::Poem &poem, const ScriptConverter &converter);

private:
    QPagedPaintDevice &m_device;
    QFont m_font;
    PoemLayout::Direction m_direction;
    bool m_columnRules;
    bool m_toneMarks;
    QPainter m_painter;
    bool m_first = true;
};
