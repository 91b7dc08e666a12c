#include "main/poemlistview.h"

#include "main/itemdatarole.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr int kTitleColumnWidth = 176;

} // namespace

PoemListView::PoemListView(QWidget *parent)
    : QListView(parent)
    , m_model(new PoemListModel(this))
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Scrolling by item works out each screen's first row from a copy of
    // every row's place, made again at each layout and resize; by pixel, the
    // scroll bar's range is the rows' height. A step is still one row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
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

QRect PoemListView::visualRect(const QModelIndex &index) const
{
    // A list stretches its items to its own width; a title keeps the
    // column's, where it is painted and where a click finds it.
    QRect rect = QListView::visualRect(index);
    if (rect.isValid())
        rect.setWidth(kTitleColumnWidth);
    return rect;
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
    if (wasEmpty && listCount() > 0) {
        // Every item in a cell as high as the first and as wide as the title
        // column (a longer title is cut short, a narrower list scrolls
        // sideways): the rows are laid out without asking the model about
        // each of them.
        setGridSize({kTitleColumnWidth, sizeHintForIndex(m_model->index(0)).height()});
        // Laid out before any row is held as current: the view asks of each
        // row whether it is hidden, which costs a lookup among the rows held
        // and nothing while none is.
        executeDelayedItemsLayout();
        setCurrentIndex(m_model->index(0));
    }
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
    QListView::mousePressEvent(event);
}

void PoemListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit Click();
}

void PoemListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    if (currentIndex() != before && currentIndex().isValid())
        emit currentMovedByKey();
}
