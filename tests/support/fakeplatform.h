#pragma once

#include "platform/platform.h"

#include <QList>
#include <QStringList>

#include <memory>

// A platform for tests: records every call and answers from a script, so no
// test ever blocks on a modal dialog or starts a browser.
class FakePlatform : public Platform
{
public:
    Answer messageBox(QWidget *owner, const Message &message) override;
    QString saveFileName(QWidget *owner, const SaveFile &request) override;
    // Records the address; with openFails set, reports failure at once.
    void openUrl(QWidget *owner, const QString &address, std::function<void()> failed) override;
    // Records the request; when printTo names a file, the printer prints to
    // it as a PDF and the dialog is accepted (and the preview paints it).
    bool print(QWidget *owner, QPrinter &printer, const PaintPages &paint) override;
    void printPreview(QWidget *owner, QPrinter &printer, const PaintPages &paint) override;
    void setClipboardText(const QString &text) override;
    QString clipboardText() override;
    void exit(int status) override;

    // What was asked, in order.
    QList<Message> messages;
    QList<SaveFile> saveRequests;
    QStringList openedUrls;
    QList<int> exitStatuses;
    QString clipboard;
    int printRequests = 0;
    int previewRequests = 0;
    QString printTo;

    // Answers given in order; once used up, a box answers its default button
    // and the save dialog is cancelled.
    QList<Answer> answers;
    QStringList saveAnswers;
    // The desktop has nothing to open an address with.
    bool openFails = false;
};

// Installs a FakePlatform for the lifetime of the scope.
class FakePlatformScope
{
public:
    FakePlatformScope();
    ~FakePlatformScope();
    FakePlatformScope(const FakePlatformScope &) = delete;
    FakePlatformScope &operator=(const FakePlatformScope &) = delete;

    FakePlatform &operator*() const { return *m_fake; }
    FakePlatform *operator->() const { return m_fake; }

private:
    FakePlatform *m_fake;
    std::unique_ptr<Platform> m_previous;
};
