// ymx-assetgen <folder>: draws every picture and writes it as PNG under
// <folder>, at the path it has in the resources.
#include "artwork.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Drawing needs no screen, and without one the banner's text comes out
    // the same whatever display the tool is started from.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: ymx-assetgen <output folder>\n");
        return 2;
    }
    const QDir root(args.at(1));
    for (const Artwork::Entry &entry : Artwork::all()) {
        const QString file = root.filePath(QString::fromUtf16(entry.path));
        if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !entry.draw().save(file, "PNG")) {
            std::fprintf(stderr, "ymx-assetgen: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
