/*
 * Turns loosely typed stored values into exact C++ types. Numbers go through toInteger, which
 * reads them as 64 bits wide, so that range checks happen before the value is narrowed. The read
 * functions fetch a key from the bag and hand the value to the matching conversion; whatever that
 * cannot read ends as the caller's default.
 */
#include "common/storedvalue.h"

#include "platform/propertybag.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace StoredValue {

std::optional<qint64> toInteger(const QVariant &value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<int> toInt(const QVariant &value)
{
    const auto number = toInteger(value);
    // Compared at 64 bits, so 2147483648 is refused instead of wrapping to a negative int in the
    // cast.
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*number);
}

std::optional<std::uint32_t> toColor(const QVariant &value)
{
    const auto number = toInteger(value);
    // Accepts -2147483648 to 4294967295, the signed and unsigned ranges joined. The cast then
    // works modulo 2^32: -2147483643 becomes 0x80000005.
    if (!number || *number < std::numeric_limits<std::int32_t>::min() || *number > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return std::uint32_t(*number);
}

std::optional<bool> toBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(u"true"_s, Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(u"false"_s, Qt::CaseInsensitive) == 0)
            return false;
    }
    // Text that is neither word gets here too, so "0" reads as false.
    if (const auto number = toInteger(value))
        return *number != 0;
    return std::nullopt;
}

std::optional<QString> toText(const QVariant &value)
{
    if (!value.isValid() || !value.canConvert<QString>())
        return std::nullopt;
    return value.toString();
}

std::optional<QFont> toFont(const QVariant &value)
{
    // An exact type check, because QVariant would otherwise convert text to a font.
    if (value.typeId() != QMetaType::QFont)
        return std::nullopt;
    return value.value<QFont>();
}

QVariant fromColor(std::uint32_t color)
{
    return QVariant::fromValue(quint32(color));
}

int readInt(const PropertyBag &bag, const QString &key, int defaultValue)
{
    return toInt(bag.ReadProperty(key)).value_or(defaultValue);
}

bool readBool(const PropertyBag &bag, const QString &key, bool defaultValue)
{
    return toBool(bag.ReadProperty(key)).value_or(defaultValue);
}

std::uint32_t readColor(const PropertyBag &bag, const QString &key, std::uint32_t defaultValue)
{
    return toColor(bag.ReadProperty(key)).value_or(defaultValue);
}

} // namespace StoredValue
