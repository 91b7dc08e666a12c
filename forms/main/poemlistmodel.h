#pragma once

#include "store/records.h"

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QList>

// The poems the poem list shows. It keeps their ids only and reads the
// titles of the rows a view asks for, a screenful at a time, so a search
// that hits every poem of the catalogue costs its ids and one screen of
// titles.
class PoemListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // Without the two virtual calls of the base's check: the view asks for
    // the index of each row while it lays a million of them out.
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = QModelIndex()) const override
    {
        return row >= 0 && row < m_ids.size() && column == 0 && !parent.isValid() ? createIndex(row, 0) : QModelIndex();
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setIcon(const QIcon &icon) { m_icon = icon; }
    void clear();
    void append(const QList<CatalogueId> &poems);
    // Poems whose titles are at hand already.
    void append(const QList<PoemTitle> &items);
    void removeAt(int row);
    CatalogueId idAt(int row) const { return m_ids.at(row); }
    QString titleAt(int row) const;
    PoemTitle at(int row) const { return {idAt(row), titleAt(row)}; }
    // How many titles the list holds at the moment.
    qsizetype titlesHeld() const { return m_titles.size(); }

private:
    void readTitles(int row) const;

    QList<CatalogueId> m_ids;
    // The titles read so far; emptied when it grows past a few screens.
    mutable QHash<CatalogueId, QString> m_titles;
    mutable bool m_retryPending = false; // titles left unread during a lock wait
    QIcon m_icon;
};
