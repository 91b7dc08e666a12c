// The reading window's figures: setting and painting a long poem in an
// 800 x 600 window, switching script and setting on a typical poem, and
// exporting the long poem to a PDF. Runs on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen bench-reading [--length N] [--runs N]
// --length is the long poem's number of characters (default 20,000; give the
// longest poem of the catalogue in use to measure on it).
#include "benchsupport.h"
#include "main/frmmain.h"
#include "reading/readingwindow.h"
#include "support/fakeplatform.h"
#include "support/testcatalogue.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int length = Bench::option(arguments, QStringLiteral("--length"), QStringLiteral("20000")).toInt();
    const int runs = Bench::option(arguments, QStringLiteral("--runs"), QStringLiteral("21")).toInt();
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));

    // A long poem of lines of seven characters with their marks, in
    // traditional characters, and a typical one.
    const QString couplet = QStringLiteral("國破山河在城春，草木深感時花濺。\n");
    QString longText;
    while (longText.size() < length)
        longText += couplet;
    longText.truncate(length);
    TestCatalogue cat;
    const QString era = cat.addEra(QStringLiteral("唐"));
    const QString author = cat.addAuthor(QStringLiteral("杜甫"), era);
    const CatalogueId longPoem = cat.addPoem(author, QStringLiteral("长诗"), longText).toLongLong();
    const CatalogueId typical
        = cat.addPoem(author, QStringLiteral("春望"), couplet.repeated(4), QStringLiteral("五言律诗")).toLongLong();
    cat.install();
    FakePlatformScope fake;
    auto *main = new Frmmain;
    ReadingWindow &window = ReadingWindow::open(*main);
    window.resize(800, 600);
    window.show();
    QCoreApplication::processEvents();

    QImage screen(window.Page->size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        // What the window paints: the part of the page in view.
        QPainter painter(&screen);
        window.Page->render(&painter, QPoint(), QRegion(window.Page->visibleRegion()));
    };
    Bench::print(QStringLiteral("long poem: %1 characters; window 800 x 600, %2 pt").arg(length).arg(window.pointSize()));
    Bench::time(
        QStringLiteral("long poem: layout and paint"), runs,
        [&] {
            window.showPoem(longPoem);
            paint();
            return int(window.layout().cells().size());
        },
        QStringLiteral("cells"));
    window.showPoem(typical);
    int flip = 0;
    Bench::time(
        QStringLiteral("typical poem: script switch"), runs,
        [&] {
            window.setScript(++flip % 2 ? ReadingWindow::Script::Simplified : ReadingWindow::Script::Traditional);
            paint();
            return int(window.layout().cells().size());
        },
        QStringLiteral("cells"));
    Bench::time(
        QStringLiteral("typical poem: setting switch"), runs,
        [&] {
            window.setDirection(++flip % 2 ? PoemLayout::Direction::Horizontal : PoemLayout::Direction::Vertical);
            paint();
            return int(window.layout().cells().size());
        },
        QStringLiteral("cells"));
    window.setDirection(PoemLayout::Direction::Vertical);
    window.showPoem(longPoem);
    QTemporaryDir out;
    Bench::time(
        QStringLiteral("long poem: PDF, A4"), std::max(3, runs / 4),
        [&] {
            window.writePdf(out.filePath(QStringLiteral("poem.pdf")));
            return int(QFileInfo(out.filePath(QStringLiteral("poem.pdf"))).size() / 1024);
        },
        QStringLiteral("KiB"));
    delete main;
    return 0;
}
