#pragma once

#include "store/sqlite.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

// One query of the catalogue: a table, an optional condition on one of its
// columns, and the value for that condition, always passed as a bound
// parameter.
struct Query
{
    // SameId: the column holds an id, as text or as a number (a table
    // another program made may keep either): it matches the value's number
    // and its text alike.
    enum class Compare { None, Equals, SameId, Contains };

    QString table;
    QString column;
    Compare compare = Compare::None;
    QVariant value;
    QString fixedCondition; // a condition with no value, such as the favourites' fav='1'

    // The SQL that runs, with "?" for the value.
    QString sql() const;
    // The same rows, in the same order, reading one column only.
    QString columnSql(const QString &column) const;
    // The same rows' row ids and ids, in no set order: matching an id by
    // value finds its rows in two runs, and leaving the order to the caller
    // spares SQLite sorting them.
    QString idSql() const;
    // The text a person reads: the statement with its value shown.
    QString text() const;

    // The same query with SameId as a plain comparison, which finds the same
    // rows where the column converts the value (Catalogue::convertsIds) and
    // finds them without a second lookup or a sort.
    Query withPlainId() const;
};

// A short-lived, forward-only result set over one table, with the handful of
// row operations the forms rely on. Rows stream from SQLite as the caller
// walks them; writes go straight to the database through the current row's
// rowid, and each one is durable when it returns.
class Recordset
{
public:
    Recordset(sqlite::Database &db, const Query &query);

    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // True when the cursor stands past the last row (at once for an empty result).
    bool Eof() const { return m_eof; }
    void MoveNext();

    // Field value by column name, matched without regard to case; a null
    // QVariant for SQL NULL.
    QVariant Fields(const QString &column) const;
    // The field as text; a missing value is an error, as for every column the
    // program needs.
    QString text(const QString &column) const;
    // The field as text, or an empty string where the value is missing.
    QString textOrEmpty(const QString &column) const;
    bool isNull(const QString &column) const;
    // The current row's row id, which names it for the writes below.
    qint64 rowId() const;

    // AddNew, then setField for each column, then Update inserts one row.
    void AddNew();
    // Sets a field of the new row (after AddNew) or of the current row.
    void setField(const QString &column, const QVariant &value);
    // Writes what AddNew or setField prepared.
    void Update();
    // Removes the current row at once.
    void Delete();
    void Close();

    const Query &Source() const { return m_query; }

private:
    int columnFor(const QString &column) const;
    void requireRow() const;

    sqlite::Database *m_db;
    Query m_query;
    std::optional<sqlite::Statement> m_stmt;
    QStringList m_columns; // table columns in schema order, as the schema spells them
    bool m_eof = true;
    bool m_adding = false;
    QList<QPair<QString, QVariant>> m_pending;
};
