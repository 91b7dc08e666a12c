#pragma once

#include <QObject>

// Which of the add and remove favourite commands the user is offered. The
// main window's toolbar buttons and the menu entries both follow it.
class FavouriteOffer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // True when the shown poem is a favourite, so "remove" is offered.
    bool isFavourite() const { return m_favourite; }
    // Signals even when the state stays, so every follower is set again.
    void setFavourite(bool favourite)
    {
        m_favourite = favourite;
        emit changed(favourite);
    }

signals:
    void changed(bool favourite);

private:
    bool m_favourite = false; // at start the add command is offered
};
