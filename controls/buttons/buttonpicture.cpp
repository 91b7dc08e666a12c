/*
 * Holds a button's picture as one value, either a bitmap, an icon or nothing, together with its
 * own size in pixels. Files and variants are sorted by type and end in the bitmap or icon
 * constructor; input that is null or cannot be read gives an empty picture instead of an error.
 */
#include "buttons/buttonpicture.h"

#include "platform/units.h"

#include <QFileInfo>
#include <QPixmap>

#include <algorithm>

namespace {

// A picture object measures itself in HiMetric; its size in pixels is that
// measure converted back and rounded, which for a 96-dpi bitmap is its size.
int ownPixels(qreal devicePixels, qreal ratio)
{
    // A bitmap 32 device pixels wide at ratio 2 is measured as 16 pixels.
    return Units::himetricToPixels(Units::pixelsToHimetric(qRound(devicePixels / ratio)));
}

} // namespace

ButtonPicture::ButtonPicture(const QImage &bitmap)
{
    if (bitmap.isNull())
        return;
    m_kind = Kind::Bitmap;
    m_bitmap = bitmap;
    const qreal ratio = bitmap.devicePixelRatio();
    m_ownSize = QSize(ownPixels(bitmap.width(), ratio), ownPixels(bitmap.height(), ratio));
}

ButtonPicture::ButtonPicture(const QPixmap &bitmap)
    : ButtonPicture(bitmap.toImage())
{
}

ButtonPicture::ButtonPicture(const QIcon &icon, QSize ownSize)
{
    if (icon.isNull())
        return;
    m_kind = Kind::Icon;
    m_icon = icon;
    // Without a given size the icon's largest by area counts: of 16, 32 and 48 pixels square, 48.
    // An icon that lists no sizes is taken as 32 by 32.
    if (ownSize.isEmpty()) {
        const QList<QSize> sizes = icon.availableSizes();
        ownSize = sizes.isEmpty() ? QSize(32, 32) : *std::max_element(sizes.begin(), sizes.end(), [](QSize a, QSize b) {
            return a.width() * a.height() < b.width() * b.height();
        });
    }
    m_ownSize = ownSize;
}

ButtonPicture ButtonPicture::fromFile(const QString &fileName)
{
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("ico"), Qt::CaseInsensitive) == 0) {
        const QIcon icon(fileName);
        // A QIcon made from a file name may be non-null although nothing was read, so the sizes
        // are checked instead.
        return icon.availableSizes().isEmpty() ? ButtonPicture() : ButtonPicture(icon);
    }
    return ButtonPicture(QImage(fileName));
}

ButtonPicture ButtonPicture::fromVariant(const QVariant &value)
{
    // Decided by the exact stored type: a byte array is read as encoded image data, a string as a
    // file name.
    switch (value.metaType().id()) {
    case QMetaType::QImage:
        return ButtonPicture(value.value<QImage>());
    case QMetaType::QPixmap:
        return ButtonPicture(value.value<QPixmap>());
    case QMetaType::QIcon:
        return ButtonPicture(value.value<QIcon>());
    case QMetaType::QByteArray:
        return ButtonPicture(QImage::fromData(value.toByteArray()));
    case QMetaType::QString:
        return fromFile(value.toString());
    default:
        if (value.canConvert<ButtonPicture>())
            return value.value<ButtonPicture>();
        return ButtonPicture();
    }
}

// The own size is not passed on; fromVariant works it out again.
QVariant ButtonPicture::toVariant() const
{
    switch (m_kind) {
    case Kind::Bitmap:
        return m_bitmap;
    case Kind::Icon:
        return m_icon;
    case Kind::None:
        break;
    }
    return QVariant();
}

bool operator==(const ButtonPicture &a, const ButtonPicture &b)
{
    if (a.m_kind != b.m_kind || a.m_ownSize != b.m_ownSize)
        return false;
    switch (a.m_kind) {
    case ButtonPicture::Kind::Bitmap:
        return a.m_bitmap == b.m_bitmap;
    case ButtonPicture::Kind::Icon:
        // QIcon has no comparison of contents. Copies of one icon share a key, while the same file
        // loaded twice compares as different.
        return a.m_icon.cacheKey() == b.m_icon.cacheKey();
    case ButtonPicture::Kind::None:
        break;
    }
    return true;
}
