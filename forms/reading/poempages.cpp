/*
 * Runs each poem through layout, tone matching, page splitting and painting, with one painter held
 * open on a paged device. The calls go begin, then add for each poem, then end. Font, direction
 * and marks are copied from the settings at construction, so a later change to the settings does
 * not reach a run under way.
 */
#include "reading/poempages.h"

#include "reading/poempainter.h"
#include "store/scriptconverter.h"

#include <QPdfWriter>

const QMarginsF PoemPages::kPageMargins(20, 20, 20, 20);

namespace {

void prepare(QPdfWriter &writer, const ReadingSettings &settings, const QString &title)
{
    writer.setPageSize(QPageSize(settings.paper));
    writer.setPageMargins(PoemPages::kPageMargins, QPageLayout::Millimeter);
    // Page size, margins and resolution together decide the writer's width and height, which add
    // reads as its layout area, so they are set before a poem is added.
    writer.setResolution(300);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("吟墨轩"));
}

} // namespace

PoemPages::PoemPages(QPagedPaintDevice &device, const ReadingSettings &settings)
    : m_device(device)
    , m_font(settings.font())
    , m_direction(settings.direction)
    , m_columnRules(settings.columnRules)
    , m_toneMarks(settings.toneMarks)
{
}

PoemPages::~PoemPages() = default;

bool PoemPages::begin()
{
    return m_painter.begin(&m_device);
}

void PoemPages::add(const PoemLayout::Poem &poem, const std::optional<KeptTones> &tones)
{
    const QSizeF area(m_device.width(), m_device.height());
    const PoemLayout layout = PoemLayout::lay(poem, m_font, area, m_direction, &m_device);
    PoemPainter::Extras extras;
    extras.columnRules = m_columnRules && m_direction == PoemLayout::Direction::Vertical;
    if (m_toneMarks && tones)
        extras.tones = PoemPainter::toneMarks(layout, tones->text, poem.text, tones->tones);
    for (const PoemPainter::PageOfLines &page : PoemPainter::pages(layout, area)) {
        // The device already has its first page when painting begins, so a break comes before
        // every page but that one. The flag outlives the call, which puts the next poem on a new
        // page.
        if (!m_first)
            m_device.newPage();
        m_first = false;
        PoemPainter::paint(m_painter, layout, m_font, page.origin, Qt::black, QRectF(), page.lines, extras);
    }
}

bool PoemPages::end()
{
    return m_painter.end();
}

std::unique_ptr<QPdfWriter> PoemPages::pdfWriter(QIODevice &device, const ReadingSettings &settings, const QString &title)
{
    auto writer = std::make_unique<QPdfWriter>(&device);
    prepare(*writer, settings, title);
    return writer;
}

std::unique_ptr<QPdfWriter> PoemPages::pdfWriter(const QString &path, const ReadingSettings &settings, const QString &title)
{
    auto writer = std::make_unique<QPdfWriter>(path);
    prepare(*writer, settings, title);
    return writer;
}

QString PoemPages::byline(const QString &era, const QString &author)
{
    // Era 唐 and author 李白 give 〔唐〕李白.
    return era.isEmpty() ? author : QStringLiteral("〔%1〕%2").arg(era, author);
}

PoemLayout::Poem PoemPages::converted(const PoemLayout::Poem &poem, const ScriptConverter &converter)
{
    return {converter.convert(poem.title), converter.convert(poem.byline), converter.convert(poem.text),
        converter.convert(poem.notes)};
}
