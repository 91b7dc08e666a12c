#include "platform/qtplatform.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

std::unique_ptr<Platform> &current()
{
    static std::unique_ptr<Platform> instance = std::make_unique<QtPlatform>();
    return instance;
}

QMessageBox::StandardButton standardButton(Platform::Answer answer)
{
    switch (answer) {
    case Platform::Answer::Ok:
        return QMessageBox::Ok;
    case Platform::Answer::Cancel:
        return QMessageBox::Cancel;
    case Platform::Answer::Yes:
        return QMessageBox::Yes;
    case Platform::Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

} // namespace

Platform &platform()
{
    return *current();
}

std::unique_ptr<Platform> setPlatform(std::unique_ptr<Platform> replacement)
{
    auto previous = std::move(current());
    current() = std::move(replacement);
    return previous;
}

Platform::Answer MsgBox(QWidget *owner, const QString &text, Platform::Icon icon, const QString &title, Platform::Buttons buttons,
    Platform::Answer defaultAnswer)
{
    return platform().messageBox(owner, Platform::Message {title, text, icon, buttons, defaultAnswer});
}

namespace {

// The box as the message asks for it.
void setUpBox(QMessageBox &box, const Platform::Message &message)
{
    using Icon = Platform::Icon;
    using Buttons = Platform::Buttons;
    box.setWindowTitle(message.title);
    box.setText(message.text);
    switch (message.icon) {
    case Icon::None:
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    QMessageBox::StandardButtons buttons;
    switch (message.buttons) {
    case Buttons::Ok:
        buttons = QMessageBox::Ok;
        break;
    case Buttons::OkCancel:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case Buttons::YesNo:
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case Buttons::YesNoCancel:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    box.setStandardButtons(buttons);
    box.setDefaultButton(standardButton(message.defaultAnswer));
}

} // namespace

void QtPlatform::prepareMessageBox(QWidget *owner, const Message &message)
{
    // The first box of a session costs several times what a later one does,
    // for what it loads the first time (its icon, its style, the face and
    // glyphs of its Chinese text). A box built, laid out and painted off
    // screen loads it now, so the box shown later costs what any other does.
    QMessageBox box(owner);
    setUpBox(box, message);
    box.ensurePolished();
    box.adjustSize();
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    box.render(&image);
}

Platform::Answer QtPlatform::messageBox(QWidget *owner, const Message &message)
{
    QMessageBox box(owner);
    setUpBox(box, message);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        // Closing a box that has no Cancel button answers its only button.
        return message.buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
}

QString QtPlatform::saveFileName(QWidget *owner, const SaveFile &request)
{
    QFileDialog dialog(owner, request.title, request.initialPath, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool QtPlatform::print(QWidget *owner, QPrinter &printer, const PaintPages &paint)
{
    QPrintDialog dialog(&printer, owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    paint(printer);
    return true;
}

void QtPlatform::printPreview(QWidget *owner, QPrinter &printer, const PaintPages &paint)
{
    QPrintPreviewDialog dialog(&printer, owner);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter *shown) { paint(*shown); });
    dialog.exec();
}

void QtPlatform::openUrl(QWidget *, const QString &address, std::function<void()> failed)
{
    const QUrl url = QUrl::fromUserInput(address, QDir::currentPath(), QUrl::AssumeLocalFile);
    const QString handler = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (handler.isEmpty()) {
        // No desktop handler: Qt looks for a browser itself, and says at once
        // when it finds none.
        if (!QDesktopServices::openUrl(url) && failed)
            failed();
        return;
    }
    // The desktop's handler, watched so that its failure (no browser set up)
    // is known when it ends. It runs under a shell of its own, which is all
    // that ending this program early can stop: the handler and the browser
    // it starts go on.
    auto *launch = new QProcess(qApp);
    launch->setProcessChannelMode(QProcess::ForwardedChannels);
    launch->setProgram(QStringLiteral("/bin/sh"));
    launch->setArguments(
        {QStringLiteral("-c"), QStringLiteral("\"$0\" \"$1\" & wait $!"), handler, url.toString(QUrl::FullyEncoded)});
    auto report = std::make_shared<std::function<void()>>(std::move(failed));
    QObject::connect(launch, &QProcess::finished, launch, [launch, report](int code, QProcess::ExitStatus status) {
        launch->deleteLater();
        if ((status != QProcess::NormalExit || code != 0) && *report)
            (*report)();
    });
    QObject::connect(launch, &QProcess::errorOccurred, launch, [launch, report](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        launch->deleteLater();
        if (*report)
            (*report)();
    });
    launch->start();
}

void QtPlatform::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString QtPlatform::clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

void QtPlatform::exit(int status)
{
    QCoreApplication::exit(status);
}

void ShellOpen(QWidget *owner, const QString &address)
{
    const QPointer<QWidget> guard(owner);
    platform().openUrl(owner, address, [guard, address] {
        MsgBox(guard, QStringLiteral("无法打开网页：没有找到可以打开它的浏览器。\n请在浏览器中打开这个地址：\n") + address,
            Platform::Icon::Information, QStringLiteral("提示"));
    });
}
