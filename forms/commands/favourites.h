#pragma once

class Frmmain;

// Marking the shown poem as a favourite and listing the favourites. Each
// runs from its menu entry and, for the first two, its toolbar button.
namespace Favourites {

// Marks the shown poem, says so and offers "remove" from then on.
void AddFav(Frmmain &main);
// Unmarks the shown poem, says so and offers "add" from then on.
void RemoveFav(Frmmain &main);
// Fills the poem list with every favourite; with none it says so and leaves
// the list as it was.
void RefReshFav(Frmmain &main);

} // namespace Favourites
