/*
 * Turns Qt's button and modifier flags into small integer bit masks, and moves colours in and out
 * of a property bag as unsigned 32-bit variants.
 */
#include "chrome/controlargs.h"

#include "platform/propertybag.h"

namespace ControlArgs {

int mouseButtons(Qt::MouseButtons buttons)
{
    return (buttons.testFlag(Qt::LeftButton) ? 1 : 0) | (buttons.testFlag(Qt::RightButton) ? 2 : 0)
        | (buttons.testFlag(Qt::MiddleButton) ? 4 : 0);
}

int mouseButton(Qt::MouseButton button)
{
    return mouseButtons(Qt::MouseButtons(button));
}

int shiftState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) | (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0)
        | (modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

std::uint32_t readColor(const PropertyBag &bag, const QString &key, std::uint32_t defaultValue)
{
    bool ok = false;
    const qlonglong value = bag.ReadProperty(key, colorValue(defaultValue)).toLongLong(&ok);
    // The cast keeps the low 32 bits, so a stored -2147483643 comes out as 0x80000005; a value
    // that does not convert to a number gives defaultValue.
    return ok ? std::uint32_t(value) : defaultValue;
}

QVariant colorValue(std::uint32_t color)
{
    return QVariant::fromValue(quint32(color));
}

} // namespace ControlArgs
