#include "common/accessiblename.h"

#include <QVariant>
#include <QWidget>

namespace AccessibleName {

namespace {

// The name this helper set last, so a name the host set is told apart.
constexpr char kFollowedName[] = "ymxFollowedAccessibleName";

} // namespace

QString fromCaption(const QString &caption)
{
    QString name;
    name.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&" stands for one "&"; a lone "&" marks the access key.
        if (caption.at(i) == QLatin1Char('&') && ++i == caption.size())
            break;
        name += caption.at(i);
    }
    return name.trimmed();
}

void follow(QWidget *control, const QString &caption, const QString &what)
{
    const QString current = control->accessibleName();
    if (!current.isEmpty() && current != control->property(kFollowedName).toString())
        return;
    QString name = fromCaption(caption);
    if (name.isEmpty())
        name = control->toolTip();
    if (name.isEmpty())
        name = what;
    control->setProperty(kFollowedName, name);
    control->setAccessibleName(name);
}

} // namespace AccessibleName
