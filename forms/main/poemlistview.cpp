#include "main/poemlistview.h"

#include "main/itemdatarole.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr int kTitleColumnWidth = 176;

} // namespace

PoemListView::PoemListView(QWidget *parent)
    : QTreeView(parent)
    , m_model(new PoemListModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->resizeSection(0, kTitleColumnWidth);
}

int PoemListView::listCount() const
{
    return m_model->rowCount();
}

int PoemListView::selectedIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void PoemListView::setSelectedIndex(int index)
{
    if (index < 1 || index > listCount())
        return;
    const QModelIndex target = m_model->index(index - 1);
    setCurrentIndex(target);
    scrollTo(target);
}

QString PoemListView::selectedKey() const
{
    const int index = selectedIndex();
    return index ? ItemKey::poem(m_model->idAt(index - 1)) : QString();
}

QString PoemListView::selectedText() const
{
    const int index = selectedIndex();
    return index ? m_model->titleAt(index - 1) : QString();
}

CatalogueId PoemListView::selectedPoemId() const
{
    const int index = selectedIndex();
    return index ? m_model->idAt(index - 1) : 0;
}

void PoemListView::addPoems(const QList<CatalogueId> &poems)
{
    addToList([&] { m_model->append(poems); });
}

void PoemListView::addItems(const QList<PoemTitle> &items)
{
    addToList([&] { m_model->append(items); });
}

void PoemListView::addToList(const std::function<void()> &append)
{
    const bool wasEmpty = listCount() == 0;
    append();
    if (wasEmpty && listCount() > 0)
        setCurrentIndex(m_model->index(0));
}

void PoemListView::Clear()
{
    m_model->clear();
}

void PoemListView::removeSelected()
{
    const int index = selectedIndex();
    if (!index)
        return;
    // The list is left without a current item: the next command that acts
    // on one waits for the user to pick it, rather than taking a neighbour.
    setCurrentIndex(QModelIndex());
    m_model->removeAt(index - 1);
}

void PoemListView::mousePressEvent(QMouseEvent *event)
{
    // A press on empty space keeps the current item, as a click there shows
    // that item again.
    if (!indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void PoemListView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit Click();
}

void PoemListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    if (currentIndex() != before && currentIndex().isValid())
        emit currentMovedByKey();
}
