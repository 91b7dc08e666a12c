#pragma once

#include "importer/corpuscollections.h"

#include <QJsonDocument>
#include <QList>
#include <QString>

// One poem as the corpus gives it, in its original script: the lines joined
// by CR LF, the notes likewise.
struct CorpusPoem
{
    QString author;
    QString title;
    QString text;
    QString notes;
    QString id; // the corpus's id of the poem, by which its tone file names it; empty when it has none
    QStringList lines; // the poem's lines as the corpus gives them
};

// One entry of an author file; an empty biography when it has none.
struct CorpusAuthor
{
    QString name;
    QString biography;
};

// Reads the corpus's JSON files. Every failure is an ImportError naming the
// file and the position: line, column and byte offset for a file that is not
// JSON, the JSON path ("/12/paragraphs") for an entry of the wrong shape.
namespace CorpusReader {

// The most a corpus file may hold: many times its largest file, and little
// enough that a file read whole cannot exhaust the memory.
constexpr qint64 kMaxFileBytes = qint64(64) << 20;

// The file's bytes; a file larger than kMaxFileBytes is refused unread.
QByteArray readFile(const QString &path);
QJsonDocument readJson(const QString &path);

QList<CorpusPoem> readPoems(const QString &path, const PoemLayout &layout);
QList<CorpusAuthor> readAuthors(const QString &path);

// The same from the bytes of a file; path names it in the messages.
QJsonDocument parseJson(const QString &path, const QByteArray &data);
QList<CorpusPoem> parsePoems(const QString &path, const QByteArray &data, const PoemLayout &layout);
QList<CorpusAuthor> parseAuthors(const QString &path, const QByteArray &data);

// The files below folder that a collection's pattern names, in natural
// order ("poet.tang.2000.json" before "poet.tang.10000.json"); an
// ImportError when there are none.
QStringList expand(const QString &folder, const QString &pattern);

// A biography as the catalogue keeps it: the corpus's placeholders ("--",
// "無傳。") read as none, a leading "--" is dropped, lines end in CR LF.
QString biography(const QString &text);

// Line breaks as the catalogue's text boxes expect them: CR LF.
QString crlf(QString text);

} // namespace CorpusReader
