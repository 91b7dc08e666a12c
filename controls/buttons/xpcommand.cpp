/*
 * Paints a push button from plain lines and rectangles: a body shaded row by row, edge lines in
 * shifted tints of the back colour and a one-pixel frame. drawBackground hands over to
 * DrawXpFrame, which picks the look, and DrawXpBody then draws fill, shading, corner pixels and
 * edges in that order, so later strokes cover earlier ones. The window shape cuts the corners off.
 */
#include "buttons/xpcommand.h"

#include "platform/systemcolors.h"

#include <QPainter>

#include <array>
#include <cmath>

using namespace ButtonDrawing;

namespace {

const QColor kFrameColor(75, 75, 75);

struct EdgeLine
{
    QPoint from;
    QPoint to;
    int shift;
};

void drawLines(QPainter &painter, const QColor &base, const auto &lines)
{
    for (const EdgeLine &line : lines)
        Line(painter, line.from.x(), line.from.y(), line.to.x(), line.to.y(), ShiftColor(base, line.shift));
}

// Edge lines of the normal and the disabled body.
std::array<EdgeLine, 8> raisedEdges(int w, int h)
{
    // The lines are drawn in this order, so the left line at shift -5 lands on the start of the
    // top line at +10, both beginning at (1, 2).
    return {{
        {{2, h - 2}, {w - 2, h - 2}, -48},
        {{1, h - 3}, {w - 2, h - 3}, -32},
        {{w - 2, 2}, {w - 2, h - 2}, -36},
        {{w - 3, 3}, {w - 3, h - 3}, -24},
        {{2, 1}, {w - 2, 1}, +16},
        {{1, 2}, {w - 2, 2}, +10},
        {{1, 2}, {1, h - 2}, -5},
        {{2, 3}, {2, h - 3}, -10},
    }};
}

// Edge lines of the pressed body.
std::array<EdgeLine, 8> sunkenEdges(int w, int h)
{
    return {{
        {{2, h - 2}, {w - 2, h - 2}, +16},
        {{1, h - 3}, {w - 2, h - 3}, +10},
        {{w - 2, 2}, {w - 2, h - 2}, +5},
        {{w - 3, 3}, {w - 3, h - 3}, 0},
        {{2, 1}, {w - 2, 1}, -32},
        {{1, 2}, {w - 2, 2}, -24},
        {{1, 2}, {1, h - 2}, -32},
        {{2, 2}, {2, h - 2}, -22},
    }};
}

// The focus and the hover ring: an outline in the base colour, then five
// lines shifted from it.
void drawRing(QPainter &painter, const QColor &base, int w, int h, const std::array<int, 5> &shifts)
{
    Rectangle(painter, 1, 2, w - 1, h - 2, base, false);
    // The five shifts belong, in order, to the bottom line, the upper and lower top lines, the
    // left line and the right line.
    const std::array<EdgeLine, 5> lines {{
        {{2, h - 2}, {w - 2, h - 2}, shifts[0]},
        {{2, 1}, {w - 2, 1}, shifts[1]},
        {{1, 2}, {w - 1, 2}, shifts[2]},
        {{2, 3}, {2, h - 3}, shifts[3]},
        {{w - 3, 3}, {w - 3, h - 3}, shifts[4]},
    }};
    drawLines(painter, base, lines);
}

// The body's vertical shading, one line per row: row i (or H - i when the
// shading runs upwards) in q shifted by -(strength / H) * i, the factor in
// single precision and the shift rounded half to even.
void shadeRows(QPainter &painter, const QColor &q, int w, int h, float strength, bool upwards)
{
    const float factor = float(double(strength) / h);
    for (int i = 1; i <= h; ++i) {
        // With strength 25 and height 10 the factor is 2.5: step 1 gives -2.5 and becomes -2, step
        // 3 gives -7.5 and becomes -8. The last step, i = h, reaches the full strength.
        const int shift = int(std::lrint(-factor * float(i)));
        // Downwards row 0 gets no shade and row h lies below the button; upwards the rows run from
        // h - 1 to 0, so the strongest shift is at the top.
        const int row = upwards ? h - i : i;
        Line(painter, 0, row, w, row, ShiftColor(q, shift));
    }
}

} // namespace

XpCommand::XpCommand(QWidget *parent)
    : CommandButton(NewButton {2, 0x404040}, parent)
{
}

void XpCommand::setXPColor_Pressed(std::uint32_t color)
{
    m_colorPressed = color;
    markChanged(QStringLiteral("XPColor_Pressed"));
}

void XpCommand::setXPColor_Hover(std::uint32_t color)
{
    m_colorHover = color;
    markChanged(QStringLiteral("XPColor_Hover"));
}

void XpCommand::initOwnProperties()
{
    m_colorPressed = kDefaultPressed;
    m_colorHover = kDefaultHover;
    // The same default is written in storedProperties and at the field itself, so a change must go
    // to all three.
    m_showBorderOnFocus = true;
}

QList<CommandButton::StoredProperty> XpCommand::storedProperties()
{
    QList<StoredProperty> list = CommandButton::storedProperties();
    insertBefore(
        list, QStringLiteral("BackColor"), boolProperty(QStringLiteral("ShowBorderOnFocus"), true, &m_showBorderOnFocus));
    list << colorProperty(QStringLiteral("XPColor_Pressed"), kDefaultPressed, &m_colorPressed)
         << colorProperty(QStringLiteral("XPColor_Hover"), kDefaultHover, &m_colorHover);
    return list;
}

QRegion XpCommand::windowShape(QSize size)
{
    const int w = size.width(), h = size.height();
    QRegion shape(0, 0, w, h);
    // At 20 by 20 the top right corner loses (18, 0), (19, 0) and (19, 1), and the whole shape
    // keeps 400 - 12 = 388 pixels.
    const QPoint corners[] = {
        {0, 0},
        {1, 0},
        {0, 1},
        {w - 2, 0},
        {w - 1, 0},
        {w - 1, 1},
        {0, h - 1},
        {1, h - 1},
        {0, h - 2},
        {w - 2, h - 1},
        {w - 1, h - 1},
        {w - 1, h - 2},
    };
    for (const QPoint &corner : corners)
        shape -= QRegion(corner.x(), corner.y(), 1, 1);
    return shape;
}

void XpCommand::updateShape()
{
    // The mask is fixed in pixels, so it has to be set again after a change of size; pixels
    // outside it are neither painted nor reached by the mouse.
    setMask(windowShape(size()));
}

void XpCommand::drawBackground(QPainter &painter)
{
    DrawXpFrame(painter);
}

void XpCommand::DrawXpFrame(QPainter &painter)
{
    if (looksPressed())
        DrawXpBody(painter, Body::Pressed, false);
    else
        DrawXpBody(painter, Body::Normal, IsHovering());
    // Drawn last, over the body's outermost pixels, among them row 0, which downward shading
    // leaves in the plain back colour.
    Rectangle(painter, 0, 0, width(), height(), kFrameColor, false);
}

void XpCommand::DrawXpBody(QPainter &painter, Body body, bool hover)
{
    const int w = width(), h = height();
    const QColor back = ToRgb(BackColor());
    Rectangle(painter, 0, 0, w, h, back, true);
    // Overrides the caller's choice: a disabled button shows neither the pressed look nor a ring.
    if (!Enabled())
        body = Body::Disabled;

    const QColor lightened = ShiftColor(back, +48);
    const QColor q = body == Body::Pressed ? ShiftColor(lightened, -32) : lightened;
    switch (body) {
    case Body::Disabled:
        shadeRows(painter, q, w, h, 50.0f, false);
        break;
    case Body::Normal:
        shadeRows(painter, q, w, h, 25.0f, false);
        break;
    case Body::Pressed:
        shadeRows(painter, q, w, h, 15.0f, true);
        break;
    }

    // With the window shape these round off the outer frame's corners.
    const QColor corner = SystemColors::color(SystemColors::DarkShadow3D);
    for (const QPoint &p : {QPoint(1, 1), QPoint(1, h - 2), QPoint(w - 2, 1), QPoint(w - 2, h - 2)})
        painter.fillRect(p.x(), p.y(), 1, 1, corner);

    switch (body) {
    case Body::Disabled:
        drawLines(painter, q, raisedEdges(w, h));
        break;
    case Body::Pressed:
        drawLines(painter, q, sunkenEdges(w, h));
        break;
    case Body::Normal:
        if (HasFocus())
            drawRing(painter, ToRgb(m_colorPressed), w, h, {-33, +65, +50, +31, +31});
        else
            drawLines(painter, q, raisedEdges(w, h));
        // drawRing uses the same lines for both rings, so on a focused button the hover ring
        // covers the focus ring.
        if (hover)
            drawRing(painter, ToRgb(m_colorHover), w, h, {-40, +200, +35, +20, +20});
        break;
    }
}
