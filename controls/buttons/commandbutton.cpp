/*
 * Turns Qt input events into the button's mouse, key and Click signals, and paints from the state
 * those events leave behind. Setters such as setCaption write a field, emit PropertyChanged and
 * call Refresh, whereas loading goes through the storedProperties table, which writes many fields
 * directly. Refresh only schedules painting; paintEvent then draws a face() snapshot and keeps the
 * layout for the rect getters. Hovering starts in mouseMoveEvent and ends in checkPointer, which a
 * timer runs meanwhile. A signal handler may delete the button, so handlers that still need
 * members after an emit check a QPointer first.
 */
#include "buttons/commandbutton.h"

#include "common/accessiblename.h"
#include "common/controlargs.h"
#include "common/storedvalue.h"
#include "platform/propertybag.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

namespace {

// The desktop's virtual-key numbering, which the key events carry.
int keyCode(const QKeyEvent *event)
{
    // Qt's codes for digits and letters equal their ASCII codes (Key_A is 65), so they pass
    // through unchanged.
    const int key = event->key();
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    // Qt numbers the function keys consecutively, so an offset is enough: F1 gives 112, F5 gives
    // 116 and F24 gives 135.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return CommandButton::KeyReturn;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return CommandButton::KeyEscape;
    case Qt::Key_Space:
        return CommandButton::KeySpace;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Menu:
        return 93;
    default:
        // Keys not listed keep their code when it lies in the ASCII range. Qt's special keys lie
        // far above it and become 0, so a handler can receive KeyDown with code 0.
        return key < 0x80 ? key : 0;
    }
}

// Codes without a case, 1 and 4 among them, give the arrow. Codes 0 and 99 never get here, because
// applyMousePointer deals with them first.
Qt::CursorShape cursorShape(int code)
{
    switch (code) {
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 5:
    case 15:
        return Qt::SizeAllCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 10:
        return Qt::UpArrowCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 14:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

CommandButton::CommandButton(const NewButton &defaults, QWidget *parent)
    : QWidget(parent)
    , m_new(defaults)
    , m_overTimer(new QTimer(this))
{
    // StrongFocus accepts focus by Tab and by click. Mouse tracking delivers moves with no button
    // held, and without it mouseMoveEvent could not notice the pointer entering.
    // WA_OpaquePaintEvent stops Qt from erasing the widget before a paint, so drawBackground has
    // to cover the whole area or old pixels stay visible.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(kMinimumSide, kMinimumSide);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_overTimer->setInterval(kHoverInterval);
    connect(m_overTimer, &QTimer::timeout, this, &CommandButton::checkPointer);
    // Only the shared fields are set here. The virtual initOwnProperties waits for InitProperties,
    // since a virtual call in this constructor would not reach the derived kind.
    resetCommonProperties();
}

// Writes the fields directly, so nothing is announced or redrawn. The cursor is not touched
// either; InitProperties calls applyMousePointer afterwards for that.
void CommandButton::resetCommonProperties()
{
    // The name is read once, so it must be set before InitProperties runs; a later setObjectName
    // leaves the caption as it is.
    m_caption = objectName();
    AccessibleName::follow(this, m_caption);
    m_picturePosition = 1;
    m_picture = m_normalPicture = m_pictureHover = ButtonPicture();
    m_pictureWidth = m_pictureHeight = 16;
    m_pictureSize = m_new.pictureSize;
    m_originalPicSize = QSize(0, 0);
    m_foreColor = m_new.foreColor;
    m_maskColor = 0;
    m_backColor = 0x8000000Fu;
    m_transparentBG = false;
    m_mousePointer = 0;
    m_mouseIcon = QPixmap();
}

// Properties ---------------------------------------------------------------

void CommandButton::setCaption(const QString &caption)
{
    m_caption = caption;
    AccessibleName::follow(this, m_caption);
    markChanged(QStringLiteral("Caption"));
    Refresh();
}

void CommandButton::setPicturePosition(int position)
{
    m_picturePosition = position;
    markChanged(QStringLiteral("PicturePosition"));
    Refresh();
}

// Replaces both the shown picture and the one checkPointer restores when the pointer leaves.
void CommandButton::setPicture(const ButtonPicture &picture)
{
    m_picture = m_normalPicture = picture;
    // With no picture the own size counts as 32 x 32. Under rule 2 the drawn size follows at once:
    // a 48 x 48 picture sets width and height to 48, while under rules 0 and 1 both stay as they
    // were.
    m_originalPicSize = picture.isNull() ? QSize(32, 32) : picture.ownSize();
    if (m_pictureSize == 2) {
        m_pictureWidth = m_originalPicSize.width();
        m_pictureHeight = m_originalPicSize.height();
    }
    markChanged(QStringLiteral("Picture"));
    Refresh();
}

// Needs no redraw, because the new picture is first shown at the next entry, when mouseMoveEvent
// copies it to m_picture.
void CommandButton::setPictureHover(const ButtonPicture &picture)
{
    m_pictureHover = picture;
    markChanged(QStringLiteral("PictureHover"));
}

// Leaves the PictureSize rule alone, so the width lasts only until setPictureSize applies a rule
// from 0 to 2, or setPicture runs under rule 2. The same holds for the height.
void CommandButton::setPictureWidth(int width)
{
    m_pictureWidth = width;
    markChanged(QStringLiteral("PictureWidth"));
    Refresh();
}

void CommandButton::setPictureHeight(int height)
{
    m_pictureHeight = height;
    markChanged(QStringLiteral("PictureHeight"));
    Refresh();
}

void CommandButton::setPictureSize(int rule)
{
    m_pictureSize = rule;
    setPictureSizeFromRule();
    markChanged(QStringLiteral("PictureSize"));
    Refresh();
}

// Derives the drawn size from the rule; any rule other than 0, 1 or 2 keeps the current width and
// height.
void CommandButton::setPictureSizeFromRule()
{
    switch (m_pictureSize) {
    case 0:
        m_pictureWidth = m_pictureHeight = 16;
        break;
    case 1:
        m_pictureWidth = m_pictureHeight = 32;
        break;
    case 2: {
        // Asks m_normalPicture rather than m_picture, so a hover picture on show does not affect
        // the result. The null check matters because m_originalPicSize may be 0 x 0 after a reset
        // or hold loaded numbers that belong to no picture.
        const QSize own = m_normalPicture.isNull() ? QSize(32, 32) : m_originalPicSize;
        m_pictureWidth = own.width();
        m_pictureHeight = own.height();
        break;
    }
    default:
        break;
    }
}

void CommandButton::setForeColor(std::uint32_t color)
{
    m_foreColor = color;
    markChanged(QStringLiteral("ForeColor"));
    Refresh();
}

void CommandButton::setMaskColor(std::uint32_t color)
{
    m_maskColor = color;
    markChanged(QStringLiteral("MaskColor"));
    Refresh();
}

void CommandButton::setTransparentBG(bool transparent)
{
    m_transparentBG = transparent;
    markChanged(QStringLiteral("TransparentBG"));
    Refresh();
}

// Neither announces nor redraws, unlike the other colour setters; a derived kind that calls this
// has to do both itself where they are wanted.
void CommandButton::setBackColorValue(std::uint32_t color)
{
    m_backColor = color;
}

void CommandButton::setMousePointer(int code)
{
    m_mousePointer = code;
    applyMousePointer();
    markChanged(QStringLiteral("MousePointer"));
}

// The icon shows only while the pointer code is 99, but it is kept under other codes, so code and
// icon may be set in either order.
void CommandButton::setMouseIcon(const QPixmap &icon)
{
    m_mouseIcon = icon;
    applyMousePointer();
    markChanged(QStringLiteral("MouseIcon"));
}

// Code 0, and 99 without an icon, drop the button's own cursor so that it inherits the parent's.
// Must run after any direct write to m_mousePointer or m_mouseIcon.
void CommandButton::applyMousePointer()
{
    if (m_mousePointer == MousePointerCustom && !m_mouseIcon.isNull())
        setCursor(QCursor(m_mouseIcon));
    else if (m_mousePointer == 0 || m_mousePointer == MousePointerCustom)
        unsetCursor();
    else
        setCursor(cursorShape(m_mousePointer));
}

void CommandButton::setDefault(bool isDefault)
{
    // The default state is simply whether shortcuts exist. Without this check, a repeated
    // setDefault(true) would add a second pair for the same keys, and Qt reports such a clash as
    // ambiguous instead of activating either.
    if (isDefault == this->isDefault())
        return;
    if (!isDefault) {
        // qDeleteAll frees the shortcuts but leaves their pointers in the list, so it must be
        // cleared too, or isDefault would stay true over dangling pointers.
        qDeleteAll(m_defaultKeys);
        m_defaultKeys.clear();
        return;
    }
    // Qt treats the main Return key and the keypad's Enter as different keys, so each gets a
    // shortcut. A QShortcut covers the whole window by default, which lets the key work while
    // another widget has the focus.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this] { AccessKeyPress(KeyReturn); });
        m_defaultKeys << shortcut;
    }
}

void CommandButton::setCancel(bool isCancel)
{
    if (isCancel == this->isCancel())
        return;
    if (!isCancel) {
        // The pointer doubles as the isCancel state, so it has to be nulled along with the delete.
        delete m_cancelKey;
        m_cancelKey = nullptr;
        return;
    }
    m_cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(m_cancelKey, &QShortcut::activated, this, [this] { AccessKeyPress(KeyEscape); });
}

void CommandButton::AccessKeyPress(int keyAscii)
{
    // Tests isEnabled rather than Enabled, so a button inside a disabled parent does not click
    // either. No pressed look and no mouse or key signals accompany this Click.
    if ((keyAscii == KeyReturn || keyAscii == KeyEscape) && isEnabled())
        emit Click();
}

// Also ends the released look of a dragged-off press, so code that wants that look must set the
// flag after calling this, as checkPointer does.
void CommandButton::Refresh()
{
    m_showReleasedLook = false;
    update();
}

QSize CommandButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // The huge rectangle keeps the measurement from being limited by the button's present size.
    const QSize caption = ButtonDrawing::MeasureCaption(metrics, m_caption, QRect(0, 0, 1 << 16, 1 << 16), QRect()).size();
    QSize content = caption;
    if (!m_picture.isNull()) {
        const QSize picture(m_pictureWidth, m_pictureHeight);
        // Above or below, heights add up with a gap of 4; beside the caption, widths do. A 60 x 15
        // caption with a 16 x 16 picture on its left gives 80 x 16, and 92 x 26 after the margin
        // below; with the picture above it gives 60 x 35, then 72 x 45.
        content = (m_picturePosition == 0 || m_picturePosition == 3)
            ? QSize(std::max(caption.width(), picture.width()), caption.height() + 4 + picture.height())
            : QSize(caption.width() + 4 + picture.width(), std::max(caption.height(), picture.height()));
    }
    return (content + QSize(12, 10)).expandedTo(QSize(kMinimumSide, kMinimumSide));
}

// Stored properties ---------------------------------------------------------

QFont CommandButton::hostFont() const
{
    // Serves as both the default of the stored Font and the font a loaded one is compared with.
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

namespace {

// Wraps a fixed value as a callable, so that fixed defaults fit the same slot as those worked out
// on demand, such as the host's font.
std::function<QVariant()> constant(const QVariant &value)
{
    return [value] { return value; };
}

} // namespace

// The lambdas keep a raw pointer to the field, so an entry must not outlive its button. The
// default serves twice: for a key that is absent and for a value that toInt cannot read.
CommandButton::StoredProperty CommandButton::intProperty(const QString &key, int missing, int *field)
{
    return StoredProperty {key, constant(missing), [field] { return QVariant(*field); },
        [field, missing](const QVariant &v) { *field = StoredValue::toInt(v).value_or(missing); }};
}

CommandButton::StoredProperty CommandButton::boolProperty(const QString &key, bool missing, bool *field)
{
    return StoredProperty {key, constant(missing), [field] { return QVariant(*field); },
        [field, missing](const QVariant &v) { *field = StoredValue::toBool(v).value_or(missing); }};
}

CommandButton::StoredProperty CommandButton::colorProperty(const QString &key, std::uint32_t missing, std::uint32_t *field)
{
    return StoredProperty {key, constant(StoredValue::fromColor(missing)), [field] { return StoredValue::fromColor(*field); },
        [field, missing](const QVariant &v) { *field = StoredValue::toColor(v).value_or(missing); }};
}

// Builds a fresh table on each call; its order is the order of both loading and saving. The
// entries capture this or field pointers and are meant for use on the spot.
QList<CommandButton::StoredProperty> CommandButton::storedProperties()
{
    const auto pictureProperty
        = [&](const QString &key, const std::function<void(const ButtonPicture &)> &load, const ButtonPicture *field) {
              // The default is an invalid QVariant, which is also what toVariant gives for no
              // picture, so WriteProperties removes the key in that case.
              return StoredProperty {key, [] { return QVariant(); }, [field] { return field->toVariant(); },
                  [load](const QVariant &v) { load(ButtonPicture::fromVariant(v)); }};
          };

    // Picture saves m_normalPicture, so saving while the pointer is over the button does not store
    // the hover picture. Picture loads bypass setPicture, which leaves the separately stored sizes
    // in force. Enabled and Font do go through the widget's setters and so pass through
    // changeEvent.
    return {
        {QStringLiteral("Caption"), [this] { return QVariant(objectName()); }, [this] { return QVariant(m_caption); },
            [this](const QVariant &v) {
                // Skipping setCaption avoids PropertyChanged during a load, but the accessible
                // name must then be updated by hand.
                m_caption = v.toString();
                AccessibleName::follow(this, m_caption);
            }},
        intProperty(QStringLiteral("PicturePosition"), 1, &m_picturePosition),
        pictureProperty(
            QStringLiteral("Picture"), [this](const ButtonPicture &p) { m_picture = m_normalPicture = p; }, &m_normalPicture),
        intProperty(QStringLiteral("PictureWidth"), 16, &m_pictureWidth),
        intProperty(QStringLiteral("PictureHeight"), 16, &m_pictureHeight),
        intProperty(QStringLiteral("PictureSize"), 1, &m_pictureSize),
        StoredProperty {QStringLiteral("OriginalPicSizeW"), constant(16), [this] { return QVariant(OriginalPicSizeW()); },
            [this](const QVariant &v) { m_originalPicSize.setWidth(StoredValue::toInt(v).value_or(16)); }},
        StoredProperty {QStringLiteral("OriginalPicSizeH"), constant(16), [this] { return QVariant(OriginalPicSizeH()); },
            [this](const QVariant &v) { m_originalPicSize.setHeight(StoredValue::toInt(v).value_or(16)); }},
        pictureProperty(
            QStringLiteral("PictureHover"), [this](const ButtonPicture &p) { m_pictureHover = p; }, &m_pictureHover),
        {QStringLiteral("Enabled"), constant(true), [this] { return QVariant(Enabled()); },
            [this](const QVariant &v) { setEnabled(StoredValue::toBool(v).value_or(true)); }},
        {QStringLiteral("Font"), [this] { return QVariant(hostFont()); }, [this] { return QVariant(font()); },
            [this](const QVariant &v) {
                // The host's own font is inherited rather than copied, so the
                // button follows later changes of it.
                const QFont stored = v.value<QFont>();
                // Setting a default QFont clears the widget's own font, so changeEvent does not
                // report Font as changed. A value that is not a font is treated the same way.
                setFont(!v.canConvert<QFont>() || stored == hostFont() ? QFont() : stored);
            }},
        {QStringLiteral("MouseIcon"), [] { return QVariant(); },
            [this] { return m_mouseIcon.isNull() ? QVariant() : QVariant(m_mouseIcon); },
            [this](const QVariant &v) { m_mouseIcon = v.value<QPixmap>(); }},
        intProperty(QStringLiteral("MousePointer"), 0, &m_mousePointer),
        colorProperty(QStringLiteral("BackColor"), 0x8000000Fu, &m_backColor),
        colorProperty(QStringLiteral("ForeColor"), m_new.foreColor, &m_foreColor),
        colorProperty(QStringLiteral("MaskColor"), 0, &m_maskColor),
        boolProperty(QStringLiteral("TransparentBG"), false, &m_transparentBG),
    };
}

// Appends the property when the key is not in the list.
void CommandButton::insertBefore(QList<StoredProperty> &list, const QString &key, StoredProperty property)
{
    qsizetype index = 0;
    while (index < list.size() && list.at(index).key != key)
        ++index;
    list.insert(index, std::move(property));
}

void CommandButton::InitProperties()
{
    // Shared values come first, so that initOwnProperties further down can rely on them or replace
    // them.
    resetCommonProperties();
    setEnabled(true);
    setFont(QFont());
    applyMousePointer();
    initOwnProperties();
    Refresh();
}

void CommandButton::ReadProperties(const PropertyBag &bag)
{
    // Defaults are computed during the read, so Caption and Font fall back to the current object
    // name and host font.
    for (const StoredProperty &property : storedProperties())
        property.load(bag.ReadProperty(property.key, property.missing()));
    // The table wrote pointer code and icon straight to their fields, so the cursor is set once
    // both are in.
    applyMousePointer();
    // The resize step: enforce the minimum, rebuild the shape, redraw.
    resize(size().expandedTo(QSize(kMinimumSide, kMinimumSide)));
    // Called explicitly because resize sends no event when the size stays the same, and derived
    // shapes may depend on properties just loaded.
    updateShape();
    Refresh();
}

void CommandButton::WriteProperties(PropertyBag &bag) const
{
    // The table's getters do not change the button.
    for (const StoredProperty &property : const_cast<CommandButton *>(this)->storedProperties()) {
        // An invalid value means there is nothing to store. Removing the key clears what an
        // earlier save left in the same bag, such as a picture since taken away.
        const QVariant value = property.value();
        if (value.isValid())
            bag.WriteProperty(property.key, value, property.missing());
        else
            bag.remove(property.key);
    }
}

// Drawing -------------------------------------------------------------------

ButtonDrawing::ButtonFace CommandButton::face() const
{
    // Enabled reports only the button's own state, so a button disabled merely through its parent
    // is still drawn as enabled. The picture is the one on show, hover or normal.
    ButtonDrawing::ButtonFace face;
    face.caption = m_caption;
    face.foreColor = m_foreColor;
    face.enabled = Enabled();
    face.pressed = looksPressed();
    face.picture = m_picture;
    face.picturePosition = m_picturePosition;
    face.pictureSize = QSize(m_pictureWidth, m_pictureHeight);
    face.originalPicSize = m_originalPicSize;
    face.maskColor = m_maskColor;
    return face;
}

void CommandButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The font must be on the painter before its metrics are used for the layout. The layout is
    // stored here, so CaptionRect and its siblings describe the last paint, not changes still
    // waiting for one.
    painter.setFont(font());
    drawBackground(painter);
    const ButtonDrawing::ButtonFace current = face();
    m_layout = ButtonDrawing::ComputeLayout(painter.fontMetrics(), current, size(), pictureLeftEdge());
    if (m_layout.picture)
        ButtonDrawing::DrawPictureContent(painter, current, *m_layout.picture);
    ButtonDrawing::DrawCaptionText(painter, current, m_layout.caption);
}

void CommandButton::resizeEvent(QResizeEvent *)
{
    // The shape comes first, so the repaint that Refresh schedules sees the new one.
    updateShape();
    Refresh();
}

void CommandButton::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
        if (!isEnabled()) {
            // A button disabled while held (say from its own Click handler)
            // never sees the release; it must not come back pressed.
            m_isPressed = false;
            // With the key's release lost as well, a latch left set would swallow the first Enter
            // or Space after the button is enabled again.
            m_keyLatch = false;
        }
        // Qt sends EnabledChange for a parent's change too. Disabling the parent leaves Enabled()
        // true and equal to m_ownEnabled, so the button redraws but PropertyChanged is not emitted
        // for a property that did not change.
        if (Enabled() != m_ownEnabled) {
            m_ownEnabled = Enabled();
            markChanged(QStringLiteral("Enabled"));
        }
        Refresh();
        break;
    case QEvent::FontChange:
        // WA_SetFont is set only when the button has a font of its own; a change inherited from
        // the host redraws without being announced.
        if (testAttribute(Qt::WA_SetFont))
            markChanged(QStringLiteral("Font"));
        Refresh();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::ParentChange:
        Refresh(); // the host's ambient properties changed
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

// Input ---------------------------------------------------------------------

bool CommandButton::event(QEvent *event)
{
    // A button without a caption is known by its tool tip.
    if (event->type() == QEvent::ToolTipChange)
        AccessibleName::follow(this, m_caption);
    // Enter on the focused button is its own key, not the default button's.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as an ordinary press to keyPressEvent
        // instead of matching it against the window's shortcuts.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// Needed because Qt keeps sending moves and the release to the pressed widget after the pointer
// has left it. The far edges are excluded: at width 100, x = 99.5 is inside and x = 100 is not.
bool CommandButton::inside(QPointF position) const
{
    return position.x() >= 0 && position.x() < width() && position.y() >= 0 && position.y() < height();
}

void CommandButton::focusInEvent(QFocusEvent *)
{
    m_hasFocus = true;
    Refresh();
}

void CommandButton::focusOutEvent(QFocusEvent *)
{
    m_hasFocus = false;
    // After the focus has gone, the release of a held Space goes to another widget, so the pressed
    // look has to end here.
    m_isPressed = false;
    Refresh();
}

void CommandButton::press(const Press &press)
{
    // The right button is reported through MouseDown but never shows the button as pressed.
    if (press.button != RightButton) {
        m_isPressed = true;
        Refresh();
    }
    emit MouseDown(press.button, press.shift, press.x, press.y);
}

void CommandButton::mousePressEvent(QMouseEvent *event)
{
    const int button = ControlArgs::mouseButton(event->button());
    // A zero means a button the control does not report; ignoring the event passes it to the
    // parent.
    if (!button) {
        event->ignore();
        return;
    }
    const QPointF at = event->position();
    // Kept for two later uses: a double click replays it, and MouseOut takes its shift state from
    // it.
    m_lastPress = Press {button, ControlArgs::shiftState(event->modifiers()), float(at.x()), float(at.y())};
    press(m_lastPress);
}

void CommandButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click comes as this event alone; replaying
    // the first press lets the release that follows click again.
    if (!ControlArgs::mouseButton(event->button())) {
        event->ignore();
        return;
    }
    // MouseDown therefore repeats the button, shift state and position of the first press, not
    // those of this event.
    press(m_lastPress);
}

void CommandButton::mouseReleaseEvent(QMouseEvent *event)
{
    const int button = ControlArgs::mouseButton(event->button());
    if (!button) {
        event->ignore();
        return;
    }
    const QPointF at = event->position();
    const int shift = ControlArgs::shiftState(event->modifiers());
    // Cleared before Click goes out, so a handler already finds IsPressed false.
    m_isPressed = false;
    if (button != RightButton) {
        Refresh();
        // Left and middle buttons both click, but only when released over the button; a release
        // outside still emits MouseUp. Click comes before MouseUp.
        if (inside(at)) {
            const QPointer<CommandButton> alive(this);
            emit Click();
            if (!alive)
                return;
        }
    }
    emit MouseUp(button, shift, float(at.x()), float(at.y()));
}

void CommandButton::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    const int shift = ControlArgs::shiftState(event->modifiers());
    // Runs once per visit, since m_isHovering stays true until checkPointer clears it. Dragging a
    // held button back on also counts as a new visit, and the Refresh below then restores the
    // pressed look.
    if (inside(at) && !m_isHovering) {
        m_overTimer->start();
        m_isHovering = true;
        if (!m_pictureHover.isNull())
            m_picture = m_pictureHover;
        const QPointer<CommandButton> alive(this);
        emit MouseIn(shift);
        if (!alive)
            return;
        // Show the hover look at once, without re-entering the event loop.
        Refresh();
        // Refresh alone would leave the paint waiting for the event loop.
        repaint();
    }
    // Also emitted for moves outside the button while a mouse button is held.
    emit MouseMove(ControlArgs::mouseButtons(event->buttons()), shift, float(at.x()), float(at.y()));
}

// Polls every kHoverInterval (100 ms) during a visit. A pointer that leaves after 30 ms and is
// back at 80 ms is still found over the button, so neither MouseOut nor a second MouseIn is
// emitted. Another widget covering the button counts as leaving.
void CommandButton::checkPointer()
{
    if (QApplication::widgetAt(QCursor::pos()) == this)
        return;
    m_overTimer->stop();
    m_isHovering = false;
    m_picture = m_normalPicture;
    const QPointer<CommandButton> alive(this);
    // A timer tick carries no modifier state, so the last press supplies it; before any press it
    // is 0.
    emit MouseOut(m_lastPress.shift);
    if (!alive)
        return;
    Refresh();
    // Must follow Refresh, which clears this flag. The paint scheduled there runs later and so
    // already sees it.
    if (m_isPressed)
        m_showReleasedLook = true;
}

void CommandButton::keyPressEvent(QKeyEvent *event)
{
    const int code = keyCode(event);
    const int shift = ControlArgs::shiftState(event->modifiers());
    const QPointer<CommandButton> alive(this);
    // The latch makes a held key click once: the first press of Space clicks and sets it, and
    // auto-repeated presses then emit only KeyDown and KeyPress until the release clears it. Click
    // is emitted on the press, ahead of KeyDown.
    if (!m_keyLatch) {
        if (code == KeySpace) {
            m_isPressed = true;
            Refresh();
        }
        if (code == KeyReturn || code == KeySpace) {
            emit Click();
            if (!alive)
                return;
        }
    }
    // A button disabled by its Click handler never sees this key go up.
    m_keyLatch = isEnabled();
    emit KeyDown(code, shift);
    if (!alive)
        return;
    // One KeyPress per character of text; keys that produce no text, such as the arrows, emit
    // none.
    for (const QChar character : event->text()) {
        emit KeyPress(character.unicode());
        if (!alive)
            return;
    }
    // Keys the button has no use for go on to the host (Esc closes a dialog).
    if (code != KeyReturn && code != KeySpace)
        event->ignore();
}

void CommandButton::keyReleaseEvent(QKeyEvent *event)
{
    // Auto-repeat sends a release before each repeated press; the key is
    // still down, so the latch holds.
    if (event->isAutoRepeat())
        return;
    const int code = keyCode(event);
    if (code == KeySpace) {
        // Only Space set the pressed look in keyPressEvent, so only its release takes it back. The
        // click already happened on the press.
        m_isPressed = false;
        Refresh();
    }
    m_keyLatch = false;
    // Nothing after this signal touches the button, only the event, so no QPointer is needed here.
    emit KeyUp(code, ControlArgs::shiftState(event->modifiers()));
    if (code != KeySpace)
        event->ignore();
}
