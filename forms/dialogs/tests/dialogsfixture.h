#pragma once

#include "commandstesting/commandsfixture.h"
#include "dialogs/editdialog.h"
#include "platform/formregistry.h"

#include <QStringList>

// The main window with its commands, on the commands' small catalogue, and
// what the dialog tests read back: the dialogs loaded and the messages shown.
class DialogsFixture : public CommandsFixture
{
public:
    // Call from cleanup(): the dialogs go before the main window.
    void tearDown()
    {
        for (QWidget *form : FormRegistry::instance().forms()) {
            if (qobject_cast<EditDialog *>(form))
                FormRegistry::instance().unload(form);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CommandsFixture::tearDown();
    }

    // The loaded dialog of a kind, or nullptr.
    template<class Dialog> static Dialog *loaded()
    {
        for (QWidget *form : FormRegistry::instance().forms()) {
            if (auto *dialog = qobject_cast<Dialog *>(form))
                return dialog;
        }
        return nullptr;
    }

    // The messages shown so far as "icon:text", each checked for its title.
    QStringList said() const
    {
        QStringList out;
        for (const auto &message : (**fake).messages) {
            if (message.title != QStringLiteral("提示"))
                out << QStringLiteral("wrong title ") + message.title;
            out << iconName(message.icon) + QLatin1Char(':') + message.text;
        }
        return out;
    }

    static QString iconName(::Platform::Icon icon)
    {
        switch (icon) {
        case ::Platform::Icon::Critical:
            return QStringLiteral("critical");
        case ::Platform::Icon::Exclamation:
            return QStringLiteral("exclamation");
        case ::Platform::Icon::Information:
            return QStringLiteral("information");
        case ::Platform::Icon::Question:
            return QStringLiteral("question");
        case ::Platform::Icon::None:
            break;
        }
        return QStringLiteral("none");
    }
};
