#pragma once

#include <QApplication>

#include <exception>

// The program's QApplication and its error report. A DatabaseError that
// reaches the boundary (platform/boundary.h) where the toolkit entered the
// program's code is shown with its number and description, from the event
// loop, and the program ends with a non-zero status. notify() does the same
// for an error that came through the toolkit unstopped, as a last resort.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
    ~Application() override;

    bool notify(QObject *receiver, QEvent *event) override;

    bool isEnding() const { return m_ending; }
    // How many errors came through the toolkit to notify(): none, as long
    // as every way in from the toolkit is guarded.
    int lastResortCatches() const { return m_lastResortCatches; }

private:
    void report(std::exception_ptr error);
    void endWith(std::exception_ptr error);

    bool m_ending = false;
    int m_lastResortCatches = 0;
};
