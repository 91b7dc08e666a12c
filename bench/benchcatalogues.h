#pragma once

#include <QString>

// The catalogues the search benchmark runs on, kept in a cache folder
// between runs: the whole corpus as the importer writes it, and catalogues
// of a third of it and of three times it, made from that one.
namespace Bench {

enum class Scale { Third, Whole, Triple };

QString scaleName(Scale scale);

// The catalogue of the scale in the cache folder, made first if it is not
// there yet (the whole corpus is imported from corpus; the others are made
// from the whole one). Exits the program with a message if that fails.
QString cachedCatalogue(Scale scale, const QString &cache, const QString &corpus);

// The size in bytes of the catalogue without its search index, packed as
// tightly as SQLite writes it: what the index is measured against.
qint64 sizeWithoutIndex(const QString &catalogue, const QString &scratchFolder);

} // namespace Bench
