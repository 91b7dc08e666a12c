#pragma once

#include "main/frmmain.h"
#include "store/records.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

// Where the reader was when the program last ended, kept in the user's
// settings ("Session" group) and put back at the next start: the tree's
// current node, the last author clicked, the poem shown, what the list held
// and its current item, the search row and the window's place. What the
// catalogue no longer holds is left out, and a catalogue other than the one
// saved from restores nothing, so such a start is an ordinary one.
namespace Session {

// A state of the main window as the reader's clicks leave it: the tree's
// current node, the last author clicked, the view, the list and its item.
struct State
{
    QString nodeKey;
    CatalogueId authorId = 0; // CurrentAuthorId; 0 leaves it as it is
    CatalogueId poemId = 0; // CurrentPoemId
    PoemViewShows view = PoemViewShows::Nothing;
    bool listed = false;
    QList<CatalogueId> list;
    PoemListSource source;
    CatalogueId selectedPoem = 0;
    int selectedIndex = 0; // from 1; where selectedPoem was, tried first
};
// Puts the main window into that state, as the clicks that lead there would.
void show(Frmmain &main, const State &state);

// Puts back what was saved; call before the window is first shown.
void restore(Frmmain &main);
// Writes the window's present state.
void save(const Frmmain &main);
// Restores now and saves when the window is unloaded.
void attach(Frmmain &main);

// Whether a window of this size placed at topLeft would have its title band
// on one of the screens there are now, so that it can be seen and dragged.
bool reachable(const QPoint &topLeft, const QSize &size);

inline const QString kGroup = QStringLiteral("Session");

} // namespace Session
