#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace sqlite {
class Database;
}

// A small catalogue in a temporary folder, built row by row through the
// store, for the test that needs it. install() makes it the program's
// CatalogueConnection until the object goes.
class TestCatalogue
{
public:
    TestCatalogue();
    ~TestCatalogue();

    QString folder() const { return m_dir.path(); }
    QString path() const;
    sqlite::Database &db() { return *m_db; }

    // Each returns the new row's id as text. A null QVariant leaves a column
    // unset (NULL, or the column's default).
    QString addEra(const QString &name);
    QString addAuthor(const QString &name, const QString &eraId, const QVariant &biography = QVariant());
    QString addPoem(const QString &authorId, const QString &title, const QVariant &text = QString(),
        const QVariant &notes = QString(), const QVariant &fav = QVariant());
    void addBiography(const QString &authorId, const QString &text);

    // Empties one column of one row (NULL), for the rows the program refuses.
    void setNull(const QString &table, const QString &id, const QString &column);

    // Reads one column of one row, for checks.
    QVariant value(const QString &table, const QString &id, const QString &column);
    int count(const QString &table);

    void install();
    void uninstall();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<sqlite::Database> m_db;
    bool m_installed = false;
};
