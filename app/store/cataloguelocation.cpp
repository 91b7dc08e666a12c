#include "store/cataloguelocation.h"

#include "store/catalogue.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#ifndef YMX_STARTER_FROM_PROGRAM
#error "YMX_STARTER_FROM_PROGRAM names the starter catalogue's folder relative to the program's folder"
#endif

namespace {

QString fileIn(const QString &folder)
{
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QString::fromUtf16(kCatalogueFileName));
}

// Whether anything stands at path, a link that leads nowhere or round in a
// loop too: such a link is the catalogue its maker meant, and opening it
// says what is wrong with it.
bool isThere(const QString &path)
{
    struct stat entry = {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0;
}

} // namespace

CatalogueLocation::CatalogueLocation(QString programFolder, QString userFolder)
    : m_programFolder(std::move(programFolder))
    , m_userFolder(std::move(userFolder))
{
}

CatalogueLocation CatalogueLocation::ofThisProgram()
{
    return CatalogueLocation(QCoreApplication::applicationDirPath(), userDataFolder());
}

QString CatalogueLocation::userDataFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("yinmoxuan"));
}

QString CatalogueLocation::portableCatalogue() const
{
    return fileIn(m_programFolder);
}

QString CatalogueLocation::userCatalogue() const
{
    return fileIn(m_userFolder);
}

QString CatalogueLocation::starterCatalogue() const
{
    return QDir::cleanPath(QDir(m_programFolder).filePath(QStringLiteral(YMX_STARTER_FROM_PROGRAM)) + QLatin1Char('/')
        + QString::fromUtf16(kCatalogueFileName));
}

QString CatalogueLocation::catalogue() const
{
    // Without a user data folder there is only the program's own.
    if (isThere(portableCatalogue()) || m_userFolder.isEmpty())
        return portableCatalogue();
    return userCatalogue();
}

QString CatalogueLocation::prepare() const
{
    QString path = catalogue();
    if (path == userCatalogue() && !QFileInfo::exists(path))
        copyStarter();
    return path;
}

bool CatalogueLocation::copyStarter() const
{
    QFile starter(starterCatalogue());
    if (!starter.exists())
        return false;
    const auto fail = [](const QString &what, const QString &why) {
        // The catalogue then counts as missing; this says why it is.
        qWarning().noquote() << QStringLiteral("cannot make the catalogue: %1: %2").arg(what, why);
        return false;
    };
    if (!starter.open(QIODevice::ReadOnly))
        return fail(starter.fileName(), starter.errorString());

    const bool folderExisted = QFileInfo::exists(m_userFolder);
    if (!QDir().mkpath(m_userFolder))
        return fail(m_userFolder, QStringLiteral("cannot create the folder"));
    // Copied under a temporary name and renamed when complete, so that no
    // half-written catalogue is ever opened. Empty when done, else why not.
    const QString why = [&]() -> QString {
        QTemporaryFile copy(
            QDir(m_userFolder).filePath(QStringLiteral(".%1.XXXXXX").arg(QString::fromUtf16(kCatalogueFileName))));
        if (!copy.open())
            return copy.errorString();
        while (!starter.atEnd()) {
            const QByteArray chunk = starter.read(1 << 20);
            if (chunk.isEmpty())
                return starter.errorString();
            if (copy.write(chunk) != chunk.size())
                return copy.errorString();
        }
        if (!copy.flush())
            return copy.errorString();
        if (::fsync(copy.handle()) != 0)
            return qt_error_string(errno);
        copy.close();
        copy.setAutoRemove(false);
        if (copy.rename(userCatalogue()))
            return QString();
        const QString error = copy.errorString();
        copy.remove();
        // Qt's rename never overwrites: a catalogue that another start made
        // meanwhile stays as it is and is used.
        return QFileInfo::exists(userCatalogue()) ? QString() : error;
    }();
    if (why.isEmpty())
        return true;
    if (!folderExisted)
        QDir().rmdir(m_userFolder);
    return fail(userCatalogue(), why);
}
