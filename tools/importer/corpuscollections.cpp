/*
 * Describes the corpus as data: which files make up each collection, the era of its authors and
 * how its records are read. Both public lists share the two oldest collections and the 五代 ones,
 * and differ in taking either anthologies or the complete files for Tang and Song. The importer
 * writes the rows in list order, so reordering a list changes the order of the catalogue.
 */
#include "importer/corpuscollections.h"

namespace Collections {

namespace {

Collection shijing()
{
    Collection c {QStringLiteral("诗经"), QStringLiteral("先秦"), {QStringLiteral("shijing/shijing.json")}, {}, {}, {}};
    c.layout.textKey = QStringLiteral("content");
    // The songs have no known authors; their book and section are kept in the notes.
    c.layout.sourceLabel = QStringLiteral("诗经");
    c.layout.sourceKeys = {QStringLiteral("chapter"), QStringLiteral("section")};
    return c;
}

// The importer looks an author up in authorEras by the name as the corpus spells it, before any
// script conversion; a name not listed stays under 先秦.
Collection chuci()
{
    Collection c {QStringLiteral("楚辞"), QStringLiteral("先秦"), {QStringLiteral("chuci/chuci.json")}, {}, {}, {}};
    c.layout.textKey = QStringLiteral("content");
    c.layout.titlePrefixKey = QStringLiteral("section");
    // The later pieces of the anthology were written under the Han.
    for (const QString &han : {QStringLiteral("贾谊"), QStringLiteral("淮南小山"), QStringLiteral("庄忌"), QStringLiteral("严忌"),
             QStringLiteral("东方朔"), QStringLiteral("王褒"), QStringLiteral("刘向"), QStringLiteral("王逸")})
        c.authorEras.insert(han, QStringLiteral("汉"));
    return c;
}

PoemLayout withNotes(PoemLayout layout)
{
    layout.noteKeys = {QStringLiteral("prologue"), QStringLiteral("notes")};
    return layout;
}

PoemLayout ci()
{
    PoemLayout layout = withNotes({});
    // A ci without a title of its own is called by its tune, so "rhythmic" must come second.
    layout.titleKeys = {QStringLiteral("title"), QStringLiteral("rhythmic")};
    layout.genre = PoemForms::Genre::Ci;
    return layout;
}

// 花间集 names no author file: its poets get biographies at the end of the import, from a sole
// namesake under another era, which relies on the 唐 author file being read in the same run.
QList<Collection> wudai()
{
    return {
        {QStringLiteral("花间集"), QStringLiteral("五代"), {QStringLiteral("wudaishici/huajianji/huajianji-*.json")}, {}, ci(),
            {}},
        {QStringLiteral("南唐二主词"), QStringLiteral("五代"), {QStringLiteral("wudaishici/nantang/poetrys.json")},
            {QStringLiteral("wudaishici/nantang/authors.json")}, ci(), {}},
    };
}

// Initialised at program start, so neither list may be asked for from another file's static
// initialiser.
const QString tangAuthors = QStringLiteral("quantangshi/authors.tang.json");
const QString ciAuthors = QStringLiteral("songci/author.song.json");

} // namespace

QList<Collection> starter()
{
    PoemLayout tang300;
    tang300.shape = PoemLayout::Shape::Sections;
    tang300.titleKeys = {QStringLiteral("chapter"), QStringLiteral("subchapter")};

    QList<Collection> list {shijing(), chuci()};
    list << Collection {QStringLiteral("唐诗三百首"), QStringLiteral("唐"), {QStringLiteral("mengxue/tangshisanbaishou.json")},
        {tangAuthors}, tang300, {}};
    list << wudai();
    list << Collection {
        QStringLiteral("宋词三百首"), QStringLiteral("宋"), {QStringLiteral("songci/宋词三百首.json")}, {ciAuthors}, ci(), {}};
    return list;
}

QList<Collection> wholeCorpus()
{
    QList<Collection> list {shijing(), chuci()};
    // Natural order matters beyond looks: a file numbered 2000 is read before 10000, and poems
    // sharing author and title take their fames in the order they are read.
    list << Collection {QStringLiteral("全唐诗"), QStringLiteral("唐"), {QStringLiteral("quantangshi/poet.tang.*.json")},
        {tangAuthors}, withNotes({}), {}};
    list << wudai();
    list << Collection {QStringLiteral("全宋诗"), QStringLiteral("宋"), {QStringLiteral("quantangshi/poet.song.*.json")},
        {QStringLiteral("quantangshi/authors.song.json")}, withNotes({}), {}};
    list << Collection {
        QStringLiteral("全宋词"), QStringLiteral("宋"), {QStringLiteral("songci/ci.song.*.json")}, {ciAuthors}, ci(), {}};
    // Keeps the default title and text keys but sets no note keys, so no notes are read for these
    // poems.
    PoemLayout qu;
    qu.genre = PoemForms::Genre::Qu;
    list << Collection {QStringLiteral("元曲"), QStringLiteral("元"), {QStringLiteral("yuanqu/yuanqu.json")}, {}, qu, {}};
    return list;
}

} // namespace Collections
