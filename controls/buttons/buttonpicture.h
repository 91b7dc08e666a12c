#pragma once

#include <QIcon>
#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QVariant>

class QPixmap;

// The picture a push button shows: a bitmap (anything loaded from a BMP, GIF,
// PNG or JPEG file) or an icon. The two kinds are drawn differently: a bitmap
// is masked by the button's MaskColor, an icon brings its own transparency.
class ButtonPicture
{
public:
    enum class Kind { None, Bitmap, Icon };

    ButtonPicture() = default;
    // Implicit on purpose: setPicture(QPixmap(...)) reads naturally.
    ButtonPicture(const QImage &bitmap);
    ButtonPicture(const QPixmap &bitmap);
    // An icon's own size is its largest available size, 32 x 32 when it has
    // none (scalable icons).
    ButtonPicture(const QIcon &icon, QSize ownSize = QSize());

    // ".ico" files become icons, everything else bitmaps; a null picture when
    // the file cannot be read.
    static ButtonPicture fromFile(const QString &fileName);

    // Stored property values: QImage, QPixmap, QIcon, file data (QByteArray)
    // or a file or resource name (QString). Anything else reads as no picture.
    static ButtonPicture fromVariant(const QVariant &value);
    // QImage for a bitmap, QIcon for an icon, an invalid QVariant for none.
    QVariant toVariant() const;

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::None; }
    const QImage &bitmap() const { return m_bitmap; }
    const QIcon &icon() const { return m_icon; }

    // The picture's own size in pixels at 96 dpi.
    QSize ownSize() const { return m_ownSize; }

    friend bool operator==(const ButtonPicture &a, const ButtonPicture &b);
    friend bool operator!=(const ButtonPicture &a, const ButtonPicture &b) { return !(a == b); }

private:
    Kind m_kind = Kind::None;
    QImage m_bitmap;
    QIcon m_icon;
    QSize m_ownSize;
};

Q_DECLARE_METATYPE(ButtonPicture)
