/*
 * Stands in for the desktop by recording each request and answering from lists the test fills
 * beforehand. Printing and preview both paint to a PDF when printTo is set, and otherwise only
 * count the request. FakePlatformScope swaps the fake in and puts the previous platform back when
 * it ends.
 */
#include "support/fakeplatform.h"

#include <QPrinter>

Platform::Answer FakePlatform::messageBox(QWidget *, const Message &message)
{
    messages.append(message);
    return answers.isEmpty() ? message.defaultAnswer : answers.takeFirst();
}

QString FakePlatform::saveFileName(QWidget *, const SaveFile &request)
{
    saveRequests.append(request);
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

bool FakePlatform::print(QWidget *, QPrinter &printer, const PaintPages &paint)
{
    ++printRequests;
    if (printTo.isEmpty())
        return false;
    // Format and file name are set before paint runs, since painting starts the print job on this
    // printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printTo);
    paint(printer);
    return true;
}

void FakePlatform::printPreview(QWidget *, QPrinter &printer, const PaintPages &paint)
{
    ++previewRequests;
    if (printTo.isEmpty())
        return;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printTo);
    paint(printer);
}

void FakePlatform::openUrl(QWidget *, const QString &address, std::function<void()> failed)
{
    openedUrls.append(address);
    // The callback runs before openUrl returns; an empty one is skipped.
    if (openFails && failed)
        failed();
}

void FakePlatform::setClipboardText(const QString &text)
{
    clipboard = text;
}

QString FakePlatform::clipboardText()
{
    return clipboard;
}

void FakePlatform::exit(int status)
{
    exitStatuses.append(status);
}

FakePlatformScope::FakePlatformScope()
{
    auto fake = std::make_unique<FakePlatform>();
    // The raw pointer is taken before ownership moves into setPlatform, so the test can still
    // reach the fake.
    m_fake = fake.get();
    m_previous = setPlatform(std::move(fake));
}

FakePlatformScope::~FakePlatformScope()
{
    setPlatform(std::move(m_previous));
}
