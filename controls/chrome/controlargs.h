#pragma once

#include <Qt>
#include <QVariant>

#include <cstdint>

class PropertyBag;

// The argument codes the controls' mouse and key events carry, as the forms'
// handlers expect them: buttons 1 left, 2 right, 4 middle; shift 1 Shift,
// 2 Ctrl, 4 Alt.
namespace ControlArgs {

int mouseButtons(Qt::MouseButtons buttons);
int mouseButton(Qt::MouseButton button);
int shiftState(Qt::KeyboardModifiers modifiers);

// A stored colour, &H00BBGGRR or a system colour; stored values may come
// back signed (&H80000005 reads as a negative number), so only the bits count.
std::uint32_t readColor(const PropertyBag &bag, const QString &key, std::uint32_t defaultValue);
QVariant colorValue(std::uint32_t color);

} // namespace ControlArgs
