#pragma once

#include "app/moddata.h"
#include "main/frmmain.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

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

// Counts the paint events a widget gets, to wait until it has painted.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Lets the posted updates run until the widget has painted once more.
inline void settle(const PaintCounter &painted)
{
    const int before = painted.count;
    for (int i = 0; i < 10 && painted.count == before; ++i)
        QCoreApplication::processEvents();
}

} // namespace Bench
