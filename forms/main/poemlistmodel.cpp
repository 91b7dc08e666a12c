#include "main/poemlistmodel.h"

#include "main/itemdatarole.h"
#include "platform/boundary.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/sqlite.h"

#include <QTimer>

namespace {

// Titles are read this many rows at a time, from the row asked for on: one
// screen of the list and then some.
constexpr int kTitlesRead = 64;
constexpr qsizetype kTitlesKept = 4096;
// Timers do not run while a command waits for a lock: this one runs after.
constexpr int kRetryMs = 50;

} // namespace

int PoemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant PoemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        // Read while the list paints: a failing read stops here, not in the view.
        QString title;
        Boundary::guard([&] { title = titleAt(index.row()); });
        return title;
    }
    case Qt::DecorationRole:
        return m_icon;
    case ItemDataRole::Key:
        return ItemKey::poem(m_ids.at(index.row()));
    case ItemDataRole::Id:
        return m_ids.at(index.row());
    default:
        return {};
    }
}

QVariant PoemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Title");
    return {};
}

QString PoemListModel::titleAt(int row) const
{
    const CatalogueId id = m_ids.at(row);
    auto it = m_titles.constFind(id);
    if (it == m_titles.constEnd()) {
        readTitles(row);
        it = m_titles.constFind(id);
    }
    return it == m_titles.constEnd() ? QString() : it.value();
}

void PoemListModel::readTitles(int row) const
{
    // Without a catalogue (a list filled with titles at hand) there is
    // nothing to read.
    if (!CatalogueConnection)
        return;
    // Painted while a command waits for another program's lock on the
    // catalogue: the connection is not to be used then, and the titles come
    // with a paint once the command is done.
    if (sqlite::waitingForLock()) {
        if (!m_retryPending) {
            m_retryPending = true;
            auto *self = const_cast<PoemListModel *>(this);
            QTimer::singleShot(kRetryMs, self, [self] {
                self->m_retryPending = false;
                if (!self->m_ids.isEmpty())
                    emit self->dataChanged(self->index(0), self->index(self->rowCount() - 1));
            });
        }
        return;
    }
    if (m_titles.size() > kTitlesKept)
        m_titles.clear();
    QList<CatalogueId> wanted;
    for (qsizetype i = row; i < m_ids.size() && wanted.size() < kTitlesRead; ++i) {
        if (!m_titles.contains(m_ids.at(i)))
            wanted.append(m_ids.at(i));
    }
    const QStringList titles = CatalogueStore::poemTitles(wanted);
    for (qsizetype i = 0; i < wanted.size(); ++i)
        m_titles.insert(wanted.at(i), titles.at(i));
}

void PoemListModel::clear()
{
    if (m_ids.isEmpty())
        return;
    beginResetModel();
    m_ids.clear();
    m_ids.squeeze();
    m_titles.clear();
    endResetModel();
}

void PoemListModel::append(const QList<CatalogueId> &poems)
{
    if (poems.isEmpty())
        return;
    const int first = int(m_ids.size());
    beginInsertRows(QModelIndex(), first, first + int(poems.size()) - 1);
    if (m_ids.isEmpty())
        m_ids = poems; // shared with the caller's list, not copied
    else
        m_ids.append(poems);
    endInsertRows();
}

void PoemListModel::append(const QList<PoemTitle> &items)
{
    QList<CatalogueId> poems;
    poems.reserve(items.size());
    for (const PoemTitle &item : items) {
        poems.append(item.id);
        m_titles.insert(item.id, item.title);
    }
    append(poems);
}

void PoemListModel::removeAt(int row)
{
    if (row < 0 || row >= m_ids.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_ids.removeAt(row);
    endRemoveRows();
}
