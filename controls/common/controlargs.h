#pragma once

#include <Qt>

// The argument codes the controls' mouse and key events carry, as the forms'
// handlers expect them.
namespace ControlArgs {

enum MouseButton : int { LeftButton = 1, RightButton = 2, MiddleButton = 4 };
enum ShiftState : int { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

// The buttons held, or'ed together; buttons without a code count for nothing.
int mouseButtons(Qt::MouseButtons buttons);
// One button's code, 0 for a button without one.
int mouseButton(Qt::MouseButton button);
int shiftState(Qt::KeyboardModifiers modifiers);

} // namespace ControlArgs
