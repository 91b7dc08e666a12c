#pragma once

#include <QString>

#include <stdexcept>

// The one error type of the catalogue store. It carries the database's error
// number and its description; the guard at event dispatch shows both and ends
// the program.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(int number, const QString &description, const QString &source = QString());

    // A value the program reads as text was missing.
    static DatabaseError invalidUseOfNull(const QString &table, const QString &column);

    int number() const { return m_number; }
    QString description() const { return m_description; }
    QString source() const { return m_source; }

private:
    int m_number;
    QString m_description;
    QString m_source;
};
