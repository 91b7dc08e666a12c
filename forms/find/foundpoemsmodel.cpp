/*
 * Serves a table of found poems from a list of ids, reading the rows themselves only when a cell
 * is asked for. data() goes through rowAt(), which looks in the cache m_rows and on a miss has
 * readRows() fetch a batch from the store. These are const calls made during painting, so the
 * cache is mutable. setPoems() replaces the ids and drops the cache.
 */
#include "find/foundpoemsmodel.h"

#include "platform/boundary.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/sqlite.h"

#include <QTimer>

namespace {

// Checked before a batch is added: at 4000 rows another 100 still go in, and the read after that
// empties the cache first.
constexpr qsizetype kRowsKept = 4000;
// Timers do not run while a command waits for a lock: this one runs after.
constexpr int kRetryMs = 50;

} // namespace

int FoundPoemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int FoundPoemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FoundPoemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // Read while the view paints: a failing read stops here, not in the view.
    const FoundPoem *found = nullptr;
    // If the read fails, found stays null and the cell shows empty.
    Boundary::guard([&] { found = rowAt(index.row()); });
    if (!found)
        return QString();
    switch (index.column()) {
    case Title:
        return found->title;
    case Author:
        return found->author;
    case Era:
        return found->era;
    case FirstLine:
        return found->firstLine;
    default:
        return {};
    }
}

QVariant FoundPoemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Title:
        return QStringLiteral("标题");
    case Author:
        return QStringLiteral("作者");
    case Era:
        return QStringLiteral("年代");
    case FirstLine:
        return QStringLiteral("首句");
    default:
        return {};
    }
}

void FoundPoemsModel::setPoems(const QList<CatalogueId> &poems)
{
    beginResetModel();
    m_ids = poems;
    // Dropped even for ids found again, so a new search shows the rows as the catalogue has them
    // now.
    m_rows.clear();
    endResetModel();
}

// The pointer leads into m_rows and holds only until the next read changes the hash; data() copies
// its string at once. Null means the row could not be read now.
const FoundPoem *FoundPoemsModel::rowAt(int row) const
{
    const CatalogueId id = m_ids.at(row);
    auto it = m_rows.constFind(id);
    if (it == m_rows.constEnd()) {
        readRows(row);
        it = m_rows.constFind(id);
    }
    return it == m_rows.constEnd() ? nullptr : &it.value();
}

void FoundPoemsModel::readRows(int row) const
{
    if (!CatalogueConnection)
        return;
    // Painted while a command waits for another program's lock on the
    // catalogue: the connection is not to be used then; the rows come with
    // a paint once the command is done.
    if (sqlite::waitingForLock()) {
        // Many cells ask during one paint; the flag lets a single timer serve them all.
        if (!m_retryPending) {
            m_retryPending = true;
            auto *self = const_cast<FoundPoemsModel *>(this);
            // With the model as context, the timer's call is dropped if the model is destroyed
            // first.
            QTimer::singleShot(kRetryMs, self, [self] {
                self->m_retryPending = false;
                if (!self->m_ids.isEmpty())
                    emit self->dataChanged(self->index(0, 0), self->index(self->rowCount() - 1, ColumnCount - 1));
            });
        }
        return;
    }
    if (m_rows.size() > kRowsKept)
        m_rows.clear();
    QList<CatalogueId> wanted;
    // Collects from the asked row downwards, skipping rows already held: with 350 ids and nothing
    // read, row 0 brings rows 0 to 99.
    for (qsizetype i = row; i < m_ids.size() && wanted.size() < kBatch; ++i) {
        if (!m_rows.contains(m_ids.at(i)))
            wanted.append(m_ids.at(i));
    }
    // Blank rows go in first and the ones read replace them, so an id the store does not return is
    // not asked for again at each paint.
    for (const CatalogueId id : std::as_const(wanted))
        m_rows.insert(id, FoundPoem {id, {}, {}, {}, {}});
    for (const FoundPoem &found : CatalogueStore::foundPoems(wanted))
        m_rows.insert(found.id, found);
}
