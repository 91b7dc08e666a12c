// bench-browser [CORPUS] [--catalogue PATH] [--runs N]: times what the main
// window does on a whole-corpus catalogue: building the tree, listing the
// most prolific author, a text search with tens of thousands of hits, and
// stepping to the last of them. Run it with QT_QPA_PLATFORM=offscreen.

#include "app/application.h"
#include "app/moddata.h"
#include "benchsupport.h"
#include "benchwindow.h"
#include "main/frmmain.h"
#include "main/poemlistview.h"
#include "platform/formregistry.h"
#include "store/catalogue.h"
#include "support/fakeplatform.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

QTreeWidgetItem *authorNode(QTreeWidget *tree, const QString &name)
{
    const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    for (QTreeWidgetItem *node : found) {
        if (node->parent())
            return node;
    }
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    const Bench::CatalogueRun options = Bench::catalogueRun(QCoreApplication::arguments());
    const int runs = options.runs;

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QString path = folder.filePath(QStringLiteral("Update.DLL"));
    if (!Bench::prepareCatalogue(options.catalogue, options.arguments, path))
        return 1;

    // The "搜索完成！" box is answered by the fake, so nothing waits on a person.
    FakePlatformScope fake;
    QElapsedTimer start;
    start.start();
    Frmmain *form = Bench::startMainWindow(folder.path());
    if (!form)
        return 1;
    QCoreApplication::processEvents();
    Bench::print(QStringLiteral("start-up with the tree: %1 ms").arg(double(start.nsecsElapsed()) / 1e6, 0, 'f', 1));

    // Let the views lay out and paint what changed, as a person would see it.
    const auto settle = [] { QCoreApplication::processEvents(); };
    Bench::time(
        QStringLiteral("LoadTypeList"), runs,
        [&] {
            form->LoadTypeList();
            int authors = 0;
            for (int i = 0; i < form->TreeV->topLevelItemCount(); ++i)
                authors += form->TreeV->topLevelItem(i)->childCount();
            return authors;
        },
        QStringLiteral("items"), settle);
    QTreeWidgetItem *author = authorNode(form->TreeV, QStringLiteral("陆游"));
    if (author) {
        Bench::time(
            QStringLiteral("author click (陆游)"), runs,
            [&] {
                form->TreeV_NodeClick(author);
                return form->ListView1->listCount();
            },
            QStringLiteral("items"), settle);
    }
    form->Combo1->setCurrentIndex(1);
    form->Text1->setText(QStringLiteral("月"));
    Bench::time(
        QStringLiteral("text search \"月\""), runs,
        [&] {
            form->SearchPoems();
            return form->ListView1->listCount();
        },
        QStringLiteral("items"), settle);
    Bench::time(
        QStringLiteral("show last, then first"), runs,
        [&] {
            form->ShowLastPoem();
            form->ShowFirstPoem();
            return form->ListView1->listCount();
        },
        QStringLiteral("items"), settle);
    form->Combo1->setCurrentIndex(2);
    form->Text1->setText(QStringLiteral("陆"));
    Bench::time(
        QStringLiteral("author search \"陆\""), runs,
        [&] {
            form->SearchPoems();
            return form->ListView1->listCount();
        },
        QStringLiteral("items"), settle);
    UnloadAllForms();
    return 0;
}
