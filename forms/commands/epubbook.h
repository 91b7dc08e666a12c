#pragma once

#include "commands/zipwriter.h"
#include "store/records.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

class QIODevice;

// Writes poems as an EPUB 3 book to a device as they come: the heads of
// eras and authors and the poems, in reading order, go into XHTML files of
// a bounded size, each written to the archive once it is full; at the end
// the navigation document (a table of contents by era and author), the
// package document and the style sheet follow. Only the table of contents
// is kept until then, never the poems.
class EpubBook
{
public:
    EpubBook(QIODevice &device, const QString &title, const QDateTime &modified = QDateTime::currentDateTimeUtc(),
        const QUuid &id = QUuid::createUuid());

    // An era begins; an empty name stands for authors under no era.
    bool era(const QString &name);
    bool author(const QString &name);
    bool poem(const Poem &poem);
    // Writes the rest of the book; false when the device refused it.
    bool finish();
    // Why the last call failed: the book outgrew what a ZIP without its
    // 64-bit extension holds, rather than the device refusing the bytes.
    bool overLimit() const { return m_zip.overLimit(); }

    // A content file is closed once it holds this much and a poem ends.
    static constexpr qsizetype kPartBytes = 256 * 1024;

    // The text as XML character data or an attribute's value: the five
    // marks escaped, and what XML cannot hold at all (control characters,
    // a lone half of a surrogate pair, U+FFFE and U+FFFF) left out.
    static QString xmlEscaped(const QString &text);

private:
    struct Entry
    {
        QString name;
        QString href; // the part and the head's anchor
        QList<Entry> authors;
    };

    QString partName(int part) const;
    bool closePart();
    // The head's anchor in the part being filled.
    QString anchor(const QString &prefix);
    QByteArray navigation() const;
    QByteArray package() const;

    ZipWriter m_zip;
    QString m_title;
    QDateTime m_modified;
    QUuid m_id;
    QString m_part; // the XHTML being filled
    int m_parts = 0; // parts written to the archive
    int m_anchors = 0;
    bool m_inEra = false;
    QList<Entry> m_contents;
};
