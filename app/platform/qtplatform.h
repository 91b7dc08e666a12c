/*
 * Answers Platform's requests with Qt's own dialogs and desktop services; platform() returns an
 * instance of it until setPlatform puts another in its place.
 */
#pragma once

#include "platform/platform.h"

// The platform on a real desktop: QMessageBox, QFileDialog, QDesktopServices,
// QPrintDialog, QPrintPreviewDialog and QClipboard.
class QtPlatform : public Platform
{
public:
    Answer messageBox(QWidget *owner, const Message &message) override;
    void prepareMessageBox(QWidget *owner, const Message &message) override;
    QString saveFileName(QWidget *owner, const SaveFile &request) override;
    // A non-empty failed may run before this returns, or later from the event loop.
    void openUrl(QWidget *owner, const QString &address, std::function<void()> failed) override;
    bool print(QWidget *owner, QPrinter &printer, const PaintPages &paint) override;
    void printPreview(QWidget *owner, QPrinter &printer, const PaintPages &paint) override;
    void setClipboardText(const QString &text) override;
    QString clipboardText() override;
    void exit(int status) override;
};
