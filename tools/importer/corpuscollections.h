#pragma once

#include "store/poemforms.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// How the poems of one corpus file are laid out. The corpus's collections
// name the same things differently (title or rhythmic, paragraphs or
// content, notes as a text or a list), so each collection says which fields
// to read.
struct PoemLayout
{
    enum class Shape {
        List, // an array of poems
        Sections, // an object whose "content" holds sections, each with its poems in "content"
    };

    Shape shape = Shape::List;
    QStringList titleKeys {QStringLiteral("title")}; // the first that holds text is the title
    QString textKey = QStringLiteral("paragraphs"); // a list of lines
    QStringList noteKeys; // texts or lists of texts, in this order
    QString titlePrefixKey; // a field that goes before the title ("九歌·湘夫人")
    QString sourceLabel; // with sourceKeys, a first line of notes ("诗经·国风·周南")
    QStringList sourceKeys;
    QString anonymous = QStringLiteral("佚名"); // the author of a poem that names none
    PoemForms::Genre genre = PoemForms::Genre::Shi; // what kind of poems the collection holds
};

// One collection of the corpus: its files below dist/, the era its authors
// belong to, and the author files that hold their biographies.
struct Collection
{
    QString name; // for the progress display
    QString era;
    QStringList files; // "*" in a file name matches many, read in natural order
    QStringList biographyFiles;
    PoemLayout layout;
    QHash<QString, QString> authorEras; // authors of another era, by their name in the corpus
};

namespace Collections {

// The small catalogue a first start opens: 诗经, 楚辞, 唐诗三百首, the 五代
// collections and 宋词三百首, with their authors' biographies.
QList<Collection> starter();

// Every poem of the whole corpus, once: the complete Tang and Song poems,
// Song ci, 元曲 and the older and 五代 collections, but not the anthologies
// drawn from them.
QList<Collection> wholeCorpus();

} // namespace Collections
