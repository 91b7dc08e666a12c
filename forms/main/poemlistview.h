#pragma once

#include "main/poemlistmodel.h"

#include <QListView>

#include <functional>

// The poem list: one column of titles with their icon. Indexes are counted
// from 1 as the commands count them; 0 means no current item. A list view
// of items of one size keeps nothing per row but its place, where a tree
// view keeps some forty bytes a row: a list of every poem of a large
// catalogue has a million rows.
class PoemListView : public QListView
{
    Q_OBJECT

public:
    explicit PoemListView(QWidget *parent = nullptr);

    int listCount() const;
    // The current item's index from 1, or 0 for none.
    int selectedIndex() const;
    // Makes the item current and scrolls it into view.
    void setSelectedIndex(int index);
    QString selectedKey() const;
    QString selectedText() const;
    // The poem id of the current item, 0 for none.
    CatalogueId selectedPoemId() const;
    // Items added to an empty list make the first one current. The list
    // reads the titles of the poems it shows itself.
    void addPoems(const QList<CatalogueId> &poems);
    void addItems(const QList<PoemTitle> &items);
    void Clear();
    // Removes the current item and leaves the list without one.
    void removeSelected();

    PoemListModel *poems() const { return m_model; }
    QRect visualRect(const QModelIndex &index) const override;

signals:
    // A click anywhere in the list, on an item or on empty space.
    void Click();
    // The user moved the current item with the keyboard.
    void currentMovedByKey();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void addToList(const std::function<void()> &append);

    PoemListModel *m_model;
};
