#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QList>

// One row of the poem list: a poem's id and title.
struct PoemItem
{
    QString id;
    QString title;

    // The item's key, "Txt" followed by the poem's id.
    QString key() const { return QStringLiteral("Txt") + id; }
};

// The titles the poem list shows. A model rather than one widget item per
// title, so a search that hits tens of thousands of poems fills the list at once.
class PoemListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { KeyRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setIcon(const QIcon &icon) { m_icon = icon; }
    void clear();
    void append(const QList<PoemItem> &items);
    void removeAt(int row);
    const PoemItem &at(int row) const { return m_items.at(row); }

private:
    QList<PoemItem> m_items;
    QIcon m_icon;
};
