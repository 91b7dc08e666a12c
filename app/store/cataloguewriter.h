#pragma once

#include "store/poemforms.h"
#include "store/sqlite.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Appends eras, authors, biographies and poems to a catalogue through
// statements prepared once and reused for every row, for loads of many rows
// (the corpus importer). Run it inside one transaction: each row is then a
// step of a prepared statement and nothing reaches the disk until the commit.
class CatalogueWriter
{
public:
    explicit CatalogueWriter(sqlite::Database &db);

    CatalogueWriter(const CatalogueWriter &) = delete;
    CatalogueWriter &operator=(const CatalogueWriter &) = delete;

    // Each returns the new row's generated id as text, the form every other
    // column refers to it by.
    QString addEra(const QString &name);
    QString addAuthor(const QString &name, const QString &eraId);
    QString addPoem(const QString &authorId, const QString &title, const QString &text, const QString &notes);
    void addBiography(const QString &authorId, const QString &text);
    // The collection a poem came from and its genre (PoemForms::Genre), and
    // how well known it is.
    void addSource(const QString &poemId, const QString &collection, int genre);
    void addFame(const QString &poemId, double fame);
    // A poem's form, as PoemForms::classify works it out; a load that gives
    // every poem its form ends with PoemForms::markBuilt.
    void addForm(const QString &poemId, const PoemForms::Shape &shape);
    // A poem's tones (Tones' symbols, one per code point of its text); the
    // first adds the table for them.
    void addTones(const QString &poemId, const QString &tones);

    // Settings for one large load into a fresh file: a page cache that holds
    // the indexes being built.
    static void tuneForBulkLoad(sqlite::Database &db);
    // Drops the catalogue's indexes and triggers for such a load and returns
    // their definitions, for restoreIndexes to make them again once every
    // row is in: an index built from all its rows at once costs less than
    // one kept up row by row, and a trigger made afterwards has fired for
    // no row of the load.
    static QStringList dropIndexes(sqlite::Database &db);
    static void restoreIndexes(sqlite::Database &db, const QStringList &definitions);

private:
    QString insert(sqlite::Statement &statement, std::initializer_list<QString> values);

    sqlite::Database &m_db;
    sqlite::Statement m_era;
    sqlite::Statement m_author;
    sqlite::Statement m_poem;
    sqlite::Statement m_biography;
    // Prepared at their first use: a catalogue made before these tables
    // takes the other rows all the same.
    std::optional<sqlite::Statement> m_source;
    std::optional<sqlite::Statement> m_fame;
    std::optional<sqlite::Statement> m_form;
    std::unique_ptr<sqlite::Statement> m_tones;
};
