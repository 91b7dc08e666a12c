#pragma once

#include "app/moddata.h"
#include "main/frmmain.h"

#include <functional>

namespace Bench {

// Starts the program on the catalogue in folder as main() does and shows the
// main window; null when the catalogue cannot be opened. beforeShow gets the
// window first.
inline Frmmain *startMainWindow(const QString &folder, const std::function<void(Frmmain *)> &beforeShow = {})
{
    Frmmain *form = nullptr;
    const int status = StartProgram(folder, [&] {
        form = new Frmmain;
        if (beforeShow)
            beforeShow(form);
        form->show();
    });
    return status == 0 ? form : nullptr;
}

} // namespace Bench
