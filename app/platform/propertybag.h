#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// The stored properties of one control, as its host form keeps them: one
// entry per key, keys matched without regard to case, kept in the order they
// were written.
class PropertyBag
{
public:
    // The stored value, or the default when the key is missing.
    QVariant ReadProperty(const QString &key, const QVariant &defaultValue = QVariant()) const;
    // Stores the value unless it equals the default, which is then left out.
    void WriteProperty(const QString &key, const QVariant &value, const QVariant &defaultValue = QVariant());

    // Stores a value as it stands (design data, tests).
    void set(const QString &key, const QVariant &value);
    bool contains(const QString &key) const;
    void remove(const QString &key);
    QStringList keys() const;
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    qsizetype indexOf(const QString &key) const;

    QList<QPair<QString, QVariant>> m_entries;
};
