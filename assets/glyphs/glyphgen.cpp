// Writes the title-bar button's glyph pictures into a folder:
//   ymx-glyphgen assets/glyphs
#include "glyphs/glyphs.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    // The arguments begin with the program's own name, so one folder makes two.
    if (args.size() != 2) {
        err << "usage: ymx-glyphgen <folder>\n";
        return 2;
    }
    const QDir folder(args.at(1));
    for (int number = 1; number <= Glyphs::kCount; ++number) {
        const QString path = folder.filePath(Glyphs::fileName(number));
        // save() does not create a missing folder. The first failure ends the run with status 1,
        // and pictures already written stay.
        if (!Glyphs::draw(number).save(path, "PNG")) {
            err << "cannot write " << path << '\n';
            return 1;
        }
    }
    return 0;
}
