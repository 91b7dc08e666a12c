#include "platform/accessibility.h"

#include <QAccessibleWidget>
#include <QMenu>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace Accessibility {

namespace {

// Set on a widget that says more than Qt's plain widget would.
constexpr char kRole[] = "ymxAccessibleRole";

// Kept on a menu button: the menu it has open, from its opening until it
// begins to close.
class OpenMenu : public QObject
{
public:
    using QObject::QObject;
    QPointer<QMenu> menu;
};

OpenMenu *openMenuOf(const QWidget *button)
{
    for (QObject *child : button->children()) {
        if (auto *open = dynamic_cast<OpenMenu *>(child))
            return open;
    }
    return nullptr;
}

// A button that pops up a menu: the open menu is its last child, and the
// button is the menu's controller, so a reader that stands on the button
// finds the entries below it.
class MenuButtonAccessible : public QAccessibleWidget
{
public:
    explicit MenuButtonAccessible(QWidget *button)
        : QAccessibleWidget(button, QAccessible::ButtonMenu)
    {
    }

    int childCount() const override { return QAccessibleWidget::childCount() + (openMenu() ? 1 : 0); }

    QAccessibleInterface *child(int index) const override
    {
        if (QMenu *menu = openMenu(); menu && index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(menu);
        return QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (QMenu *menu = openMenu(); menu && child && child->object() == menu)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if (QMenu *menu = openMenu(); menu && match.testFlag(QAccessible::Controlled))
            found.append({QAccessible::queryAccessibleInterface(menu), QAccessible::Controlled});
        return found;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.expandable = true;
        state.expanded = openMenu() != nullptr;
        state.collapsed = !state.expanded;
        return state;
    }

private:
    QMenu *openMenu() const
    {
        const OpenMenu *open = openMenuOf(widget());
        return open ? open->menu.data() : nullptr;
    }
};

QAccessibleInterface *factory(const QString &key, QObject *object)
{
    // Asked for the object's own class only: its base classes keep theirs.
    if (!object || !object->isWidgetType() || key != QLatin1String(object->metaObject()->className()))
        return nullptr;
    const QVariant role = object->property(kRole);
    if (!role.isValid())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (role.toInt() == QAccessible::ButtonMenu)
        return new MenuButtonAccessible(widget);
    return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
}

void setRole(QWidget *widget, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(kRole, int(role));
    // An interface made before, when something about the widget was
    // announced, is dropped so the next one is made with the role.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget); made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void setWindowRole(QWidget *window, QAccessible::Role role)
{
    setRole(window, role);
}

void setMenuButton(QWidget *button)
{
    if (!openMenuOf(button))
        new OpenMenu(button);
    setRole(button, QAccessible::ButtonMenu);
}

void menuOpening(QWidget *button, QMenu *menu)
{
    OpenMenu *open = openMenuOf(button);
    if (!open)
        return;
    // The menu announces its own opening; a reader that hears it finds it
    // here.
    open->menu = menu;
    QObject::connect(
        menu, &QMenu::aboutToHide, open, [open] { open->menu = nullptr; }, Qt::SingleShotConnection);
}

} // namespace Accessibility
