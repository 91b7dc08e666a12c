#pragma once

#include <QAccessible>

class QMenu;
class QWidget;

// What a screen reader is told about the program's own kinds of window and
// button, which Qt would otherwise announce as anonymous panels: a form
// built on a plain widget says what kind of window it is, and a button that
// pops up a menu says so and holds the menu it opened among its children
// while the menu is open.
namespace Accessibility {

// A top-level form: QAccessible::Window for a main window (a frame to the
// desktop's reader), QAccessible::Dialog for a dialog. Its name stays its
// caption.
void setWindowRole(QWidget *window, QAccessible::Role role);

// A button whose click pops up a menu.
void setMenuButton(QWidget *button);
// Call right before the button pops the menu up: the menu becomes the
// button's child, and the button is expanded, until the menu closes.
void menuOpening(QWidget *button, QMenu *menu);

} // namespace Accessibility
