#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The loaded forms of the program, oldest first. A form enters when it is
// created and leaves when it is unloaded or destroyed; the program ends when
// the last one leaves.
class FormRegistry : public QObject
{
    Q_OBJECT

public:
    static FormRegistry &instance();

    void load(QWidget *form);
    // Closes the form, takes it out of the collection and deletes it once
    // control returns to the event loop, so a form may unload itself from
    // one of its own handlers.
    void unload(QWidget *form);

    QList<QWidget *> forms() const;
    bool isLoaded(const QWidget *form) const;
    int count() const { return int(m_forms.size()); }

    // Called when the last form has left; the program's entry ends the
    // event loop there.
    void setOnEmpty(std::function<void()> onEmpty) { m_onEmpty = std::move(onEmpty); }

signals:
    void unloaded(const QString &formName);

private:
    void remove(QObject *form);
    // Takes the form out of the collection; false when it was not in it.
    bool take(QObject *form);
    void endIfEmpty();

    QList<QPointer<QWidget>> m_forms;
    std::function<void()> m_onEmpty;
};

// Unloads every loaded form, the newest first and the main window last,
// ignoring any error on the way.
void UnloadAllForms();
