/*
 * Binds each picture's drawing function to the path it is stored under. The generator's main()
 * walks this table in order, calls draw and saves the result under its output folder; the tests
 * then compare the set of files written with the pictures in the resources. Adding a picture
 * therefore takes an entry here and a file of the same path there.
 */
#include "artwork.h"

namespace Artwork {

std::span<const Entry> all()
{
    // Must be static: the returned span only points at this array. appIcon takes a size, so
    // captureless lambdas, which convert to the plain function pointer of Entry::draw, fix it for
    // each path.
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
        {u"icons/app/16.png", [] { return appIcon(16); }},
        {u"icons/app/32.png", [] { return appIcon(32); }},
        {u"icons/app/48.png", [] { return appIcon(48); }},
        {u"icons/app/64.png", [] { return appIcon(64); }},
        {u"icons/app/128.png", [] { return appIcon(128); }},
        {u"icons/app/256.png", [] { return appIcon(256); }},
        {u"icons/app/512.png", [] { return appIcon(512); }},
    };
    return entries;
}

} // namespace Artwork
