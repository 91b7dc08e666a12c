/*
 * Builds the store's exception, keeping the description both as the standard what() text and as
 * the QString shown to the user.
 */
#include "store/databaseerror.h"

DatabaseError::DatabaseError(int number, const QString &description, const QString &source)
    : std::runtime_error(description.toStdString())
    , m_number(number)
    , m_description(description)
    , m_source(source)
{
}

DatabaseError DatabaseError::invalidUseOfNull(const QString &table, const QString &column)
{
    // A missing Title in shici reads "Invalid use of Null: shici.Title".
    return DatabaseError(94, QStringLiteral("Invalid use of Null: ") + table + QLatin1Char('.') + column);
}
