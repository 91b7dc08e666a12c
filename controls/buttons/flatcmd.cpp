/*
 * Paints a flat button in layers inside drawBackground: first the whole surface in BackColor, then
 * the host's picture over it when TransparentBG is on, then the border unless NoBorderEffect turns
 * it off. Each layer covers the one before, so the order matters, and a host without a picture
 * leaves the fill showing. The setters store a value, report the property's name and then refresh.
 */
#include "buttons/flatcmd.h"

#include "common/backgroundsource.h"
#include "platform/systemcolors.h"

#include <QPainter>

using namespace ButtonDrawing;

namespace {

QImage hostPicture(const QWidget *host)
{
    if (const auto *source = dynamic_cast<const BackgroundSource *>(host)) {
        QImage picture = source->backgroundPicture();
        if (!picture.isNull())
            return picture;
    }
    return host->palette().brush(host->backgroundRole()).textureImage();
}

} // namespace

FlatCmd::FlatCmd(QWidget *parent)
    : CommandButton(NewButton {1, SystemColors::oleSystemColor(SystemColors::ButtonText)}, parent)
{
}

void FlatCmd::setBackColor(std::uint32_t color)
{
    setBackColorValue(color);
    markChanged(QStringLiteral("BackColor"));
    Refresh();
}

void FlatCmd::setNoBorderEffect(bool noBorder)
{
    m_noBorderEffect = noBorder;
    markChanged(QStringLiteral("NoBorderEffect"));
    Refresh();
}

void FlatCmd::initOwnProperties()
{
    m_noBorderEffect = false;
}

QList<CommandButton::StoredProperty> FlatCmd::storedProperties()
{
    QList<StoredProperty> list = CommandButton::storedProperties();
    insertBefore(list, QStringLiteral("MaskColor"), boolProperty(QStringLiteral("NoBorderEffect"), false, &m_noBorderEffect));
    return list;
}

void FlatCmd::drawBackground(QPainter &painter)
{
    Rectangle(painter, 0, 0, width(), height(), ToRgb(BackColor()), true);
    if (TransparentBG())
        CopyHostBackground(painter);
    if (!m_noBorderEffect)
        DrawFlatBorder(painter);
}

void FlatCmd::CopyHostBackground(QPainter &painter)
{
    const QWidget *host = parentWidget();
    if (!host)
        return;
    const QImage picture = hostPicture(host);
    if (picture.isNull())
        return;
    // The host's pixels are the button's: copy the area the button covers.
    const qreal ratio = picture.devicePixelRatio();
    // geometry() is in the host's logical pixels, the copy in device pixels: at ratio 1.5 a 73 x
    // 22 button at (50, 50) takes 110 x 33 pixels from (75, 75).
    const QRect area(geometry().topLeft() * ratio, size() * ratio);
    QImage behind = picture.copy(area);
    behind.setDevicePixelRatio(ratio);
    painter.drawImage(QPoint(0, 0), behind);
}

void FlatCmd::DrawFlatBorder(QPainter &painter)
{
    // The second outline's right and bottom edges fall outside the surface:
    // the first colour is left on the right and bottom, the second on the
    // top and left.
    QColor outer = SystemColors::color(SystemColors::ButtonShadow);
    QColor inner = SystemColors::color(SystemColors::ButtonHighlight);
    // Unpressed, the highlight is on the top and left and the button looks raised; the swap puts
    // the shadow there, so it looks sunk.
    if (looksPressed())
        std::swap(outer, inner);
    Rectangle(painter, 0, 0, width(), height(), outer, false);
    Rectangle(painter, 0, 0, width() + 1, height() + 1, inner, false);
}
