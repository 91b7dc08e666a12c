#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QObject>
#include <QPointer>

#include <stdexcept>

class QPainter;
class QWidget;

// The flat look of a text, combo or list box: its own sunken border goes and
// a thin one is drawn around it instead, idle grey at rest and in the accent
// colour while it has the focus, its list is open or the mouse is over it.
// The border of a text or list box lies on the two pixels around the control
// (drawn by a frame behind it in its parent); a combo gets its outline and a
// flat drop button drawn over its own surface.
//
// The object lives as a child of the control it watches, so it goes with it.
class cFlatControl : public QObject
{
    Q_OBJECT

public:
    // What the border shows.
    enum State : int { Idle = 1, Highlighted = 2, Dropped = 4 };

    // Raised by Attach for an object that is no widget.
    class AttachError : public std::runtime_error
    {
    public:
        AttachError();
        static constexpr int kNumber = -2147220455; // vbObjectError + 1049
        int number() const { return kNumber; }
        // The program's name followed by ".cFlatControl".
        QString source() const;
    };

    static constexpr int kHoverInterval = 10; // ms between cursor checks while hovering
    static constexpr int kButtonWidth = 16; // the drop button, a scroll bar thumb wide
    static const QColor kAccent;
    static const QColor kIdleGrey;

    explicit cFlatControl(QObject *parent = nullptr);
    ~cFlatControl() override;

    // 1: the flat look in the accent colours (what every form uses); 0: the
    // look in the system's three-dimensional colours.
    int FlatStyle() const { return m_flatStyle; }
    void setFlatStyle(int style);

    // Starts the flat look for a control; an earlier attachment ends first.
    // Throws AttachError when objthis is no widget, and attaches nothing then.
    void Attach(QObject *objthis);
    // Whether the combo's list is open; false for every other control.
    bool DroppedDown() const;

    QWidget *control() const { return m_control; }
    bool isCombo() const { return m_combo; }
    bool hovering() const { return m_hovering; }
    // The look drawn now.
    State state() const { return m_state; }

    // The blend of two colours with a weight out of 113, as the fills use it.
    static QColor blend(const QColor &a, const QColor &b, int weight);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    friend class FlatBorderPainter;

    void detach();
    void watch(QWidget *widget);
    void followFocus();
    void followGeometry();
    void mouseOver();
    void stopHover();
    void draw(State state);
    bool focused() const;
    void paintBox(QPainter &painter, const QRect &outer) const;
    void paintCombo(QPainter &painter, const QRect &client) const;

    int m_flatStyle = 1;
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_frame; // the painter: a frame behind the control or an overlay on the combo
    QPointer<QWidget> m_popup; // a combo's list window
    QMetaObject::Connection m_focusConnection;
    QBasicTimer m_hoverTimer;
    State m_state = Idle;
    bool m_hovering = false;
    bool m_combo = false;
    bool m_whiteBackground = false;
};

// Flattens every text box, combo box and list box of a form, once, when it
// loads: text boxes lose their border (a one-line box becomes 16 pixels
// tall), list boxes their sunken edge, and each gets a cFlatControl.
void FlattenControls(QWidget *form);
