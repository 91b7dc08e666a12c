#pragma once

#include "store/poemfilter.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

// The advanced search's results. It keeps the ids the search found and
// reads the rows a view asks for, a batch at a time, so a filter that
// meets every poem of the catalogue costs its ids and a screen of rows.
class FoundPoemsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Title, Author, Era, FirstLine, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setPoems(const QList<CatalogueId> &poems);
    CatalogueId idAt(int row) const { return m_ids.at(row); }
    // How many rows have been read so far and are kept.
    qsizetype rowsHeld() const { return m_rows.size(); }

    static constexpr int kBatch = 100;

private:
    const FoundPoem *rowAt(int row) const;
    void readRows(int row) const;

    QList<CatalogueId> m_ids;
    // The rows read so far, by id; emptied when it grows past a few screens.
    // A poem gone since the search keeps an empty row.
    mutable QHash<CatalogueId, FoundPoem> m_rows;
    mutable bool m_retryPending = false; // rows left unread during a lock wait
};
