#include "application.h"
#include "formregistry.h"
#include "frmmain.h"
#include "moddata.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    const int status = StartProgram(AppFolder(), [] { (new Frmmain)->show(); });
    if (status != 0)
        return status;
    // From here on the program ends when its last form is unloaded. Not
    // before: a main window that fails while it loads leaves the forms
    // empty, and its error box must still be shown and answered.
    FormRegistry::instance().setOnEmpty([] { QCoreApplication::exit(0); });
    return app.exec();
}
