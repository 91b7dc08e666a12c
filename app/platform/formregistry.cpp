#include "platform/formregistry.h"

#include <QWidget>

FormRegistry &FormRegistry::instance()
{
    static FormRegistry registry;
    return registry;
}

void FormRegistry::load(QWidget *form)
{
    if (!form || isLoaded(form))
        return;
    m_forms.append(form);
    connect(form, &QObject::destroyed, this, [this](QObject *gone) { remove(gone); });
}

void FormRegistry::unload(QWidget *form)
{
    if (!isLoaded(form))
        return;
    // Out of the collection first, so a form whose close handler asks for
    // every form to be unloaded does not unload itself twice.
    const QString name = form->objectName();
    disconnect(form, &QObject::destroyed, this, nullptr);
    take(form);
    emit unloaded(name);
    form->close();
    form->hide();
    form->deleteLater();
    endIfEmpty();
}

QList<QWidget *> FormRegistry::forms() const
{
    QList<QWidget *> result;
    for (const auto &form : m_forms) {
        if (form)
            result.append(form.data());
    }
    return result;
}

bool FormRegistry::isLoaded(const QWidget *form) const
{
    for (const auto &loaded : m_forms) {
        if (loaded.data() == form)
            return form != nullptr;
    }
    return false;
}

void FormRegistry::remove(QObject *form)
{
    if (take(form))
        endIfEmpty();
}

bool FormRegistry::take(QObject *form)
{
    // A form already destroyed shows as a null entry; it goes too.
    return m_forms.removeIf([form](const QPointer<QWidget> &loaded) { return loaded.isNull() || loaded.data() == form; }) > 0;
}

void FormRegistry::endIfEmpty()
{
    if (m_forms.isEmpty() && m_onEmpty)
        m_onEmpty();
}

void UnloadAllForms()
{
    FormRegistry &registry = FormRegistry::instance();
    const QList<QWidget *> forms = registry.forms();
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        try {
            registry.unload(*it);
        } catch (...) {
            // One form failing to unload must not keep the others loaded.
        }
    }
}
