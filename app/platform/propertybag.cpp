/*
 * Each access by key goes through indexOf, a linear scan that ignores case, so a key has one entry
 * however its letters are written.
 */
#include "platform/propertybag.h"

QVariant PropertyBag::ReadProperty(const QString &key, const QVariant &defaultValue) const
{
    const qsizetype index = indexOf(key);
    return index < 0 ? defaultValue : m_entries.at(index).second;
}

void PropertyBag::WriteProperty(const QString &key, const QVariant &value, const QVariant &defaultValue)
{
    // An earlier value is removed too, so reading with the same default gives that default. An
    // invalid default means none was given, and the value is stored.
    if (defaultValue.isValid() && value == defaultValue) {
        remove(key);
        return;
    }
    set(key, value);
}

void PropertyBag::set(const QString &key, const QVariant &value)
{
    // Overwriting keeps the entry's place and the key's first spelling.
    const qsizetype index = indexOf(key);
    if (index < 0)
        m_entries.append({key, value});
    else
        m_entries[index].second = value;
}

bool PropertyBag::contains(const QString &key) const
{
    return indexOf(key) >= 0;
}

void PropertyBag::remove(const QString &key)
{
    const qsizetype index = indexOf(key);
    if (index >= 0)
        m_entries.removeAt(index);
}

QStringList PropertyBag::keys() const
{
    QStringList result;
    for (const auto &entry : m_entries)
        result << entry.first;
    return result;
}

qsizetype PropertyBag::indexOf(const QString &key) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
