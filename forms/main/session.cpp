#include "main/session.h"

#include "main/frmmain.h"
#include "main/itemdatarole.h"
#include "main/poemlistview.h"
#include "platform/formregistry.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/databaseerror.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>

#include <optional>

namespace {

// The title band, by which the window is dragged: this much of it must lie
// on a screen for the saved place to be used.
constexpr QSize kBandOnScreen(100, 20);

QSettings settings()
{
    return QSettings(QStringLiteral("yinmoxuan"), QStringLiteral("yinmoxuan"));
}

QString cataloguePath()
{
    return CatalogueConnection ? CatalogueConnection->path() : QString();
}

// An id kept as text; 0 for anything else.
CatalogueId idValue(const QSettings &stored, const QString &key)
{
    bool ok = false;
    const CatalogueId id = stored.value(key).toString().toLongLong(&ok);
    return ok && id > 0 ? id : 0;
}

std::optional<SearchMode> modeValue(const QSettings &stored, const QString &key)
{
    bool ok = false;
    const int mode = stored.value(key).toInt(&ok);
    if (!ok || mode < int(SearchMode::Title) || mode > int(SearchMode::Notes))
        return std::nullopt;
    return SearchMode(mode);
}

bool authorExists(const Frmmain &main, CatalogueId authorId)
{
    // The tree holds every author of the catalogue; it was filled a moment ago.
    return main.nodeByKey(ItemKey::author(authorId)) != nullptr;
}

// Every read of the catalogue happens here, before the window is touched.
Session::State readBack(const Frmmain &main, const QSettings &stored)
{
    Session::State r;
    r.nodeKey = stored.value(QStringLiteral("node")).toString();
    if (const CatalogueId author = idValue(stored, QStringLiteral("author")); author && authorExists(main, author))
        r.authorId = author;
    if (const CatalogueId poem = idValue(stored, QStringLiteral("poem")); poem && CatalogueStore::readPoem(poem))
        r.poemId = poem;
    const QString view = stored.value(QStringLiteral("view")).toString();
    if (view == QStringLiteral("poem") && r.poemId)
        r.view = PoemViewShows::Poem;
    else if (view == QStringLiteral("author") && r.authorId)
        r.view = PoemViewShows::Author;

    const QString list = stored.value(QStringLiteral("list")).toString();
    if (list == QStringLiteral("author")) {
        const CatalogueId author = idValue(stored, QStringLiteral("listAuthor"));
        if (author && authorExists(main, author)) {
            r.source = {PoemListSource::AuthorPoems, author, {}, {}};
            r.list = CatalogueStore::authorPoemIds(author);
            r.listed = true;
        }
    } else if (list == QStringLiteral("search")) {
        const std::optional<SearchMode> mode = modeValue(stored, QStringLiteral("listSearchMode"));
        const QString text = stored.value(QStringLiteral("listSearchText")).toString();
        if (mode && !QString(text).remove(QLatin1Char(' ')).isEmpty() && !CatalogueStore::searchTextTooLong(text)) {
            r.source = {PoemListSource::SearchHits, 0, *mode, text};
            // The indexed search takes milliseconds even on the whole corpus.
            CatalogueStore::searchPoems(*mode, text, r.list);
            r.listed = true;
        }
    } else if (list == QStringLiteral("favourites")) {
        r.source = {PoemListSource::Favourites, 0, {}, {}};
        r.list = CatalogueStore::favouriteIds();
        r.listed = !r.list.isEmpty();
    }
    r.selectedPoem = idValue(stored, QStringLiteral("selectedPoem"));
    r.selectedIndex = stored.value(QStringLiteral("selectedIndex")).toInt();
    return r;
}

void selectPoem(PoemListView &list, CatalogueId poemId, int index)
{
    if (!poemId)
        return;
    if (index >= 1 && index <= list.listCount() && list.poems()->idAt(index - 1) == poemId) {
        list.setSelectedIndex(index);
        return;
    }
    for (int row = 0; row < list.listCount(); ++row) {
        if (list.poems()->idAt(row) == poemId) {
            list.setSelectedIndex(row + 1);
            return;
        }
    }
}

QString listKind(PoemListSource::Kind kind)
{
    switch (kind) {
    case PoemListSource::AuthorPoems:
        return QStringLiteral("author");
    case PoemListSource::SearchHits:
        return QStringLiteral("search");
    case PoemListSource::Favourites:
        return QStringLiteral("favourites");
    case PoemListSource::None:
        break;
    }
    return QString();
}

QString viewKind(PoemViewShows view)
{
    switch (view) {
    case PoemViewShows::Poem:
        return QStringLiteral("poem");
    case PoemViewShows::Author:
        return QStringLiteral("author");
    case PoemViewShows::Nothing:
        break;
    }
    return QString();
}

} // namespace

namespace Session {

bool reachable(const QPoint &topLeft, const QSize &size)
{
    const QRect band(topLeft, QSize(size.width(), kBandOnScreen.height()));
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect onScreen = screen->availableGeometry().intersected(band);
        if (onScreen.width() >= kBandOnScreen.width() && onScreen.height() >= kBandOnScreen.height())
            return true;
    }
    return false;
}

void restore(Frmmain &main)
{
    QSettings stored = settings();
    stored.beginGroup(kGroup);
    // Ids of another catalogue would name other poems.
    if (stored.value(QStringLiteral("catalogue")).toString() != cataloguePath() || cataloguePath().isEmpty())
        return;

    // The search row and the place need no catalogue.
    const QString searchText = stored.value(QStringLiteral("searchText")).toString();
    if (!QString(searchText).remove(QLatin1Char(' ')).isEmpty())
        main.Text1->setText(searchText);
    if (const std::optional<SearchMode> mode = modeValue(stored, QStringLiteral("searchMode")))
        main.Combo1->setCurrentIndex(int(*mode));
    if (const QVariant pos = stored.value(QStringLiteral("pos")); pos.typeId() == QMetaType::QPoint) {
        if (reachable(pos.toPoint(), main.size()))
            main.placeAt(pos.toPoint());
    }

    State r;
    try {
        r = readBack(main, stored);
    } catch (const DatabaseError &) {
        // A catalogue that cannot give back what was shown starts as an
        // ordinary start does; a fault that remains shows at the reader's
        // next step, not at every start.
        return;
    }

    show(main, r);
}

void show(Frmmain &main, const State &state)
{
    if (!state.nodeKey.isEmpty())
        main.selectNodeByKey(state.nodeKey);
    if (state.authorId)
        main.setCurrentAuthorId(state.authorId);
    if (state.poemId && state.view != PoemViewShows::Nothing) {
        // Brings back the current poem, and the favourite offer with it,
        // also when the view has since gone on to an author.
        main.GetText(state.poemId);
    }
    if (state.view == PoemViewShows::Author)
        main.showAuthorView(state.authorId);
    if (state.listed) {
        main.showPoemList(state.list, state.source);
        selectPoem(*main.ListView1, state.selectedPoem, state.selectedIndex);
    }
}

void save(const Frmmain &main)
{
    QSettings stored = settings();
    stored.remove(kGroup);
    stored.beginGroup(kGroup);
    stored.setValue(QStringLiteral("catalogue"), cataloguePath());
    stored.setValue(QStringLiteral("pos"), main.pos());
    stored.setValue(QStringLiteral("node"), main.selectedNodeKey());
    stored.setValue(QStringLiteral("author"), main.CurrentAuthorId());
    stored.setValue(QStringLiteral("poem"), main.CurrentPoemId());
    stored.setValue(QStringLiteral("view"), viewKind(main.viewShows()));
    const PoemListSource &source = main.listSource();
    stored.setValue(QStringLiteral("list"), listKind(source.kind));
    if (source.kind == PoemListSource::AuthorPoems)
        stored.setValue(QStringLiteral("listAuthor"), QString::number(source.authorId));
    if (source.kind == PoemListSource::SearchHits) {
        stored.setValue(QStringLiteral("listSearchMode"), int(source.mode));
        stored.setValue(QStringLiteral("listSearchText"), source.text);
    }
    stored.setValue(QStringLiteral("selectedPoem"), QString::number(main.ListView1->selectedPoemId()));
    stored.setValue(QStringLiteral("selectedIndex"), main.ListView1->selectedIndex());
    stored.setValue(QStringLiteral("searchText"), main.Text1->text());
    stored.setValue(QStringLiteral("searchMode"), main.Combo1->currentIndex());
    stored.endGroup();
    // Remembering is a convenience: a settings file that cannot be written
    // costs the next start its place, nothing else.
    stored.sync();
}

void attach(Frmmain &main)
{
    restore(main);
    QObject::connect(&FormRegistry::instance(), &FormRegistry::unloaded, &main, [&main](const QString &form) {
        if (form == main.objectName())
            save(main);
    });
}

} // namespace Session
