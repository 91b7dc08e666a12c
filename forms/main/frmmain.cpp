#include "frmmain.h"

#include "catalogue.h"
#include "formregistry.h"

#include <QHash>
#include <QTreeWidget>
#include <QVBoxLayout>

Frmmain::Frmmain(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmmain"));
    setWindowTitle(QStringLiteral("吟墨轩 v3.0"));
    setFixedSize(633, 450);
    FormRegistry::instance().load(this);

    TreeV = new QTreeWidget(this);
    TreeV->setObjectName(QStringLiteral("TreeV"));
    TreeV->setHeaderHidden(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TreeV);

    LoadTypeList();
}

void Frmmain::LoadTypeList()
{
    TreeV->clear();
    QHash<QString, QTreeWidgetItem *> eras;
    SharedRecordset = OpenRecordset(*CatalogueConnection, Queries::AllEras());
    for (; !SharedRecordset->Eof(); SharedRecordset->MoveNext()) {
        auto *node = new QTreeWidgetItem(TreeV, {SharedRecordset->Text(QStringLiteral("niandai"))});
        eras.insert(QStringLiteral("Type") + SharedRecordset->Text(QStringLiteral("id")), node);
    }
    SharedRecordset->Close();

    SharedRecordset = OpenRecordset(*CatalogueConnection, Queries::AllAuthors());
    for (; !SharedRecordset->Eof(); SharedRecordset->MoveNext()) {
        QTreeWidgetItem *era = eras.value(QStringLiteral("Type") + SharedRecordset->Text(QStringLiteral("niandaiid")));
        if (era)
            new QTreeWidgetItem(era, {SharedRecordset->Text(QStringLiteral("zz"))});
    }
    SharedRecordset->Close();
}
