#pragma once

#include <QIcon>
#include <QPoint>
#include <QtGlobal>

// The pictures live in the static library ymx_assets; its resources must be
// registered once before the first ":/..." path is loaded:
//   :/icons/tree/1.png .. 5.png   image list: two books, person, open book, sheet, heart
//   :/icons/toolbar/<command>.png first, previous, next, last, new, edit, delete, copy,
//                                 addfav, removefav
//   :/icons/search.png            the search button's magnifier
//   :/cursors/hand.png            the hand pointer, hot spot kHandHotSpot
//   :/skin/skin.png               the main window's skin, 295 × 209
//   :/skin/banner.png             the about box's banner, 300 × 100
//   :/icons/app/<n>.png           the program's icon, n × n for n = 16, 32, 48,
//                                 64, 128, 256 and 512
inline void initAssets()
{
    Q_INIT_RESOURCE(assets);
}

// The fingertip of :/cursors/hand.png.
inline constexpr QPoint kHandHotSpot(10, 1);

// The program's window icon, in the sizes a desktop asks for.
inline QIcon programIcon()
{
    initAssets();
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/app/%1.png").arg(size));
    return icon;
}
