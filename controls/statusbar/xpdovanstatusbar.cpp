/*
 * Draws a status bar of side-by-side panels with an optional resize corner, turns mouse input into
 * panel signals, and loads and saves its settings. Setters change a member and, where the change
 * shows, go through DrawStatusBar, which recomputes panel positions, hit rectangles and the
 * gripper corner and then schedules a repaint. Painting, tool tips and mouse handling read that
 * shared layout, and ensureLayout refreshes it first if the widget's size has changed since. A
 * press remembers its panel, and the later release or double click reports that remembered panel
 * rather than the one then under the pointer.
 */
#include "statusbar/xpdovanstatusbar.h"

#include "common/pixeldrawing.h"
#include "common/storedvalue.h"
#include "platform/propertybag.h"
#include "platform/systemcolors.h"
#include "statusbar/cimagemanipulation.h"
#include "statusbar/mxpdovan.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;
using mXPDovan::OffsetColor;

namespace {

// These defaults serve twice: the constructor starts with them, and ReadProperties falls back on
// them when a colour key is absent.
constexpr std::uint32_t kDefaultBackColor = SystemColors::oleSystemColor(SystemColors::ButtonFace);
constexpr std::uint32_t kDefaultForeColor = SystemColors::oleSystemColor(SystemColors::ButtonText);
constexpr std::uint32_t kDefaultForeColorDisabled = SystemColors::oleSystemColor(SystemColors::GrayText);
constexpr std::uint32_t kDefaultMaskColor = SystemColors::oleRgb(255, 0, 255);

// Panels start below the five shaded rows and end above the double line.
constexpr int kPanelTop = 5;
constexpr int kPanelBottomMargin = 4;
// The hit rectangle leaves the separators and a pixel beside them out.
constexpr int kHitInset = 2;
// Text starts this far after the picture's width, while the picture itself starts kPictureIndent
// in. A picture 16 wide in a panel at x = 0 begins at 3 and ends at 19, and the text begins at 22,
// which leaves a gap of 3.
constexpr int kTextIndent = 6;
constexpr int kPictureIndent = 3;
// Side of the square corner; sizeHint also uses it as the least width.
constexpr int kGripperSize = 15;
// The height the main window gives its bar.
constexpr int kDesignedHeight = 25;
constexpr int kLightOffset = 50;
constexpr int kDarkOffset = -50;

// Keeps layout arithmetic far from overflow whatever widths are stored.
constexpr int kCoordinateLimit = 1 << 24;
// More panels than this in stored data is corrupt data, not a status bar.
constexpr qint64 kMaxStoredPanels = 4096;

// --- Reading stored values: nullopt means the value cannot be read. ---

std::optional<QVariant> stored(const PropertyBag &bag, const QString &key, const QVariant &fallback = QVariant())
{
    // A key that is present wins over the fallback, even if its value later fails to convert.
    if (bag.contains(key))
        return bag.ReadProperty(key);
    // An invalid QVariant stands for "no fallback". The per-panel keys pass none, so they must be
    // present, while the general settings may be missing.
    if (fallback.isValid())
        return fallback;
    return std::nullopt;
}

// The range is checked on the signed number, before the conversion to std::size_t, because a
// negative count would turn into a huge one. 0 and 4096 pass; -1 and 4097 are refused.
std::optional<std::size_t> toPanelCount(const QVariant &value)
{
    const auto number = StoredValue::toInteger(value);
    if (!number || *number < 0 || *number > kMaxStoredPanels)
        return std::nullopt;
    return std::size_t(*number);
}

// No picture is stored as an empty value.
std::optional<QPixmap> toPicture(const QVariant &value)
{
    if (!value.isValid())
        return QPixmap();
    if (value.typeId() == QMetaType::QPixmap)
        return value.value<QPixmap>();
    // Images are accepted as well as pixmaps; a value of another type counts as unreadable and
    // stops the loading.
    if (value.typeId() == QMetaType::QImage)
        return QPixmap::fromImage(value.value<QImage>());
    return std::nullopt;
}

// Joins lookup and conversion. The result has the converter's own optional type, so a missing key
// without fallback and a value that won't convert look the same to load().
template<typename Convert>
auto read(const PropertyBag &bag, const QString &key, Convert convert, const QVariant &fallback = QVariant())
    -> decltype(convert(QVariant()))
{
    const auto value = stored(bag, key, fallback);
    if (!value)
        return std::nullopt;
    return convert(*value);
}

// Applies a value that could be read; reports whether loading goes on.
template<typename T, typename Apply> bool load(const std::optional<T> &value, Apply apply)
{
    // False ends the && chains in ReadProperties, so the keys after a failed one are not looked
    // at.
    if (!value)
        return false;
    apply(*value);
    return true;
}

// The number is appended without a separator: PWidth for panel 3 is stored under PWidth3.
QString panelKey(QStringView name, int Index)
{
    return name + QString::number(Index);
}

bool inside(const QRect &rect, const QPoint &point)
{
    // Right and bottom edges are left out, and an empty rectangle holds nothing.
    return !rect.isEmpty() && rect.contains(point);
}

// Takes 64 bits so that callers can add first and clamp afterwards. A stored width of 2000000000
// becomes 16777216, and the sum of two clamped values still fits an int.
int clampCoordinate(qint64 value)
{
    return int(std::clamp<qint64>(value, -kCoordinateLimit, kCoordinateLimit));
}

} // namespace

xpDovanStatusBar::xpDovanStatusBar(QWidget *parent)
    : QWidget(parent)
    , m_backColor(kDefaultBackColor)
    , m_foreColor(kDefaultForeColor)
    , m_foreColorDisabled(kDefaultForeColorDisabled)
    , m_maskColor(kDefaultMaskColor)
{
    // Every pixel comes from paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tool tips and the gripper pointer follow the pointer without a button held.
    setMouseTracking(true);
    // The member already holds this value; the call is there to set the palette and to make the
    // first layout.
    setBackColor(kDefaultBackColor);
}

xpDovanStatusBar::~xpDovanStatusBar() = default;

void xpDovanStatusBar::setBackColor(std::uint32_t value)
{
    // The raw value is kept and painting works from it, so a system colour is resolved again at
    // each paint; the palette gets the colour as resolved now.
    m_backColor = value;
    QPalette colours = palette();
    colours.setColor(QPalette::Window, SystemColors::resolve(value));
    setPalette(colours);
    DrawStatusBar(true);
}

void xpDovanStatusBar::setForeColor(std::uint32_t value)
{
    m_foreColor = value;
    DrawStatusBar(false);
}

void xpDovanStatusBar::setForeColorDissabled(std::uint32_t value)
{
    m_foreColorDisabled = value;
    DrawStatusBar(false);
}

void xpDovanStatusBar::setMaskColor(std::uint32_t value)
{
    m_maskColor = value;
    DrawStatusBar(false);
}

void xpDovanStatusBar::setShowGripper(bool value)
{
    m_showGripper = value;
    // The layout has to run again here because the gripper rectangle is empty while the gripper is
    // off.
    DrawStatusBar(true);
}

cPanels &xpDovanStatusBar::panelAt(int Index)
{
    // Sends the non-const overload through the const one so that the range check exists once.
    // Casting const away is legal because this object is not const here.
    return const_cast<cPanels &>(std::as_const(*this).panelAt(Index));
}

const cPanels &xpDovanStatusBar::panelAt(int Index) const
{
    // Numbers start at 1 and vector positions at 0, so Index 1 is m_panels[0]. With no panels, any
    // Index throws.
    if (Index < 1 || Index > NumberOfPanels())
        throw std::out_of_range("status bar panel index out of range");
    return m_panels[std::size_t(Index - 1)];
}

int xpDovanStatusBar::PanelWidth(int Index) const
{
    return panelAt(Index).ClientWidth;
}

void xpDovanStatusBar::setPanelWidth(int Index, int value)
{
    // The width is stored as given and clamped only when used. Panels to the right move with it,
    // so the layout must follow; a negative width pulls them to the left.
    panelAt(Index).ClientWidth = value;
    DrawStatusBar(true);
}

QString xpDovanStatusBar::PanelCaption(int Index) const
{
    return panelAt(Index).PanelText;
}

void xpDovanStatusBar::setPanelCaption(int Index, const QString &value)
{
    panelAt(Index).PanelText = value;
    DrawStatusBar(false);
}

QString xpDovanStatusBar::ToolTipText(int Index) const
{
    return panelAt(Index).ToolTipTxt;
}

void xpDovanStatusBar::setToolTipText(int Index, const QString &value)
{
    // Nothing is redrawn, as the tip text is not part of the painted bar.
    panelAt(Index).ToolTipTxt = value;
}

QPixmap xpDovanStatusBar::PanelPicture(int Index) const
{
    return panelAt(Index).PanelPicture;
}

void xpDovanStatusBar::setPanelPicture(int Index, const QPixmap &value)
{
    panelAt(Index).PanelPicture = value;
    DrawStatusBar(false);
}

bool xpDovanStatusBar::PanelEnabled(int Index) const
{
    return panelAt(Index).pEnabled;
}

void xpDovanStatusBar::setPanelEnabled(int Index, bool value)
{
    panelAt(Index).pEnabled = value;
    DrawStatusBar(false);
}

const cPanels &xpDovanStatusBar::Panel(int Index) const
{
    // The reference returned points into m_panels, so do not hold it across AddPanel, DeletePanel
    // or ReadProperties, which can move or destroy the panels.
    ensureLayout();
    return panelAt(Index);
}

QRect xpDovanStatusBar::HitRect(int Index) const
{
    // This must come before the lookup below, which indexes m_hitRects without a check of its own.
    // Both vectors have the same length after a layout.
    panelAt(Index); // range check
    ensureLayout();
    return m_hitRects[std::size_t(Index - 1)];
}

QRect xpDovanStatusBar::GripperRect() const
{
    ensureLayout();
    return m_gripperRect;
}

int xpDovanStatusBar::AddPanel(
    int iPanelWidth, const QString &sPanelText, const QString &sToolTip, bool bEnabled, const QPixmap &pPanelPicture)
{
    cPanels panel;
    panel.ClientWidth = iPanelWidth;
    panel.PanelText = sPanelText;
    panel.ToolTipTxt = sToolTip;
    panel.pEnabled = bEnabled;
    panel.PanelPicture = pPanelPicture;
    m_panels.push_back(std::move(panel));
    // Fills in the new panel's position and gives it a hit rectangle; until then m_hitRects is one
    // entry short.
    DrawStatusBar(true);
    // The new count is also the Index of the panel just added.
    return NumberOfPanels();
}

void xpDovanStatusBar::DeletePanel()
{
    // With one panel or none, nothing is removed. m_pressedPanel may now lie past the end;
    // enabledPressedPanel checks for that.
    if (m_panels.size() > 1)
        m_panels.pop_back();
    DrawStatusBar(true);
}

void xpDovanStatusBar::DrawStatusBar(bool FullRedraw)
{
    // The whole bar is repainted from its state either way: the band costs
    // little, and a panel's picture may reach past its panel.
    Q_UNUSED(FullRedraw);
    // The layout is done at once, so position queries and hit tests see the change immediately,
    // while update() leaves the painting to a later paintEvent.
    layoutPanels();
    update();
}

void xpDovanStatusBar::DrawGripper()
{
    if (m_showGripper)
        update(m_gripperRect);
}

void xpDovanStatusBar::ensureLayout() const
{
    // Only the size is compared. Changes to the panels or the gripper setting run the layout
    // themselves through DrawStatusBar. The cast lets const queries refresh what is in effect a
    // cache.
    if (m_layoutSize != size())
        const_cast<xpDovanStatusBar *>(this)->layoutPanels();
}

void xpDovanStatusBar::layoutPanels()
{
    // Recording the size is what keeps ensureLayout from repeating the work until the next size
    // change.
    m_layoutSize = size();
    const int H = height();
    // Keeps one rectangle per panel at the same position; panelUnder and paintEvent rely on the
    // match.
    m_hitRects.resize(m_panels.size());
    int x = 0;
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        cPanels &panel = m_panels[i];
        const int w = clampCoordinate(panel.ClientWidth);
        panel.ClientLeft = x;
        panel.ClientTop = kPanelTop;
        // Holds the y coordinate of the panel's lower edge, not a distance from ClientTop: 21 for
        // a bar 25 high.
        panel.ClientHeight = H - kPanelBottomMargin;
        // For widths 100 and 50 the horizontal edges are 2 to 98 and 102 to 148, so the pixels
        // around the separator at 100 belong to neither panel.
        m_hitRects[i] = PixelDrawing::fromEdges(x + kHitInset, kPanelTop, x + w - kHitInset, H - kPanelBottomMargin);
        // Added in 64 bits and clamped again, so many wide panels pile up at the limit instead of
        // overflowing.
        x = clampCoordinate(qint64(x) + w);
    }
    m_gripperRect = m_showGripper ? QRect(width() - kGripperSize, H - kGripperSize, kGripperSize, kGripperSize) : QRect();
}

int xpDovanStatusBar::panelUnder(const QPoint &point) const
{
    ensureLayout();
    // The lowest-numbered match wins. The result is a panel number counted from 1, which leaves 0
    // free to mean separators, margins and empty space.
    for (std::size_t i = 0; i < m_hitRects.size(); ++i) {
        if (inside(m_hitRects[i], point))
            return int(i) + 1;
    }
    return 0;
}

bool xpDovanStatusBar::inGripper(const QPoint &point) const
{
    ensureLayout();
    return m_showGripper && inside(m_gripperRect, point);
}

int xpDovanStatusBar::enabledPressedPanel() const
{
    // Checked again at the time of use: between press and release a signal handler may have
    // deleted or disabled the panel.
    if (m_pressedPanel < 1 || m_pressedPanel > NumberOfPanels())
        return 0;
    return panelAt(m_pressedPanel).pEnabled ? m_pressedPanel : 0;
}

QWidget *xpDovanStatusBar::hostForm() const
{
    // window() returns the widget itself when it has no parent. Without this test the gripper of a
    // free-standing bar would resize the bar.
    return parentWidget() ? window() : nullptr;
}

QSize xpDovanStatusBar::sizeHint() const
{
    // Summed in 64 bits from the unclamped widths, with negative ones counted as 0, then clamped.
    // Widths 100 and -20 ask for 100; a bar without panels asks for 15.
    qint64 total = 0;
    for (const cPanels &panel : m_panels)
        total += std::max(panel.ClientWidth, 0);
    return QSize(std::max(clampCoordinate(total), kGripperSize), kDesignedHeight);
}

// --- Drawing ---

void xpDovanStatusBar::paintEvent(QPaintEvent *)
{
    using namespace mXPDovan;

    // Panel positions and m_hitRects are read directly below, so they must match the current size
    // first.
    ensureLayout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);

    const int W = width();
    const int H = height();
    const auto shade = [this](int offset) { return OffsetColor(m_backColor, offset); };

    // The band: a dark top row, a highlight fading over the next four, and a
    // double line at the bottom.
    painter.fillRect(rect(), shade(0));
    HorizontalLine(painter, 0, W, 0, 1, shade(-45));
    const int highlight[] = {36, 27, 18, 9};
    for (int row = 1; row <= 4; ++row)
        HorizontalLine(painter, 0, W, row, 1, shade(highlight[row - 1]));
    HorizontalLine(painter, 0, W, H - 1, 2, shade(-15));
    HorizontalLine(painter, 0, W, H - 3, 2, shade(-8));

    const int bottom = H - kPanelBottomMargin;
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        const cPanels &panel = m_panels[i];
        const int x = panel.ClientLeft;
        const int w = clampCoordinate(panel.ClientWidth);
        // Etched separators: dark then light between panels; the last panel
        // closes with dark then light at its right edge.
        if (i > 0)
            VerticalLine(painter, x, kPanelTop, bottom, shade(kLightOffset));
        // With widths 100 and 50, the first panel draws dark at 99 and the second opens with light
        // at 100, then closes with dark at 148 and light at 149.
        if (i + 1 == m_panels.size()) {
            VerticalLine(painter, x + w - 1, kPanelTop, bottom, shade(kLightOffset));
            VerticalLine(painter, x + w - 2, kPanelTop, bottom, shade(kDarkOffset));
        } else {
            VerticalLine(painter, x + w - 1, kPanelTop, bottom, shade(kDarkOffset));
        }
        // Drawn after the panel's own separators; the background fill stays inside them because it
        // is limited to the hit rectangle.
        paintPanel(painter, panel, m_hitRects[i]);
    }

    // Comes last so that the corner covers any panel reaching into it, in line with
    // mousePressEvent, which tests the gripper before the panels.
    if (m_showGripper)
        paintGripper(painter);
}

void xpDovanStatusBar::paintPanel(QPainter &painter, const cPanels &panel, const QRect &hitRect) const
{
    const int H = height();
    const int x = panel.ClientLeft;
    const int w = clampCoordinate(panel.ClientWidth);

    // A panel of width 4 or less has no room between the insets, so there is nothing to fill.
    if (!hitRect.isEmpty())
        painter.fillRect(hitRect, SystemColors::resolve(m_backColor));

    // Measured in logical pixels: a pixmap 32 wide with a device pixel ratio of 2 counts as 16. No
    // picture gives 0, and the text then starts at the plain indent.
    const QSize picture = panel.PanelPicture.isNull() ? QSize(0, 0) : panel.PanelPicture.deviceIndependentSize().toSize();

    if (!panel.PanelText.isEmpty()) {
        // Smoothed glyphs: CJK faces rendered without smoothing at this size
        // come out with some characters in bold strokes and others thin.
        const QFont ink = font();
        const QFontMetrics metrics(ink, this);
        // Measured wrapped across the whole bar, drawn on one line per line break.
        const int textHeight = metrics
                                   .boundingRect(QRect(0, 0, std::max(width(), 1), std::numeric_limits<int>::max() / 2),
                                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, panel.PanelText)
                                   .height();
        // Centres the text on the full bar height, not on the panel area. A height of 14 in a bar
        // of 25 gives 5.5, rounded to 6.
        const int textTop = qRound((H - textHeight) / 2.0);
        // Runs from after the picture to the panel's right edge. It is empty when the picture and
        // indent use up the width, and the text is then skipped.
        const QRect box = PixelDrawing::fromEdges(x + picture.width() + kTextIndent, textTop, x + w, textTop + textHeight);
        if (!box.isEmpty()) {
            // Clip, font and pen are undone by restore(); otherwise the clip would also cut off
            // the picture below and the panels painted next.
            painter.save();
            painter.setClipRect(box);
            painter.setFont(ink);
            painter.setPen(SystemColors::resolve(panel.pEnabled ? m_foreColor : m_foreColorDisabled));
            // The pair comes first in the pattern so that \r\n counts as one break, not two.
            static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);
            int top = box.top();
            // split() keeps empty parts, so a blank line in the caption still takes up its line of
            // height.
            for (const QString &line : panel.PanelText.split(lineBreak)) {
                const QRect lineBox(box.left(), top, box.width(), metrics.height());
                painter.drawText(lineBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    mXPDovan::WordEllipsis(metrics, line, box.width()));
                top += metrics.lineSpacing();
            }
            painter.restore();
        }
    }

    cImageManipulation::PaintTransparentPicture(painter, panel.PanelPicture, x + kPictureIndent,
        qRound((H - picture.height()) / 2.0), picture.width(), picture.height(), 0, 0, SystemColors::resolve(m_maskColor));
}

void xpDovanStatusBar::paintGripper(QPainter &painter) const
{
    using namespace mXPDovan;

    const int W = width();
    const int H = height();
    const auto shade = [this](int offset) { return OffsetColor(m_backColor, offset); };

    // Wipes whatever the panels drew in the corner. The two lines below then restore the stretch
    // of the double line that this fill covered.
    painter.fillRect(QRect(W - kGripperSize, H - kGripperSize, kGripperSize, kGripperSize), shade(0));
    HorizontalLine(painter, W - kGripperSize, W, H - 1, 2, shade(-15));
    HorizontalLine(painter, W - kGripperSize, W, H - 3, 2, shade(-8));

    // Three, two and one dots in the corner, each light with a dark one a
    // pixel up and to the left.
    const QPoint dots[] = {{3, 3}, {7, 3}, {11, 3}, {3, 7}, {7, 7}, {3, 11}};
    // Offsets count back from the bottom right corner. In a bar 200 by 25, the entry {3, 3} puts
    // the light dot at (197, 22) and its dark partner at (196, 21).
    for (const QPoint &dot : dots)
        Dot(painter, W - dot.x(), H - dot.y(), shade(kLightOffset));
    for (const QPoint &dot : dots)
        Dot(painter, W - dot.x() - 1, H - dot.y() - 1, shade(kDarkOffset));
}

// --- Events ---

bool xpDovanStatusBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // The tip is the one the last pointer move chose; it stays up while
        // the pointer stays in that panel.
        const auto *help = static_cast<QHelpEvent *>(event);
        const int panel = panelUnder(help->pos());
        // Ignoring the event lets Qt offer it to the parent widget, which may have a tip of its
        // own.
        if (toolTip().isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // Qt hides the tip once the pointer leaves the rectangle given. Outside the panels an
            // empty one is passed, which sets no such bound.
            QToolTip::showText(help->globalPos(), toolTip(), this, panel ? m_hitRects[std::size_t(panel - 1)] : QRect());
        }
        return true;
    }
    return QWidget::event(event);
}

void xpDovanStatusBar::changeEvent(QEvent *event)
{
    // The new font may come from setFont() or from a parent; either way the captions must be
    // redrawn.
    if (event->type() == QEvent::FontChange)
        DrawStatusBar(false);
    QWidget::changeEvent(event);
}

void xpDovanStatusBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    DrawStatusBar(true);
}

void xpDovanStatusBar::mousePressEvent(QMouseEvent *event)
{
    // Both are reset before the button is checked, so a press of another button while the left one
    // is held cancels the pending click.
    m_pressedPanel = 0;
    m_releaseEndsDoubleClick = false;
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    if (inGripper(point)) {
        startGripperResize(event->globalPosition().toPoint());
        return;
    }
    const int panel = panelUnder(point);
    // A disabled panel leaves m_pressedPanel at 0, so neither the release nor a double click
    // reports it.
    if (panel && panelAt(panel).pEnabled) {
        // Set before the signal goes out, so the state is complete if a handler changes the
        // panels.
        m_pressedPanel = panel;
        emit MouseDownInPanel(panel);
    }
}

void xpDovanStatusBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A release that ends a gripper drag is used up here and makes no click.
    if (m_gripperDrag) {
        m_gripperDrag.reset();
        return;
    }
    // The flag is read and cleared in one step, before the position test, so it is cleared even
    // when the release lies outside the bar.
    const bool endsDoubleClick = std::exchange(m_releaseEndsDoubleClick, false);
    if (endsDoubleClick || !rect().contains(event->position().toPoint()))
        return;
    // Any spot on the bar will do for the release: pressing panel 2 and letting go over panel 3
    // emits Click(2).
    if (const int panel = enabledPressedPanel())
        emit Click(panel);
}

void xpDovanStatusBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt has already delivered this press as a press; it takes the place of a click.
    if (event->button() != Qt::LeftButton || m_gripperDrag)
        return;
    m_releaseEndsDoubleClick = true;
    // Releasing does not clear m_pressedPanel, so the panel of the last press is still known here.
    if (const int panel = enabledPressedPanel())
        emit DblClick(panel);
}

void xpDovanStatusBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_gripperDrag) {
        // The QPointer turns null if the window was destroyed during the drag. After the reset,
        // this move is handled as ordinary hovering.
        if (!m_gripperDrag->form || !(event->buttons() & Qt::LeftButton)) {
            m_gripperDrag.reset(); // the release went elsewhere
        } else {
            // Measured from the start of the drag, not from the previous move, so errors do not
            // add up. Starting at 400 by 300, a pointer moved by (20, -10) gives 420 by 290.
            const QPoint moved = event->globalPosition().toPoint() - m_gripperDrag->startPointer;
            m_gripperDrag->form->resize(m_gripperDrag->startSize + QSize(moved.x(), moved.y()));
            return;
        }
    }
    const QPoint point = event->position().toPoint();
    // Tested before the panels, so over the gripper the tip keeps its last text even where a panel
    // lies beneath.
    if (inGripper(point)) {
        setCursor(Qt::SizeFDiagCursor);
        return;
    }
    unsetCursor();
    // Outside every panel the tip stays what it was.
    if (const int panel = panelUnder(point))
        setToolTip(panelAt(panel).ToolTipTxt);
}

void xpDovanStatusBar::startGripperResize(const QPoint &globalPointer)
{
    QWidget *form = hostForm();
    if (!form)
        return;
    // The window manager runs the sizing where it can; otherwise follow the
    // pointer ourselves until the button comes up.
    if (QWindow *handle = form->windowHandle(); handle && handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge))
        return;
    // Global coordinates are needed because the bar moves along with the window's bottom edge,
    // which would shift local ones during the drag.
    m_gripperDrag = GripperDrag {form, globalPointer, form->size()};
}

// --- Stored properties ---

void xpDovanStatusBar::ReadProperties(const PropertyBag &bag)
{
    // The && chain applies each value through its setter as soon as it is read and stops at the
    // first failure. A missing key here takes its default, so only an unreadable value stops it.
    const bool settingsRead
        = load(read(bag, u"BackColor"_s, StoredValue::toColor, kDefaultBackColor), [this](auto v) { setBackColor(v); })
        && load(read(bag, u"ForeColor"_s, StoredValue::toColor, kDefaultForeColor), [this](auto v) { setForeColor(v); })
        && load(read(bag, u"ForeColorDissabled"_s, StoredValue::toColor, kDefaultForeColorDisabled),
            [this](auto v) { setForeColorDissabled(v); })
        // A missing font leaves the host's, which an empty font inherits.
        && load(read(bag, u"Font"_s, StoredValue::toFont, QFont()), [this](const QFont &v) { setFont(v); })
        && load(read(bag, u"NumberOfPanels"_s, toPanelCount, 0),
            [this](std::size_t count) {
                // Replaces the existing panels with blank ones, so the count must be applied
                // before the loop below fills them in. The redraw brings m_hitRects to the new
                // length.
                m_panels.assign(count, cPanels());
                DrawStatusBar(true);
            })
        && load(read(bag, u"MaskColor"_s, StoredValue::toColor, kDefaultMaskColor), [this](auto v) { setMaskColor(v); })
        && load(read(bag, u"ShowGripper"_s, StoredValue::toBool, true), [this](bool v) { setShowGripper(v); });
    if (!settingsRead)
        return;

    bool panelRead = true;
    // With three panels stored and pText2 missing, panel 1 is complete, panel 2 has its width and
    // tip text, and panel 3 stays blank.
    for (int n = 1; panelRead && n <= NumberOfPanels(); ++n) {
        cPanels &panel = panelAt(n);
        panelRead = load(read(bag, panelKey(u"PWidth", n), StoredValue::toInt), [&](int v) { panel.ClientWidth = v; })
            && load(read(bag, panelKey(u"pTTText", n), StoredValue::toText), [&](const QString &v) { panel.ToolTipTxt = v; })
            && load(read(bag, panelKey(u"pText", n), StoredValue::toText), [&](const QString &v) { panel.PanelText = v; })
            && load(read(bag, panelKey(u"pEnabled", n), StoredValue::toBool), [&](bool v) { panel.pEnabled = v; })
            && load(read(bag, panelKey(u"PanelPicture", n), toPicture), [&](const QPixmap &v) { panel.PanelPicture = v; });
    }
    // The loop writes the fields directly instead of using the setters, so one layout at the end
    // serves the whole set, including a set cut short.
    DrawStatusBar(true);
}

void xpDovanStatusBar::WriteProperties(PropertyBag &bag) const
{
    // The colours are written unresolved, so a system colour is still a system colour after
    // reloading.
    bag.set(u"BackColor"_s, m_backColor);
    bag.set(u"ForeColor"_s, m_foreColor);
    bag.set(u"ForeColorDissabled"_s, m_foreColorDisabled);
    // This is the font in effect, inherited parts included; reading it back sets it explicitly on
    // the bar.
    bag.set(u"Font"_s, font());
    bag.set(u"NumberOfPanels"_s, NumberOfPanels());
    bag.set(u"MaskColor"_s, m_maskColor);
    bag.set(u"ShowGripper"_s, m_showGripper);
    // Numbered from 1 like the reading loop. All five keys are written for each panel because
    // reading has no fallback for them.
    for (int n = 1; n <= NumberOfPanels(); ++n) {
        const cPanels &panel = panelAt(n);
        bag.set(panelKey(u"PWidth", n), panel.ClientWidth);
        bag.set(panelKey(u"pText", n), panel.PanelText);
        bag.set(panelKey(u"pTTText", n), panel.ToolTipTxt);
        bag.set(panelKey(u"pEnabled", n), panel.pEnabled);
        // A panel without a picture stores a null pixmap, which toPicture accepts as a readable
        // value.
        bag.set(panelKey(u"PanelPicture", n), QVariant::fromValue(panel.PanelPicture));
    }
}
