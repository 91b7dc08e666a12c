#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The corpus's tone files: for a poem named by its id, one line of tone
// symbols per line of the poem ("仄仄平平仄，平平仄仄平。"), 平 a level
// tone, 仄 an oblique one, ○, ？ or 通 a character of no known or of either
// tone, and the poem's own marks where it has them.
namespace CorpusTones {

// The tone lines of each poem a file names, by the poem's id. An
// ImportError names the file and the entry of the wrong shape.
using Strains = QHash<QString, QStringList>;
Strains readStrains(const QString &path);
Strains parseStrains(const QString &path, const QByteArray &data);

// The tone lines of a whole collection, by poem id, in less than half the
// memory of Strains: each poem's lines packed into one text, and an id
// that is a UUID (as the corpus's are) kept as its 16 bytes.
class PackedStrains
{
public:
    // Adds the file's, replacing those of the same ids, as Strains' insert.
    void insert(const Strains &strains);
    void insert(const PackedStrains &strains);
    std::optional<QStringList> find(const QString &id) const;

private:
    static std::optional<QUuid> uuidOf(const QString &id);

    QHash<QUuid, QString> m_byUuid;
    QHash<QString, QString> m_byText; // ids that are no UUID in its usual spelling
};

// The tones of a poem whose lines (joined by CR LF) are its text, as the
// catalogue keeps them (Tones' symbols, one per code point of that text),
// when the tone lines fit the poem: as many lines, and in each a tone
// symbol for every character and the same mark at every mark. Nothing when
// they do not.
// How many code points the text holds, as toUcs4().size() counts them.
qsizetype codePoints(QStringView text);

std::optional<QString> align(const QStringList &lines, const QStringList &strains);

} // namespace CorpusTones
