#pragma once

#include <QImage>
#include <QRectF>

#include <span>

class QPainter;

// Every picture the program shows, drawn from code so that each one can be
// regenerated and changed at its source.
namespace Artwork {

// The tree and list icons, in image-list order.
QImage eraBooks();
QImage author();
QImage openBook();
QImage poemSheet();
QImage heart();

// The toolbar, named after the commands they run.
QImage first();
QImage previous();
QImage next();
QImage last();
QImage newPoem();
QImage editPoem();
QImage deletePoem();
QImage copyPoem();
QImage addFavourite();
QImage removeFavourite();

QImage search();
// The program's icon at size × size pixels: the book of the title band
// standing open, sealed in red from 48 pixels up.
QImage appIcon(int size);

QImage handCursor();
QImage skin();
QImage banner();

// The red seal of the banner, 诗 over 词 cut out in white, filling square.
void seal(QPainter &p, const QRectF &square);

struct Entry
{
    const char16_t *path; // relative to the resource root, e.g. u"icons/search.png"
    QImage (*draw)();
};

// All pictures with the resource path each one is stored under.
std::span<const Entry> all();

} // namespace Artwork
