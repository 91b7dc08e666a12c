/*
 * Builds the SQL text for a Query and walks its rows through one prepared statement, keeping edits
 * in memory until they are written by separate statements. The SELECT for a result set puts rowid
 * ahead of the table's columns, and every later read, update and delete relies on that position.
 * Reads look the column up by name and then check that a row is current, throwing DatabaseError if
 * either fails. Changes gather in a pending list through setField, and Update turns that list into
 * one INSERT or UPDATE, depending on whether AddNew came first.
 */
#include "store/recordset.h"

#include "store/databaseerror.h"

#include <QRegularExpression>

namespace {

// Identifiers come from the query catalogue and the schema, never from input;
// quoting keeps them literal all the same.
QString quoted(const QString &identifier)
{
    QString q = identifier;
    // An embedded quote is doubled, so a"b becomes "a""b" and cannot end the identifier early.
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

constexpr int kNoCurrentRecord = 3021;
constexpr int kItemNotFound = 3265;

enum class Order { Added, Any };

QString selection(const Query &query, const QString &columns, Order order = Order::Added)
{
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + quoted(query.table);
    const QString &column = query.column;
    const QString &fixedCondition = query.fixedCondition;
    switch (query.compare) {
    case Query::Compare::None:
        // The condition goes in as raw SQL, and only in this case; the other kinds of comparison
        // do not read it.
        if (!fixedCondition.isEmpty())
            sql += QStringLiteral(" WHERE ") + fixedCondition;
        break;
    case Query::Compare::Equals:
        sql += QStringLiteral(" WHERE ") + quoted(column) + QStringLiteral(" = ?");
        break;
    case Query::Compare::SameId:
        // One parameter, the id as a number where it is one; both forms
        // still search the column's index.
        sql += QStringLiteral(" WHERE ") + quoted(column) + QStringLiteral(" IN (?1, CAST(?1 AS TEXT))");
        break;
    case Query::Compare::Contains:
        // No wildcards are added here, so the bound value must carry its own % signs to match
        // inside a text.
        sql += QStringLiteral(" WHERE ") + quoted(column) + QStringLiteral(" LIKE ?");
        break;
    }
    // Rows come in the order they were added.
    return order == Order::Added ? sql + QStringLiteral(" ORDER BY rowid") : sql;
}

} // namespace

QString Query::sql() const
{
    return selection(*this, QStringLiteral("rowid, *"));
}

QString Query::columnSql(const QString &column) const
{
    return selection(*this, quoted(column));
}

QString Query::idSql() const
{
    return selection(*this, QStringLiteral("rowid, \"id\""), Order::Any);
}

QString Query::text() const
{
    QString shown = sql();
    // The pattern takes ?1 whole as well as a bare ?, so a SameId query for 12 reads IN ('12',
    // CAST('12' AS TEXT)).
    if (compare != Compare::None)
        shown.replace(QRegularExpression(QStringLiteral("\\?1?")), QLatin1Char('\'') + value.toString() + QLatin1Char('\''));
    return shown;
}

Query Query::withPlainId() const
{
    Query plain = *this;
    if (plain.compare == Compare::SameId)
        plain.compare = Compare::Equals;
    return plain;
}

Recordset::Recordset(sqlite::Database &db, const Query &query)
    : m_db(&db)
    , m_query(query)
{
    m_stmt.emplace(db, query.sql());
    // Without a comparison the SQL has no placeholder, so there is nothing to bind.
    if (query.compare != Query::Compare::None)
        m_stmt->bind(1, query.value);
    // Starts at 1 to leave out the leading rowid, so m_columns[i] is the statement's column i + 1.
    for (int i = 1; i < m_stmt->columnCount(); ++i)
        m_columns << m_stmt->columnName(i);
    // Stepping here makes the first row current at once; callers test Eof before reading and call
    // MoveNext only after using a row.
    m_eof = !m_stmt->step();
}

void Recordset::MoveNext()
{
    requireRow();
    m_eof = !m_stmt->step();
}

int Recordset::columnFor(const QString &column) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw DatabaseError(kItemNotFound,
        QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal: ") + column);
}

void Recordset::requireRow() const
{
    // The statement is gone after Close, so that state gives the same error as running past the
    // last row.
    if (!m_stmt || m_eof)
        throw DatabaseError(
            kNoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
}

QVariant Recordset::Fields(const QString &column) const
{
    const int index = columnFor(column);
    requireRow();
    return m_stmt->value(index + 1);
}

QString Recordset::text(const QString &column) const
{
    const int index = columnFor(column);
    requireRow();
    if (m_stmt->isNull(index + 1))
        throw DatabaseError::invalidUseOfNull(m_query.table, column);
    return m_stmt->text(index + 1);
}

QString Recordset::textOrEmpty(const QString &column) const
{
    const int index = columnFor(column);
    requireRow();
    return m_stmt->isNull(index + 1) ? QString() : m_stmt->text(index + 1);
}

bool Recordset::isNull(const QString &column) const
{
    const int index = columnFor(column);
    requireRow();
    return m_stmt->isNull(index + 1);
}

qint64 Recordset::rowId() const
{
    requireRow();
    return m_stmt->integer(0);
}

void Recordset::AddNew()
{
    m_adding = true;
    m_pending.clear();
}

void Recordset::setField(const QString &column, const QVariant &value)
{
    // Taking the schema's spelling makes names that differ only in case share one pending entry,
    // where the later value wins.
    const QString name = m_columns.at(columnFor(column));
    if (!m_adding)
        requireRow();
    for (auto &pending : m_pending) {
        if (pending.first == name) {
            pending.second = value;
            return;
        }
    }
    m_pending.append({name, value});
}

void Recordset::Update()
{
    // After AddNew an empty list still inserts a row, made of the column defaults.
    if (m_pending.isEmpty() && !m_adding)
        return;

    QStringList names;
    QVariantList values;
    for (const auto &pending : std::as_const(m_pending)) {
        names << quoted(pending.first);
        values << pending.second;
    }

    QString sql;
    if (m_adding) {
        if (names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO ") + quoted(m_query.table) + QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList marks;
            for (qsizetype i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO ") + quoted(m_query.table) + QStringLiteral(" (") + names.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    } else {
        // The values go to the row that is current now, not when setField was called, so Update
        // must come before MoveNext.
        requireRow();
        QStringList sets;
        for (const QString &name : std::as_const(names))
            sets << name + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE ") + quoted(m_query.table) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
            + QStringLiteral(" WHERE rowid = ?");
        // The row id is bound last because its placeholder follows those of the SET list: two
        // changed fields make it the third value.
        values << m_stmt->integer(0);
    }

    sqlite::Statement write(*m_db, sql);
    write.bindAll(values);
    write.step();
    // Reached only if the write did not throw; after a failure the pending values and the adding
    // state remain.
    m_adding = false;
    m_pending.clear();
}

void Recordset::Delete()
{
    // The cursor does not move, so MoveNext is still needed to reach the next row.
    requireRow();
    sqlite::Statement write(*m_db, QStringLiteral("DELETE FROM ") + quoted(m_query.table) + QStringLiteral(" WHERE rowid = ?"));
    write.bind(1, m_stmt->integer(0));
    write.step();
}

void Recordset::Close()
{
    // Ends the read; the column names and the query stay, so AddNew, setField and Update can still
    // insert afterwards.
    m_stmt.reset();
    m_eof = true;
    m_adding = false;
    m_pending.clear();
}
