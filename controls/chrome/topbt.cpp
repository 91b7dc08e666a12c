/*
 * Shows one of twelve numbered glyph pictures and turns mouse and key input into signals. The kind
 * and a look together give a picture number, which showLook stores and paintEvent later draws. A
 * press records its button, and the release that follows reads that record to decide whether to
 * emit Click. Changes of kind, enabled state or tool tip refresh the picture, the accessible name
 * or both.
 */
#include "chrome/topbt.h"

#include "common/accessiblename.h"
#include "common/controlargs.h"
#include "common/storedvalue.h"
#include "platform/propertybag.h"

#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

using namespace Qt::StringLiterals;

// Resources in a static library must be registered by hand, from outside
// any namespace.
static void initGlyphResources()
{
    Q_INIT_RESOURCE(glyphs);
}

namespace {

const QList<QImage> &glyphPictures()
{
    // Loaded on the first call and shared by all buttons from then on. A picture that fails to
    // load still takes its place as a null image, so the later numbers stay right.
    static const QList<QImage> pictures = [] {
        initGlyphResources();
        QList<QImage> loaded;
        for (int number = 1; number <= 12; ++number)
            loaded << QImage(u":/glyphs/image%1.png"_s.arg(number));
        return loaded;
    }();
    return pictures;
}

bool isKind(int value)
{
    return value >= TopBt::Close && value <= TopBt::Minimise2;
}

// What a button without a tool tip is, for a screen reader.
QString kindName(int value)
{
    switch (value) {
    case TopBt::Close:
        return u"关闭"_s;
    case TopBt::Maximise:
        return u"最大化"_s;
    case TopBt::Minimise:
    case TopBt::Minimise2:
        return u"最小化"_s;
    default:
        return QString();
    }
}

} // namespace

TopBt::TopBt(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    updateAccessibleName();
}

QImage TopBt::picture(int number)
{
    const QList<QImage> &pictures = glyphPictures();
    // Numbers start at 1 and list positions at 0; a number outside the list gives a null image,
    // which paints nothing.
    return number >= 1 && number <= pictures.size() ? pictures.at(number - 1) : QImage();
}

void TopBt::setValue(int value)
{
    m_value = value;
    updateAccessibleName();
    showLook(Normal);
    emit PropertyChanged(u"Value"_s);
}

void TopBt::ReadProperties(const PropertyBag &bag)
{
    m_value = StoredValue::readInt(bag, u"Value"_s, 0);
    updateAccessibleName();
    // The kind is already stored here, because a change of enabled state comes back through
    // changeEvent and picks a picture from it.
    setEnabled(StoredValue::readBool(bag, u"Enabled"_s, true));
    // The enabled state may not have changed, yet the loaded kind must show.
    showStateLook();
}

void TopBt::WriteProperties(PropertyBag &bag) const
{
    bag.WriteProperty(u"Value"_s, m_value, 0);
    bag.WriteProperty(u"Enabled"_s, isEnabled(), true);
}

void TopBt::showLook(Look look)
{
    // Without this check a kind of 4 would ask for picture 13, past the last one.
    if (!isKind(m_value))
        return;
    // Three pictures a kind: Maximise (2) with Pressed (1) gives 3 * 2 + 1 + 1 = 8.
    m_picture = pictureNumber(m_value, look);
    update();
}

void TopBt::showStateLook()
{
    showLook(isEnabled() ? Normal : Disabled);
}

void TopBt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, picture(m_picture));
}

void TopBt::mousePressEvent(QMouseEvent *event)
{
    // Recorded before the right button returns, so its release cannot find an earlier left press
    // here and click.
    m_lastButton = ControlArgs::mouseButton(event->button());
    update();
    if (event->button() == Qt::RightButton)
        return;
    showLook(Pressed);
    const QPointF at = event->position();
    emit MouseDown(m_lastButton, ControlArgs::shiftState(event->modifiers()), float(at.x()), float(at.y()));
}

void TopBt::mouseReleaseEvent(QMouseEvent *event)
{
    showLook(Normal);
    const QPointF at = event->position();
    emit MouseUp(
        ControlArgs::mouseButton(event->button()), ControlArgs::shiftState(event->modifiers()), float(at.x()), float(at.y()));
    // A click is a release over the button; only the left button's counts.
    if (rect().contains(at.toPoint()) && m_lastButton == ControlArgs::LeftButton) {
        // The close button's handler may take the button away with its form.
        const QPointer<TopBt> alive(this);
        emit Click();
        if (alive)
            update();
    }
}

void TopBt::keyPressEvent(QKeyEvent *event)
{
    emit KeyDown(event->key(), ControlArgs::shiftState(event->modifiers()));
}

void TopBt::keyReleaseEvent(QKeyEvent *event)
{
    emit KeyUp(event->key(), ControlArgs::shiftState(event->modifiers()));
}

bool TopBt::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTipChange)
        updateAccessibleName();
    return QWidget::event(event);
}

void TopBt::updateAccessibleName()
{
    // Known by its tool tip, else by its kind.
    AccessibleName::follow(this, QString(), kindName(m_value));
}

void TopBt::changeEvent(QEvent *event)
{
    // Qt also sends this when a parent widget is enabled or disabled.
    if (event->type() == QEvent::EnabledChange)
        showStateLook();
    QWidget::changeEvent(event);
}
