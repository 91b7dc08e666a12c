/*
 * Gives text, combo and list boxes a thin border that follows focus, mouse and drop-down list.
 * FlattenControls walks a form and attaches a cFlatControl to each suitable box; Attach then
 * creates a FlatBorderPainter and hooks up event filters, the application's focus signal and, for
 * a combo, its list window. Focus, hover and list changes go through draw, which stores the state
 * and asks for a repaint. The painter then calls back into paintBox or paintCombo, which turn
 * state, style and enabled flag into colours.
 */
#include "chrome/cflatcontrol.h"

#include "common/pixeldrawing.h"
#include "platform/systemcolors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QTextEdit>

#include <cmath>

using PixelDrawing::Line;
using PixelDrawing::Rectangle;

// The painting code also compares against this colour to tell the highlighted look from the idle
// one, so kIdleGrey must stay different from it.
const QColor cFlatControl::kAccent(127, 157, 185);
const QColor cFlatControl::kIdleGrey(167, 163, 150);

namespace {

QColor systemColor(SystemColors::Index index)
{
    return SystemColors::color(index);
}

// An outline one pixel wide: left and top in a, right and bottom in b, the
// bottom-left corner in a and the top-right one in b.
void outline(QPainter &painter, const QRect &r, const QColor &a, const QColor &b)
{
    // right and bottom are one past the last pixel, unlike QRect::right() and bottom(). For a 10
    // by 6 rectangle at (0, 0) the right line stands at x = 9 and the bottom line at y = 5.
    const int l = r.left(), t = r.top(), right = l + r.width(), bottom = t + r.height();
    if (right <= l || bottom <= t)
        return;
    if (right - l == 1) {
        Line(painter, l, t, l, bottom, a);
        return;
    }
    Line(painter, l, t, l, bottom, a);
    Line(painter, l + 1, t, right - 1, t, a);
    Line(painter, right - 1, t, right - 1, bottom, b);
    Line(painter, l + 1, bottom - 1, right - 1, bottom - 1, b);
}

void outline(QPainter &painter, const QRect &r, const QColor &color)
{
    outline(painter, r, color, color);
}

QRect shrunk(const QRect &r, int by)
{
    return r.adjusted(by, by, -by, -by);
}

// The small downward triangle of the drop button.
void arrow(QPainter &painter, const QRect &button, const QColor &color)
{
    const int cx = button.left() + button.width() / 2;
    const int cy = button.top() + button.height() / 2;
    Line(painter, cx - 2, cy - 1, cx + 3, cy - 1, color);
    Line(painter, cx - 1, cy, cx + 2, cy, color);
    Line(painter, cx, cy + 1, cx + 1, cy + 1, color);
}

bool isTextBox(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
        || qobject_cast<const QTextEdit *>(widget);
}

bool isMultiLine(const QWidget *widget)
{
    return qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget);
}

// A widget inside another control (a combo's edit field, a spin box's) is
// part of that control, not one of the form's own.
bool isPartOfAnotherControl(const QWidget *widget, const QWidget *form)
{
    // Only the parents between the widget and the form count, and group boxes or plain panels
    // among them change nothing. A scroll area does count, which skips the inner widgets of lists
    // and text boxes.
    for (const QWidget *up = widget->parentWidget(); up && up != form; up = up->parentWidget()) {
        if (qobject_cast<const QComboBox *>(up) || qobject_cast<const QAbstractScrollArea *>(up)
            || qobject_cast<const QAbstractSpinBox *>(up))
            return true;
    }
    return false;
}

// The toolkit's look for a flat combo, with two changes: its list drops
// below the box instead of opening over it, so the box stays in sight with
// its dropped button; and its own drop button is as wide as the flat one
// drawn over it, so no edge of it shows beside the flat button and an edit
// field reaches the flat button.
class FlatComboStyle : public QProxyStyle
{
public:
    // One for the program, owned by the application; it follows the
    // application's style.
    static FlatComboStyle *instance()
    {
        // The guarded pointer turns null when the application object takes the style with it, so a
        // later application gets a new one. QWidget::setStyle does not take ownership, which is
        // why the style needs a parent.
        static QPointer<FlatComboStyle> style;
        if (!style) {
            style = new FlatComboStyle;
            style->setParent(qApp);
        }
        return style;
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    QRect subControlRect(
        ComplexControl control, const QStyleOptionComplex *option, SubControl part, const QWidget *widget) const override
    {
        if (control == CC_ComboBox && (part == SC_ComboBoxArrow || part == SC_ComboBoxEditField)) {
            // The flat button covers the columns inside the outline's outer
            // line, a window-coloured line runs left of it, and the field
            // stays inside the outline's two lines.
            const QRect r = option->rect;
            // For a combo 100 by 20 at (0, 0) the button covers columns 83 to 98 and the field
            // columns 2 to 81; column 82 between them is the window-coloured line. paintCombo must
            // arrive at the same columns.
            const QRect button(r.right() - cFlatControl::kButtonWidth, r.top() + 1, cFlatControl::kButtonWidth, r.height() - 2);
            const QRect field(QPoint(r.left() + 2, r.top() + 2), QPoint(button.left() - 2, r.bottom() - 2));
            return visualRect(option->direction, r, part == SC_ComboBoxArrow ? button : field);
        }
        return QProxyStyle::subControlRect(control, option, part, widget);
    }
};

} // namespace

// Paints the border for its cFlatControl: behind a text or list box, as a
// frame two pixels larger than the control, or over a combo's surface.
class FlatBorderPainter : public QWidget
{
public:
    FlatBorderPainter(cFlatControl *owner, QWidget *parent)
        : QWidget(parent)
        , m_owner(owner)
    {
        // The overlay lies on top of the combo, so clicks have to pass through it, and without a
        // system background the combo's text stays visible beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // FlattenControls skips widgets by this name, so the two strings must match.
        setObjectName(QStringLiteral("cFlatControlBorder"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The frame of a text or list box lives in the control's parent and can be asked to paint
        // after the control is gone.
        if (!m_owner->m_control)
            return;
        QPainter painter(this);
        if (m_owner->m_combo)
            m_owner->paintCombo(painter, rect());
        else
            m_owner->paintBox(painter, rect());
    }

private:
    // Not owned and not guarded: the owner deletes the frame in detach and in its destructor, so
    // the frame does not outlive it.
    cFlatControl *m_owner;
};

cFlatControl::AttachError::AttachError()
    : std::runtime_error("Incorrect control type passed to 'Attach' parameter - must be a control with a hWnd property.")
{
}

QString cFlatControl::AttachError::source() const
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".cFlatControl");
}

cFlatControl::cFlatControl(QObject *parent)
    : QObject(parent)
{
}

cFlatControl::~cFlatControl()
{
    // Usually the control is going, with its children: only the frame in
    // its parent is left to take away. Qt forgets the filters of an object
    // that is destroyed.
    stopHover();
    disconnect(m_focusConnection);
    delete m_frame;
}

void cFlatControl::setFlatStyle(int style)
{
    m_flatStyle = style;
    if (m_frame)
        m_frame->update();
}

QColor cFlatControl::blend(const QColor &a, const QColor &b, int weight)
{
    // The weight is the share of x: 113 gives x alone, 0 gives y alone. With weight 70, x = 127
    // and y = 255 the sum is 78.67 + 97.04 = 175.71, rounded to 176. A weight outside 0 to 113 can
    // leave the channel range.
    const auto channel = [weight](int x, int y) { return int(std::lround(weight * x / 113.0 + (113 - weight) * y / 113.0)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

void cFlatControl::Attach(QObject *objthis)
{
    // Runs before the type check, so a failed call ends the earlier attachment too. A null objthis
    // also fails the cast and throws.
    detach();
    auto *control = qobject_cast<QWidget *>(objthis);
    if (!control)
        throw AttachError();
    m_combo = false;
    m_whiteBackground = false;
    m_control = control;
    if (qobject_cast<QComboBox *>(control)) {
        m_combo = true;
    } else if (qobject_cast<QListWidget *>(control) || qobject_cast<QLineEdit *>(control)) {
        m_whiteBackground = true;
    } else if (isMultiLine(control)) {
        m_whiteBackground = true;
        // The border is drawn around the box: it moves in so that the border
        // lies on its designed bounds.
        control->setGeometry(control->geometry().adjusted(2, 2, -2, -2));
    } else {
        control->setGeometry(control->geometry().adjusted(2, 2, -2, -2));
    }

    if (m_combo) {
        m_frame = new FlatBorderPainter(this, control);
        m_frame->setGeometry(control->rect());
        m_frame->raise();
        auto *combo = static_cast<QComboBox *>(control);
        combo->setStyle(FlatComboStyle::instance());
        // The list opens in a window of its own, whose Show and Hide events tell eventFilter when
        // it drops and closes.
        m_popup = combo->view()->window();
        m_popup->installEventFilter(this);
    } else if (control->parentWidget()) {
        // stackUnder works only between siblings, so the frame goes into the control's parent. A
        // control with no parent gets no frame; its state is still tracked.
        m_frame = new FlatBorderPainter(this, control->parentWidget());
        m_frame->stackUnder(control);
    }
    watch(control);
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, &cFlatControl::followFocus);
    followGeometry();
    m_state = focused() ? Highlighted : Idle;
}

void cFlatControl::watch(QWidget *widget)
{
    widget->installEventFilter(this);
    // Mouse events go to the innermost widget, such as a list's viewport or a combo's edit field,
    // so the children need the filter as well.
    for (QWidget *child : widget->findChildren<QWidget *>()) {
        if (child != m_frame)
            child->installEventFilter(this);
    }
}

void cFlatControl::detach()
{
    stopHover();
    disconnect(m_focusConnection);
    if (m_popup)
        m_popup->removeEventFilter(this);
    if (m_control) {
        m_control->removeEventFilter(this);
        for (QWidget *child : m_control->findChildren<QWidget *>())
            child->removeEventFilter(this);
    }
    delete m_frame;
    m_control = nullptr;
    m_popup = nullptr;
    m_state = Idle;
}

bool cFlatControl::DroppedDown() const
{
    return m_combo && m_popup && m_popup->isVisible();
}

bool cFlatControl::focused() const
{
    const QWidget *focus = QApplication::focusWidget();
    // Focus in a child counts, as in an editable combo. isAncestorOf stops at window borders, so
    // an open list is not covered and callers ask DroppedDown as well.
    return m_control && focus && (focus == m_control || m_control->isAncestorOf(focus));
}

void cFlatControl::followFocus()
{
    if (!m_control)
        return;
    if (focused() || DroppedDown()) {
        // Ends the hover first; its timer would otherwise draw the idle look once the mouse
        // leaves, in spite of the focus.
        stopHover();
        draw(DroppedDown() ? Dropped : Highlighted);
    } else if (!m_hovering) {
        // Focus changes anywhere in the program arrive here, so a control that is highlighted by
        // the mouse is left to its timer.
        draw(Idle);
    }
}

void cFlatControl::followGeometry()
{
    if (!m_control || !m_frame)
        return;
    if (m_combo) {
        m_frame->setGeometry(m_control->rect());
        m_frame->raise();
        m_frame->show();
        return;
    }
    // Reverses the inset from Attach: a multi-line box designed at (10, 10) with 100 by 50 pixels
    // now lies at (12, 12) with 96 by 46, and its frame is back on the designed bounds.
    m_frame->setGeometry(m_control->geometry().adjusted(-2, -2, 2, 2));
    // Asks whether the control itself is hidden, not whether the form is on screen, so the frame
    // is ready before the form is first shown.
    m_frame->setVisible(m_control->isVisibleTo(m_control->parentWidget()));
    m_frame->stackUnder(m_control);
}

void cFlatControl::mouseOver()
{
    if (m_hovering || focused() || DroppedDown())
        return;
    draw(Highlighted);
    m_hovering = true;
    m_hoverTimer.start(kHoverInterval, this);
}

void cFlatControl::stopHover()
{
    m_hoverTimer.stop();
    m_hovering = false;
}

void cFlatControl::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_hoverTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // Polled, since no Leave event is handled: inside the control's rectangle, its children
    // included, the highlight stays and the timer runs on.
    if (m_control && m_control->rect().contains(m_control->mapFromGlobal(QCursor::pos())))
        return;
    stopHover();
    draw(Idle);
}

void cFlatControl::draw(State state)
{
    m_state = state;
    if (m_frame)
        m_frame->update();
}

bool cFlatControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup) {
        if (event->type() == QEvent::Show) {
            stopHover();
            draw(Dropped);
        } else if (event->type() == QEvent::Hide) {
            stopHover();
            draw(focused() ? Highlighted : Idle);
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
        mouseOver();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        if (watched == m_control)
            followGeometry();
        break;
    case QEvent::EnabledChange:
        if (m_frame)
            m_frame->update();
        break;
    case QEvent::ChildAdded:
        // Catches widgets made after Attach, such as the edit field of a combo that becomes
        // editable later.
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()); child && child != m_frame)
            child->installEventFilter(this);
        break;
    default:
        break;
    }
    return false;
}

void cFlatControl::paintBox(QPainter &painter, const QRect &outer) const
{
    const bool flat = m_flatStyle != 0;
    const bool enabled = m_control->isEnabled();
    QColor a, b;
    if (m_state == Idle) {
        a = b = flat ? kIdleGrey : systemColor(SystemColors::ButtonFace);
    } else if (flat) {
        a = b = kAccent;
    } else {
        a = systemColor(SystemColors::ButtonShadow);
        b = systemColor(SystemColors::ButtonHighlight);
    }
    // Only the idle look gets past this test. A control without a white background takes the
    // button-face colour, so its outline does not show on a surface of that colour.
    if (flat && a != kAccent)
        a = b = m_whiteBackground ? kIdleGrey : systemColor(SystemColors::ButtonFace);
    outline(painter, outer, a, b);

    QColor inner;
    if (enabled)
        inner = flat && m_whiteBackground ? systemColor(SystemColors::Window) : systemColor(SystemColors::ButtonFace);
    else
        inner = flat ? systemColor(SystemColors::ButtonFace) : systemColor(SystemColors::ButtonHighlight);
    outline(painter, shrunk(outer, 1), inner);

    if (!enabled && m_flatStyle > 0)
        outline(painter, outer, systemColor(SystemColors::ButtonShadow));
}

void cFlatControl::paintCombo(QPainter &painter, const QRect &client) const
{
    const bool flat = m_flatStyle != 0;
    const bool enabled = m_control->isEnabled();
    const QColor face = systemColor(SystemColors::ButtonFace);
    const QColor shadow = systemColor(SystemColors::ButtonShadow);
    const QColor highlight = systemColor(SystemColors::ButtonHighlight);
    const QColor window = systemColor(SystemColors::Window);
    QColor a, b;
    if (m_state == Idle) {
        a = b = flat ? kIdleGrey : face;
    } else if (flat) {
        a = b = kAccent;
    } else {
        a = shadow;
        b = highlight;
    }

    QRect r = client;
    if (enabled) {
        outline(painter, r, a, b);
        r = shrunk(r, 1);
        outline(painter, r, flat ? window : face);
    } else {
        outline(painter, r, flat ? shadow : face);
        r = shrunk(r, 1);
        outline(painter, r, flat ? face : highlight);
    }

    // Enabled and flat, the button touches the outer line: in a left-to-right combo 100 wide r
    // covers columns 1 to 98 and the button 83 to 98, as in FlatComboStyle. Otherwise it moves in
    // by one, to 82 to 97.
    QRect button = (!flat || !enabled) ? shrunk(r, 1) : r;
    const bool onTheLeft = m_control->layoutDirection() == Qt::RightToLeft;
    if (onTheLeft)
        button.setRight(kButtonWidth - 1);
    else
        button.setLeft(button.left() + button.width() - kButtonWidth);

    if (flat) {
        if (!enabled) {
            Rectangle(
                painter, button.left(), button.top(), button.left() + button.width(), button.top() + button.height(), face, true);
            arrow(painter, button, shadow);
            return;
        }
        const bool idle = m_state == Idle && a != kAccent;
        const QColor hoverFill = blend(kAccent, window, 70);
        // With a white window the red channel is 176 for the highlighted fill and, with the accent
        // mixed in once more, 146 for the dropped one, so an open list darkens the button.
        const QColor fill = idle ? face : m_state == Dropped ? blend(kAccent, hoverFill, 70) : hoverFill;
        Rectangle(
            painter, button.left(), button.top(), button.left() + button.width(), button.top() + button.height(), fill, true);
        const int edge = onTheLeft ? button.left() + button.width() - 1 : button.left();
        const int beyond = onTheLeft ? edge + 1 : edge - 1;
        const int top = button.top(), bottom = button.top() + button.height();
        Line(painter, edge, top, edge, bottom, idle ? kIdleGrey : kAccent);
        Line(painter, beyond, top, beyond, bottom, window);
        arrow(painter, button, systemColor(SystemColors::WindowText));
        return;
    }

    // The three-dimensional look keeps the combo's own arrow and frames it.
    outline(painter, button, face);
    button = shrunk(button, 1);
    outline(painter, button, face);
    if (!enabled)
        return;
    if (m_state == Idle) {
        const QRect grown = button.adjusted(0, -1, 0, 1);
        outline(painter, grown, highlight);
        Line(painter, grown.left() - 1, grown.top(), grown.left() - 1, grown.top() + grown.height(), window);
    } else if (m_state == Highlighted) {
        outline(painter, button.adjusted(0, -1, 1, 1), highlight, shadow);
    } else {
        // The shifts add up to the same rectangle as in the highlighted case; only the swapped
        // colours make the button look pushed in.
        outline(painter, button.adjusted(-1, -2, 0, 0).translated(1, 1), shadow, highlight);
    }
}

void FlattenControls(QWidget *form)
{
    if (!form)
        return;
    const QList<QWidget *> controls = form->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (control->objectName() == QStringLiteral("cFlatControlBorder") || isPartOfAnotherControl(control, form))
            continue;
        const bool text = isTextBox(control);
        if (!text && !qobject_cast<QComboBox *>(control) && !qobject_cast<QListWidget *>(control))
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(control)) {
            // QLineEdit is no QFrame and has its own switch for the border. The height is set
            // before Attach, which places the frame from it: 16 pixels plus two above and below
            // make 20.
            line->setFrame(false);
            line->resize(line->width(), 16);
        } else if (auto *frame = qobject_cast<QFrame *>(control)) {
            frame->setFrameShape(QFrame::NoFrame);
        }
        auto *flat = new cFlatControl(control);
        try {
            flat->Attach(control);
        } catch (const cFlatControl::AttachError &) {
            delete flat;
        }
    }
}
