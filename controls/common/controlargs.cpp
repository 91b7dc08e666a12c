/*
 * Turns Qt's mouse button and modifier flags into the or'ed bit codes the controls' signals carry.
 */
#include "common/controlargs.h"

namespace ControlArgs {

int mouseButtons(Qt::MouseButtons buttons)
{
    return (buttons.testFlag(Qt::LeftButton) ? LeftButton : 0) | (buttons.testFlag(Qt::RightButton) ? RightButton : 0)
        | (buttons.testFlag(Qt::MiddleButton) ? MiddleButton : 0);
}

int mouseButton(Qt::MouseButton button)
{
    return mouseButtons(Qt::MouseButtons(button));
}

// Shift and Alt held together give 1 | 4 = 5; other modifiers add nothing.
int shiftState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers.testFlag(Qt::ShiftModifier) ? ShiftMask : 0) | (modifiers.testFlag(Qt::ControlModifier) ? CtrlMask : 0)
        | (modifiers.testFlag(Qt::AltModifier) ? AltMask : 0);
}

} // namespace ControlArgs
