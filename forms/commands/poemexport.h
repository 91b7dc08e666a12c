#pragma once

#include "store/records.h"

#include <QList>
#include <QString>

#include <functional>

// Writes poems of the catalogue to one file, for reading and printing
// elsewhere: plain text (UTF-8, or code page 936 with CR LF as the save
// command writes), Markdown, one styled HTML page, an EPUB 3 book, or a PDF
// set as the reading window sets a poem (each poem from a new page). The
// poems come grouped under their era and author as they follow one another,
// read from the catalogue a batch at a time: the whole catalogue is never
// held at once.
//
// The file is written beside its place and takes its name only when it is
// complete: a cancelled or failed export leaves no file behind, and an
// existing file stays as it was until then.
namespace PoemExport {

enum class Format { TextUtf8, TextGbk, Markdown, Html, Epub, Pdf };

// The poems of an era, author by author in the tree's order.
QList<CatalogueId> eraPoems(CatalogueId eraId);
// Every poem: era by era, then the authors whose era is gone.
QList<CatalogueId> allPoems();

// The lines of a poem's text or notes, whatever line ends they were kept with.
QStringList linesOf(const QString &text);
// The style of the heads, poems and notes of the HTML page and the EPUB book.
QString styleRules();

// Told how many of the poems are written; false cancels the export.
using Progress = std::function<bool(qsizetype done, qsizetype total)>;

struct Result
{
    enum Outcome { Written, Cancelled, Failed };
    Outcome outcome = Failed;
    QString message; // for Failed: what to tell the user, in Chinese
    qsizetype written = 0; // for Written: the poems in the file
};

// Writes the poems in their order to path; title heads an HTML or Markdown
// file. Poems that are gone are left out.
Result write(
    const QList<CatalogueId> &poems, Format format, const QString &path, const QString &title, const Progress &progress = {});

} // namespace PoemExport
