#include "app/application.h"
#include "app/moddata.h"
#include "assets/assets.h"
#include "commands/frmmenu.h"
#include "main/frmmain.h"
#include "platform/formregistry.h"
#include "store/cataloguelocation.h"

#include <QFileInfo>

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    // The program ends when its last form is unloaded.
    QApplication::setQuitOnLastWindowClosed(false);
    FormRegistry::instance().setOnEmpty([] { QCoreApplication::exit(0); });

    QApplication::setWindowIcon(programIcon());

    // A portable copy keeps its catalogue beside it; an installed program
    // uses the user's own, made from the packaged starter on the first start.
    const QString catalogue = CatalogueLocation::ofThisProgram().prepare();
    const int status = StartProgram(QFileInfo(catalogue).absolutePath(), [] {
        auto *form = new Frmmain;
        FrmMenu::Attach(*form);
        form->show();
    });
    if (status != 0)
        return status;
    return app.exec();
}
