#include "store/cataloguestore.h"

#include "store/catalogue.h"

namespace CatalogueStore {

namespace {

// Column names, spelled once.
const QString kId = QStringLiteral("id");
const QString kEraName = QStringLiteral("niandai");
const QString kAuthorName = QStringLiteral("zz");
const QString kAuthorEra = QStringLiteral("niandaiid");
const QString kAuthorRef = QStringLiteral("zzid");
const QString kTitle = QStringLiteral("Title");
const QString kText = QStringLiteral("Text");
const QString kNotes = QStringLiteral("js");
const QString kFavourite = QStringLiteral("fav");

QString idText(CatalogueId id)
{
    return QString::number(id);
}

std::unique_ptr<Recordset> &open(std::unique_ptr<Recordset> &slot, const Query &query)
{
    slot = OpenRecordset(*CatalogueConnection, query);
    return slot;
}

// Walks a query in the shared slot, reading each row with read.
template<typename Row, typename Read>
QList<Row> readAll(const Query &query, Read read)
{
    QList<Row> rows;
    auto &rs = open(SharedRecordset, query);
    for (; !rs->Eof(); rs->MoveNext())
        rows.append(read(*rs));
    rs->Close();
    return rows;
}

void appendPoemTitles(Recordset &rs, QList<PoemTitle> &titles)
{
    for (; !rs.Eof(); rs.MoveNext())
        titles.append({idFromText(rs.Text(kId)), rs.Text(kTitle)});
}

QList<PoemTitle> poemTitles(const Query &query)
{
    QList<PoemTitle> titles;
    auto &rs = open(SharedRecordset, query);
    appendPoemTitles(*rs, titles);
    rs->Close();
    return titles;
}

Author readAuthor(const Recordset &rs)
{
    return {idFromText(rs.Text(kId)), rs.Text(kAuthorName), idFromText(rs.Text(kAuthorEra))};
}

bool exists(const Query &query)
{
    auto &rs = open(SharedRecordset, query);
    const bool found = !rs->Eof();
    rs->Close();
    return found;
}

// Runs change on the row of the query, if there is one, and saves it.
template<typename Change>
bool changeRow(const Query &query, Change change)
{
    auto &rs = open(SharedRecordset, query);
    const bool found = !rs->Eof();
    if (found) {
        change(*rs);
        rs->Update();
    }
    rs->Close();
    return found;
}

} // namespace

CatalogueId idFromText(const QString &id)
{
    bool ok = false;
    const CatalogueId value = id.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

QList<Era> Eras()
{
    return readAll<Era>(Queries::AllEras(), [](const Recordset &rs) { return Era{idFromText(rs.Text(kId)), rs.Text(kEraName)}; });
}

QList<Author> Authors()
{
    return readAll<Author>(Queries::AllAuthors(), readAuthor);
}

QList<Author> EraAuthors(CatalogueId eraId)
{
    return readAll<Author>(Queries::EraAuthors(idText(eraId)), readAuthor);
}

QList<PoemTitle> AuthorPoems(CatalogueId authorId)
{
    return poemTitles(Queries::AuthorPoems(idText(authorId)));
}

QList<PoemTitle> Favourites()
{
    return poemTitles(Queries::Favourites());
}

std::optional<Poem> ReadPoem(CatalogueId poemId)
{
    auto &rs = open(PoemRecordset, Queries::Poem(idText(poemId)));
    std::optional<Poem> poem;
    if (!rs->Eof()) {
        poem = Poem{idFromText(rs->Text(kId)),
                    idFromText(rs->Text(kAuthorRef)),
                    rs->TextOrEmpty(kTitle),
                    rs->TextOrEmpty(kText),
                    rs->TextOrEmpty(kNotes),
                    rs->IsNull(kFavourite) || rs->Text(kFavourite) != QStringLiteral("0")};
    }
    rs->Close();
    return poem;
}

std::optional<QString> Biography(CatalogueId authorId)
{
    auto &rs = open(BiographyRecordset, Queries::Biography(idText(authorId)));
    std::optional<QString> biography;
    if (!rs->Eof())
        biography = rs->Text(kText);
    rs->Close();
    return biography;
}

void SearchPoems(SearchMode mode, const QString &text, QList<PoemTitle> &hits)
{
    if (mode == SearchMode::Author) {
        // The matching authors in one slot, each one's poems in another.
        auto &authors = open(PoemRecordset, Queries::AuthorSearch(text));
        for (; !authors->Eof(); authors->MoveNext()) {
            auto &poems = open(SharedRecordset, Queries::AuthorPoems(authors->Text(kId)));
            appendPoemTitles(*poems, hits);
            poems->Close();
        }
        authors->Close();
        return;
    }
    const Query query = mode == SearchMode::Text    ? Queries::TextSearch(text)
                        : mode == SearchMode::Notes ? Queries::NotesSearch(text)
                                                    : Queries::TitleSearch(text);
    auto &rs = open(SharedRecordset, query);
    appendPoemTitles(*rs, hits);
    rs->Close();
}

bool PoemTitleExists(const QString &title)
{
    return exists(Queries::PoemByTitle(title));
}

bool AuthorNameExists(const QString &name)
{
    return exists(Queries::AuthorByName(name));
}

bool EraNameExists(const QString &name)
{
    return exists(Queries::EraByName(name));
}

bool SetFavourite(CatalogueId poemId, bool favourite)
{
    return changeRow(Queries::Poem(idText(poemId)), [favourite](Recordset &rs) {
        rs.SetField(kFavourite, favourite ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

bool DeletePoem(CatalogueId poemId)
{
    auto &rs = open(SharedRecordset, Queries::Poem(idText(poemId)));
    const bool found = !rs->Eof();
    if (found)
        rs->Delete();
    rs->Close();
    return found;
}

void DeleteAuthor(CatalogueId authorId)
{
    // Poems without their author would be lost to the tree: all or nothing.
    auto transaction = Catalogue::beginTransaction(*CatalogueConnection);
    auto &author = open(SharedRecordset, Queries::Author(idText(authorId)));
    if (!author->Eof())
        author->Delete();
    author->Close();
    auto &poems = open(SharedRecordset, Queries::AuthorPoems(idText(authorId)));
    for (; !poems->Eof(); poems->MoveNext())
        poems->Delete();
    poems->Close();
    transaction->commit();
}

CatalogueId AddPoem(CatalogueId authorId, const QString &title, const QString &text, const QString &notes)
{
    auto &rs = open(SharedRecordset, Queries::PoemByTitle(title));
    rs->AddNew();
    rs->SetField(kAuthorRef, idText(authorId));
    rs->SetField(kTitle, title);
    rs->SetField(kText, text);
    rs->SetField(kNotes, notes);
    rs->Update();
    rs->Close();
    return CatalogueConnection->lastInsertRowId();
}

bool UpdatePoem(CatalogueId poemId, const QString &title, const QString &text, const QString &notes)
{
    return changeRow(Queries::Poem(idText(poemId)), [&](Recordset &rs) {
        rs.SetField(kTitle, title);
        rs.SetField(kText, text);
        rs.SetField(kNotes, notes);
    });
}

CatalogueId AddAuthor(CatalogueId eraId, const QString &name, const QString &biography)
{
    // An author without the biography typed for it is half an author.
    auto transaction = Catalogue::beginTransaction(*CatalogueConnection);
    auto &author = open(SharedRecordset, Queries::AuthorByName(name));
    author->AddNew();
    author->SetField(kAuthorEra, idText(eraId));
    author->SetField(kAuthorName, name);
    author->Update();
    author->Close();
    const CatalogueId id = CatalogueConnection->lastInsertRowId();

    auto &existing = open(SharedRecordset, Queries::Biography(idText(id)));
    if (existing->Eof()) {
        existing->AddNew();
        existing->SetField(kAuthorRef, idText(id));
        existing->SetField(kText, biography);
        existing->Update();
    }
    existing->Close();
    transaction->commit();
    return id;
}

CatalogueId AddEra(const QString &name)
{
    auto &rs = open(SharedRecordset, Queries::EraByName(name));
    rs->AddNew();
    rs->SetField(kEraName, name);
    rs->Update();
    rs->Close();
    return CatalogueConnection->lastInsertRowId();
}

} // namespace CatalogueStore
