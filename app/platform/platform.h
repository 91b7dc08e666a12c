#pragma once

#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

// The desktop services the forms use: message boxes, the save-file dialog,
// opening a web address, the clipboard and ending the program. The program
// runs on the Qt implementation; tests install a fake that records each call
// and answers from a script, so no test ever waits on a dialog.
class Platform
{
public:
    enum class Icon { None, Critical, Question, Exclamation, Information };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    struct Message
    {
        QString title;
        QString text;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        Answer defaultAnswer = Answer::Ok;
    };

    struct SaveFile
    {
        QString title;
        QString filter; // "文本文件 (*.txt)" style, ";;" between entries
        QString initialPath; // folder or file name offered first
        QString defaultSuffix;
        bool overwritePrompt = false;
    };

    virtual ~Platform() = default;

    virtual Answer messageBox(QWidget *owner, const Message &message) = 0;
    // Does ahead, showing nothing, what the first such box of a session would
    // otherwise do while the user waits for it. Nothing to do by default.
    virtual void prepareMessageBox(QWidget * /*owner*/, const Message & /*message*/) { }
    // The chosen path, or an empty string when the user cancels.
    virtual QString saveFileName(QWidget *owner, const SaveFile &request) = 0;
    // Hands an address or a document to the desktop. failed runs when the
    // desktop has no handler for it or its handler reports failure, which
    // may be later, once the handler has ended.
    virtual void openUrl(QWidget *owner, const QString &address, std::function<void()> failed) = 0;
    // Paints a document's pages on the printer it is given.
    using PaintPages = std::function<void(QPrinter &printer)>;
    // The desktop's print dialog for the printer; once the user accepts it,
    // paint prints the pages. False when the user cancels.
    virtual bool print(QWidget *owner, QPrinter &printer, const PaintPages &paint) = 0;
    // The desktop's print preview, from which the user may print too.
    virtual void printPreview(QWidget *owner, QPrinter &printer, const PaintPages &paint) = 0;
    virtual void setClipboardText(const QString &text) = 0;
    virtual QString clipboardText() = 0;
    // Ends the program with the given status once control returns to the event loop.
    virtual void exit(int status) = 0;
};

// The platform in use; the Qt implementation unless one was installed.
Platform &platform();
// Installs a platform and returns the previous one (tests put theirs back).
std::unique_ptr<Platform> setPlatform(std::unique_ptr<Platform> replacement);

// Shorthand for the message boxes the forms show: title, text, icon,
// buttons and the default button in, the user's answer out.
Platform::Answer MsgBox(QWidget *owner, const QString &text, Platform::Icon icon, const QString &title,
    Platform::Buttons buttons = Platform::Buttons::Ok, Platform::Answer defaultAnswer = Platform::Answer::Ok);

// Hands an address or a document to the desktop. When nothing can open it
// (no web browser set up), a "提示" box gives the address, so that the user
// can open it some other way.
void ShellOpen(QWidget *owner, const QString &address);
