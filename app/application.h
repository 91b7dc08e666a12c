#pragma once

#include <QApplication>

class DatabaseError;

// The program's QApplication. Its notify() is the one guard at event
// dispatch: a DatabaseError that no handler caught is shown with its number
// and description, and the program ends with a non-zero status.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    bool isEnding() const { return m_ending; }

private:
    void endWith(const DatabaseError &error);

    bool m_ending = false;
};
