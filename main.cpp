#include "app/application.h"
#include "app/moddata.h"
#include "commands/frmmenu.h"
#include "main/frmmain.h"
#include "platform/formregistry.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    // The program ends when its last form is unloaded.
    QApplication::setQuitOnLastWindowClosed(false);
    FormRegistry::instance().setOnEmpty([] { QCoreApplication::exit(0); });

    const int status = StartProgram(AppFolder(), [] {
        auto *form = new Frmmain;
        FrmMenu::Attach(*form);
        form->show();
    });
    if (status != 0)
        return status;
    return app.exec();
}
