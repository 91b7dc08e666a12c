#pragma once

#include <QFont>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

class PropertyBag;

// Reading the values of a control's stored properties. Each conversion gives
// nullopt for a value it cannot read as its type, a missing key (an invalid
// value) included; the read functions give the default then.
namespace StoredValue {

std::optional<qint64> toInteger(const QVariant &value);
// An integer within int's range.
std::optional<int> toInt(const QVariant &value);
// Colours come back unsigned or, as a signed 32-bit store keeps them,
// negative (&H80000005 as -2147483643); either way the 32 bits are the colour.
std::optional<std::uint32_t> toColor(const QVariant &value);
// A boolean, the text "true" or "false" in any case, or a number, non-zero
// being true.
std::optional<bool> toBool(const QVariant &value);
std::optional<QString> toText(const QVariant &value);
std::optional<QFont> toFont(const QVariant &value);

// A colour as it is stored: unsigned.
QVariant fromColor(std::uint32_t color);

int readInt(const PropertyBag &bag, const QString &key, int defaultValue);
bool readBool(const PropertyBag &bag, const QString &key, bool defaultValue);
std::uint32_t readColor(const PropertyBag &bag, const QString &key, std::uint32_t defaultValue);

} // namespace StoredValue
