#pragma once

#include "store/records.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QList>

// The titles the poem list shows. A model rather than one widget item per
// title, so a search that hits tens of thousands of poems fills the list at once.
class PoemListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setIcon(const QIcon &icon) { m_icon = icon; }
    void clear();
    void append(const QList<PoemTitle> &items);
    void removeAt(int row);
    const PoemTitle &at(int row) const { return m_items.at(row); }

private:
    QList<PoemTitle> m_items;
    QIcon m_icon;
};
