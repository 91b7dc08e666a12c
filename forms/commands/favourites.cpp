#include "commands/favourites.h"

#include "main/frmmain.h"
#include "main/poemchange.h"
#include "main/poemlistview.h"
#include "platform/prompt.h"
#include "store/cataloguestore.h"

namespace {

// The title the message names: the list's current item when that is the
// poem changed, else the changed poem's own title, so the message never
// names a poem that was not touched.
QString changedTitle(const Frmmain &main, CatalogueId poemId)
{
    if (main.ListView1->selectedPoemId() == poemId)
        return main.ListView1->selectedText();
    const std::optional<Poem> poem = CatalogueStore::readPoem(poemId);
    return poem ? poem->title : QString();
}

void markShownPoem(Frmmain &main, bool favourite, const QString &done)
{
    const QString shown = main.CurrentPoemId();
    if (shown.isEmpty())
        return;
    const CatalogueId poemId = CatalogueStore::idFromText(shown);
    // A poem deleted since it was shown: nothing to mark, nothing to say.
    const CatalogueStore::PoemChange marked = CatalogueStore::setFavourite(poemId, favourite);
    if (refusedAsNotUnique(&main, marked, poemId, favourite ? QStringLiteral("收藏") : QStringLiteral("移除")) || !marked)
        return;
    Prompt(&main, changedTitle(main, poemId) + done, Platform::Icon::Information);
    main.favouriteOffer()->setFavourite(favourite);
}

} // namespace

namespace Favourites {

void AddFav(Frmmain &main)
{
    markShownPoem(main, true, QStringLiteral("  已经添加到收藏夹！"));
}

void RemoveFav(Frmmain &main)
{
    markShownPoem(main, false, QStringLiteral("  已经从收藏夹移除！"));
}

void RefReshFav(Frmmain &main)
{
    const QList<CatalogueId> favourites = CatalogueStore::favouriteIds();
    if (favourites.isEmpty()) {
        Prompt(&main, QStringLiteral("当前收藏夹中没有任何诗词！"), Platform::Icon::Information);
        return;
    }
    main.showPoemList(favourites, {PoemListSource::Favourites, 0, {}, {}});
}

} // namespace Favourites
