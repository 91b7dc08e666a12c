/*
 * Paints a rectangle in one back colour with four one-pixel edge lines, each with its own colour.
 * The line setters all go through setLineColors, which repaints and reports a single property
 * name. Colours are held as OLE values and resolved at each paint. Mouse moves are reported only
 * from spots with no child widget.
 */
#include "chrome/box.h"

#include "common/controlargs.h"
#include "common/storedvalue.h"
#include "platform/propertybag.h"
#include "platform/systemcolors.h"

#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

Box::Box(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking Qt sends moves only while a button is held down, and MouseMove would stay
    // silent otherwise.
    setMouseTracking(true);
}

void Box::setBackColor(std::uint32_t oleColor)
{
    m_backColor = oleColor;
    update();
    emit PropertyChanged(u"BackColor"_s);
}

void Box::setAllLineColor(std::uint32_t oleColor)
{
    setLineColors({Left, Bottom, Right, Top}, oleColor, u"AllLineColor"_s);
}

void Box::setUdlinecolor(std::uint32_t oleColor)
{
    setLineColors({Top, Bottom}, oleColor, u"udlinecolor"_s);
}

void Box::setLRlinecolor(std::uint32_t oleColor)
{
    setLineColors({Left, Right}, oleColor, u"LRlinecolor"_s);
}

void Box::setLineColors(std::initializer_list<Side> sides, std::uint32_t oleColor, const QString &property)
{
    for (const Side side : sides)
        m_lineColors.at(side) = oleColor;
    update();
    emit PropertyChanged(property);
}

void Box::ReadProperties(const PropertyBag &bag)
{
    setEnabled(StoredValue::readBool(bag, u"Enabled"_s, true));
    m_backColor = StoredValue::readColor(bag, u"BackColor"_s, kDefaultBackColor);
    // The fallback is read from the parent's palette, so the panel must already sit in its
    // container; lines without a stored colour then blend in with it.
    m_lineColors.fill(StoredValue::readColor(bag, u"AllLineColor"_s, ambientBackColor()));
    update();
}

void Box::WriteProperties(PropertyBag &bag) const
{
    bag.WriteProperty(u"Enabled"_s, isEnabled(), true);
    bag.WriteProperty(u"BackColor"_s, StoredValue::fromColor(m_backColor), StoredValue::fromColor(kDefaultBackColor));
    // One key for four lines: the last write, the top line, is what stays.
    for (const std::uint32_t color : m_lineColors)
        bag.WriteProperty(u"AllLineColor"_s, StoredValue::fromColor(color));
}

std::uint32_t Box::ambientBackColor() const
{
    const QWidget *container = parentWidget();
    if (!container)
        return kDefaultBackColor;
    return SystemColors::toOle(container->palette().color(container->backgroundRole()));
}

void Box::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), SystemColors::resolve(m_backColor));

    // Placed in stored order, so at the corners the later line lies on top.
    const std::array<QRect, 4> lines {QRect(0, 0, 1, h), QRect(0, h - 1, w, 1), QRect(w - 1, 0, 1, h), QRect(0, 0, w, 1)};
    // At 100 by 50 the bottom line is row 49 and the right one column 99; pixel (99, 49) ends in
    // the right line's colour and (99, 0) in the top line's.
    for (int side = Left; side <= Top; ++side)
        painter.fillRect(lines.at(std::size_t(side)), SystemColors::resolve(m_lineColors.at(std::size_t(side))));
}

void Box::mouseMoveEvent(QMouseEvent *event)
{
    // A control inside that ignores the move passes it on to us; that is
    // not our own surface.
    const QPointF position = event->position();
    if (childAt(position.toPoint())) {
        // Passes the move on up to the parent widget instead of reporting it.
        event->ignore();
        return;
    }
    emit MouseMove(ControlArgs::mouseButtons(event->buttons()), ControlArgs::shiftState(event->modifiers()), float(position.x()),
        float(position.y()));
}
