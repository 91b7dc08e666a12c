#include "app/application.h"
#include "platform/formregistry.h"
#include "main/frmmain.h"
#include "app/moddata.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    // The program ends when its last form is unloaded.
    QApplication::setQuitOnLastWindowClosed(false);
    FormRegistry::instance().setOnEmpty([] { QCoreApplication::exit(0); });

    const int status = StartProgram(AppFolder(), [] { (new Frmmain)->show(); });
    if (status != 0)
        return status;
    return app.exec();
}
