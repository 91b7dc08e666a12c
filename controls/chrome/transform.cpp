#include "chrome/transform.h"

#include "common/pixeldrawing.h"
#include "common/storedvalue.h"
#include "platform/platform.h"
#include "platform/propertybag.h"
#include "platform/systemcolors.h"
#include "platform/windowsystem.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include <vector>

using namespace Qt::StringLiterals;

TransForm::TransForm(QWidget *form)
    : QObject(form)
    , m_form(form)
{
    Q_ASSERT(form);
    form->installEventFilter(this);
}

void TransForm::setMaskColor(std::uint32_t oleColor)
{
    m_maskColor = oleColor;
    emit PropertyChanged(u"MaskColor"_s);
}

void TransForm::setTransparent(bool transparent)
{
    m_transparent = transparent;
    rebuildShape();
    emit PropertyChanged(u"Transparent"_s);
}

void TransForm::setAutoDrag(int mode)
{
    m_autoDrag = mode;
    emit PropertyChanged(u"AutoDrag"_s);
}

void TransForm::ReadProperties(const PropertyBag &bag)
{
    m_autoDrag = StoredValue::readInt(bag, u"AutoDrag"_s, DragWhileTransparent);
    m_transparent = StoredValue::readBool(bag, u"Transparent"_s, true);
    m_maskColor = StoredValue::readColor(bag, u"MaskColor"_s, kDefaultMaskColor);
    checkOnePerForm();
    rebuildShape();
}

void TransForm::WriteProperties(PropertyBag &bag) const
{
    bag.WriteProperty(u"AutoDrag"_s, m_autoDrag, int(DragWhileTransparent));
    bag.WriteProperty(u"Transparent"_s, m_transparent, true);
    bag.WriteProperty(u"MaskColor"_s, StoredValue::fromColor(m_maskColor), StoredValue::fromColor(kDefaultMaskColor));
}

void TransForm::checkOnePerForm()
{
    if (!m_form)
        return;
    const QList<TransForm *> onForm = m_form->findChildren<TransForm *>(Qt::FindDirectChildrenOnly);
    if (onForm.size() < 2)
        return;
    MsgBox(m_form,
        u"Only one TransForm control is allowed or needed on a single form.\n\n"
        u"All TransForm functionality will be disabled for this form."_s,
        Platform::Icon::Exclamation, u"Multiple TransForm Controls"_s, Platform::Buttons::Ok);
    // Controls read their properties one after another here, so the ones
    // read earlier were not yet in company: the message holds for all.
    for (TransForm *control : onForm) {
        control->m_disabled = true;
        if (control != this)
            control->rebuildShape();
    }
}

QRegion TransForm::maskRegion(const QImage &picture, QRgb maskColor)
{
    const QImage image = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32);

    // Runs of kept pixels row by row; rows with the same runs share one band,
    // which is the form the region keeps internally anyway.
    std::vector<QRect> rects;
    std::vector<QRect> band;
    std::vector<std::pair<int, int>> runs;
    std::vector<std::pair<int, int>> bandRuns;
    const auto closeBand = [&] {
        rects.insert(rects.end(), band.begin(), band.end());
        band.clear();
    };
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        runs.clear();
        for (int x = 0; x < image.width();) {
            if (PixelDrawing::isMaskColor(line[x], maskColor)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && !PixelDrawing::isMaskColor(line[x], maskColor))
                ++x;
            runs.emplace_back(start, x - start);
        }
        if (!band.empty() && runs == bandRuns) {
            for (QRect &rect : band)
                rect.setBottom(y);
            continue;
        }
        closeBand();
        bandRuns = runs;
        for (const auto &[start, length] : runs)
            band.emplace_back(start, y, length, 1);
    }
    closeBand();

    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

void TransForm::rebuildShape()
{
    if (!m_form)
        return;
    if (m_disabled || !m_transparent || m_picture.isNull()) {
        m_form->clearMask();
        return;
    }
    // The window's first activation asks again for the shape its first
    // resize built: the same picture in the same colour has the same shape.
    const QRgb maskColor = SystemColors::resolve(m_maskColor).rgb();
    if (m_picture.cacheKey() != m_shapePicture || maskColor != m_shapeColor) {
        m_shape = maskRegion(m_picture, maskColor);
        m_shapePicture = m_picture.cacheKey();
        m_shapeColor = maskColor;
    }
    const QRegion &region = m_shape;
    if (region.isEmpty()) {
        m_form->clearMask();
        return;
    }
    // The picture is the window: its client area takes the picture's size.
    m_form->resize(m_picture.size());
    m_form->setMask(region);
}

bool TransForm::dragAllowed() const
{
    return !m_disabled && (m_autoDrag == AlwaysDrag || (m_autoDrag == DragWhileTransparent && m_transparent));
}

void TransForm::watchNativeWindow()
{
    QWindow *handle = m_form->window()->windowHandle();
    if (!handle || handle == m_nativeWindow)
        return;
    m_nativeWindow = handle;
    m_exposed = handle->isExposed();
    handle->installEventFilter(this);
}

void TransForm::followWindowSystem()
{
    // Under X, Qt may keep a stale place for a borderless window that a
    // window manager takes into its frame as the window appears: Qt reads
    // the place back from the server while the new frame still stands at
    // the screen's corner, and the window manager tells it nothing more
    // when the frame then goes where the window asked to be. The widget
    // still knows that place, but its native window, which turns window
    // points into screen points, does not: menus, boxes and screen readers
    // take the window to be at the corner until it is moved. The server
    // knows where it is.
    const std::optional<QPoint> origin = WindowSystem::screenOrigin(m_nativeWindow);
    const QPoint believed = m_nativeWindow->mapToGlobal(QPoint(0, 0));
    if (!origin || *origin == believed)
        return;
    // Asked to stand where it stands, the window stays put and Qt learns
    // the place.
    m_nativeWindow->setPosition(*origin);
}

bool TransForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_nativeWindow && event->type() == QEvent::Expose) {
        // Each time the window comes up, before it is painted.
        const bool exposed = m_nativeWindow->isExposed();
        if (exposed && !m_exposed)
            followWindowSystem();
        m_exposed = exposed;
        return false;
    }
    if (watched != m_form || m_sendingRelease)
        return false;

    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WinIdChange:
        watchNativeWindow();
        break;
    case QEvent::WindowActivate:
        rebuildShape();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: { // a second press soon after a click
        auto *press = static_cast<QMouseEvent *>(event);
        // The release was lost while the window followed the pointer.
        if (m_moving)
            endMove();
        // Only the form's own surface moves the window: a control inside it
        // that ignores the press hands it on to the form.
        m_pressPending = press->button() == Qt::LeftButton && dragAllowed() && !m_form->childAt(press->position().toPoint());
        if (m_pressPending) {
            m_pressPoint = press->position().toPoint();
            m_pressGlobal = press->globalPosition();
            m_windowStart = m_form->window()->pos();
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto *motion = static_cast<QMouseEvent *>(event);
        if (m_moving && !(motion->buttons() & Qt::LeftButton))
            endMove(); // the release went elsewhere
        if (m_moving) {
            followPointer(motion->globalPosition());
            return true;
        }
        // The move starts only once the pointer has gone past the drag
        // distance with the button held, so a click never starts one.
        if (m_pressPending && !(motion->buttons() & Qt::LeftButton))
            m_pressPending = false;
        if (m_pressPending
            && (motion->globalPosition() - m_pressGlobal).manhattanLength()
                >= QGuiApplication::styleHints()->startDragDistance()) {
            m_pressPending = false;
            m_moving = true;
            followPointer(motion->globalPosition());
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressPending = false;
        // The real release lands wherever the pointer ended; the form hears
        // of it at the point where the press began instead.
        if (m_moving && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            endMove();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void TransForm::followPointer(const QPointF &globalPosition)
{
    // Moved here, not by the window manager (startSystemMove): under X11
    // Qt places that move from where it believes the window is, which may
    // be stale just after the window manager placed it, and the window
    // manager's move may wait for a release that came already. Here the
    // press point stays under the pointer and the release reaches the form.
    m_form->window()->move(m_windowStart + (globalPosition - m_pressGlobal).toPoint());
}

void TransForm::endMove()
{
    m_moving = false;
    QMouseEvent release(QEvent::MouseButtonRelease, m_pressPoint, m_form->mapToGlobal(m_pressPoint), Qt::LeftButton, Qt::NoButton,
        QGuiApplication::keyboardModifiers());
    m_sendingRelease = true;
    QApplication::sendEvent(m_form, &release);
    m_sendingRelease = false;
}

void TransForm::PopupSysMenu(int eFlags, std::optional<double> x, std::optional<double> y)
{
    if (m_disabled || !m_form)
        return;
    QPoint at = QCursor::pos();
    if (x || y)
        at = m_form->mapToGlobal(QPoint(qRound(x.value_or(0)), qRound(y.value_or(0))));

    QWidget *window = m_form->window();
    const Qt::WindowStates state = window->windowState();
    const bool minimised = state.testFlag(Qt::WindowMinimized);
    const bool maximised = state.testFlag(Qt::WindowMaximized);
    // The limits the window manager was given, which the host may have
    // narrowed on the window itself.
    const QWindow *handle = window->windowHandle();
    const bool resizable
        = handle ? handle->minimumSize() != handle->maximumSize() : window->minimumSize() != window->maximumSize();
    // As a system menu does, maximising is offered only to a window that has
    // a maximise button; a skinned window without one keeps its size.
    const bool maximisable = resizable && window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);

    QMenu menu(m_form);
    menu.setObjectName(u"SysMenu"_s);
    const auto add = [&menu](const QString &text, SystemCommand command, bool enabled) {
        QAction *action = menu.addAction(text);
        action->setData(int(command));
        action->setEnabled(enabled);
        return action;
    };
    add(u"还原(&R)"_s, Restore, minimised || maximised);
    add(u"移动(&M)"_s, Move, !maximised && !minimised);
    add(u"大小(&S)"_s, Size, resizable && !maximised && !minimised);
    add(u"最小化(&N)"_s, Minimize, !minimised);
    add(u"最大化(&X)"_s, Maximize, maximisable && !maximised);
    menu.addSeparator();
    add(u"关闭(&C)\tAlt+F4"_s, Close, true);

    const QSize size = menu.sizeHint();
    if (eFlags & RightAlign)
        at.rx() -= size.width();
    else if (eFlags & CenterAlign)
        at.rx() -= size.width() / 2;
    if (eFlags & BottomAlign)
        at.ry() -= size.height();
    else if (eFlags & VCenterAlign)
        at.ry() -= size.height() / 2;

    const QAction *chosen = menu.exec(at);
    if (!chosen)
        return;
    // Carried out once the menu is gone, as a posted command would be.
    const auto command = SystemCommand(chosen->data().toInt());
    QMetaObject::invokeMethod(
        this, [this, command] { runSystemCommand(command); }, Qt::QueuedConnection);
}

void TransForm::runSystemCommand(SystemCommand command)
{
    if (!m_form)
        return;
    QWidget *window = m_form->window();
    QWindow *handle = window->windowHandle();
    switch (command) {
    case Restore:
        window->showNormal();
        break;
    case Move:
        if (handle)
            handle->startSystemMove();
        break;
    case Size:
        if (handle)
            handle->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
        break;
    case Minimize:
        window->showMinimized();
        break;
    case Maximize:
        window->showMaximized();
        break;
    case Close:
        window->close();
        break;
    }
}
