#include "app/application.h"
#include "app/moddata.h"
#include "assets/assets.h"
#include "commands/frmmenu.h"
#include "main/frmmain.h"
#include "main/session.h"
#include "platform/formregistry.h"
#include "store/cataloguelocation.h"

#include <QFileInfo>

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QApplication::setWindowIcon(programIcon());

    // A portable copy keeps its catalogue beside it; an installed program
    // uses the user's own, made from the packaged starter on the first start.
    const QString catalogue = CatalogueLocation::ofThisProgram().prepare();
    const int status = StartProgram(QFileInfo(catalogue).absolutePath(), [] {
        auto *form = new Frmmain;
        FrmMenu::attach(*form);
        // Where the reader was last time, before the window shows.
        Session::attach(*form);
        form->show();
    });
    if (status != 0)
        return status;
    // From here on the program ends when its last form is unloaded. Not
    // before: a main window that fails while it loads leaves the forms
    // empty, and its error box must still be shown and answered.
    FormRegistry::instance().setOnEmpty([] { QCoreApplication::exit(0); });
    return app.exec();
}
