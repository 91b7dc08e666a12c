#include "buttons/flatcmd.h"

#include "platform/systemcolors.h"

#include <QPainter>
#include <QPixmap>

using namespace ButtonDrawing;

namespace {

QImage hostPicture(const QWidget *host)
{
    const QVariant picture = host->property("Picture");
    if (picture.canConvert<QImage>()) {
        QImage image = picture.value<QImage>();
        if (!image.isNull())
            return image;
    }
    if (picture.canConvert<QPixmap>()) {
        const QPixmap pixmap = picture.value<QPixmap>();
        if (!pixmap.isNull())
            return pixmap.toImage();
    }
    return host->palette().brush(host->backgroundRole()).textureImage();
}

} // namespace

FlatCmd::FlatCmd(QWidget *parent)
    : CommandButton(NewButton{1, SystemColors::oleSystemColor(SystemColors::ButtonText)}, parent)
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
    insertBefore(list, QStringLiteral("MaskColor"),
                 {QStringLiteral("NoBorderEffect"), [] { return QVariant(false); },
                  [this] { return QVariant(m_noBorderEffect); },
                  [this](const QVariant &v) { m_noBorderEffect = boolValue(v, false); }});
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
    if (looksPressed())
        std::swap(outer, inner);
    Rectangle(painter, 0, 0, width(), height(), outer, false);
    Rectangle(painter, 0, 0, width() + 1, height() + 1, inner, false);
}
