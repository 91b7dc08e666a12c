#include "artwork.h"

namespace Artwork {

std::span<const Entry> all()
{
    static constexpr Entry entries[] = {
        {u"icons/tree/1.png", eraBooks},
        {u"icons/tree/2.png", author},
        {u"icons/tree/3.png", openBook},
        {u"icons/tree/4.png", poemSheet},
        {u"icons/tree/5.png", heart},
        {u"icons/toolbar/first.png", first},
        {u"icons/toolbar/previous.png", previous},
        {u"icons/toolbar/next.png", next},
        {u"icons/toolbar/last.png", last},
        {u"icons/toolbar/new.png", newPoem},
        {u"icons/toolbar/edit.png", editPoem},
        {u"icons/toolbar/delete.png", deletePoem},
        {u"icons/toolbar/copy.png", copyPoem},
        {u"icons/toolbar/addfav.png", addFavourite},
        {u"icons/toolbar/removefav.png", removeFavourite},
        {u"icons/search.png", search},
        {u"cursors/hand.png", handCursor},
        {u"skin/skin.png", skin},
        {u"skin/banner.png", banner},
    };
    return entries;
}

} // namespace Artwork
