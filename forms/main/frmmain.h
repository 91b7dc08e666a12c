#pragma once

#include <QWidget>

class QTreeWidget;

// The main window: the era/author tree, the poem list, the poem view, the
// search row, the toolbar and the skinned frame.
class Frmmain : public QWidget
{
    Q_OBJECT

public:
    explicit Frmmain(QWidget *parent = nullptr);

    // Refills the tree with every era and, under it, its authors.
    void LoadTypeList();

    QTreeWidget *TreeV = nullptr;
};
