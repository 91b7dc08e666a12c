/*
 * Places and paints the caption and picture of a push button. CaptionText cuts the caption to what
 * is shown, MeasureCaption sizes it, ComputeLayout turns that size into rectangles, and
 * DrawCaptionText and DrawPictureContent paint into the rectangles they are given. No state is
 * kept between calls: everything comes from the ButtonFace, the sizes and the painter. The layout
 * is measured with the metrics passed in but drawn with the painter's font, so both must be the
 * same font or lines break differently. The pressed shift is added while painting, so one layout
 * serves both states.
 */
#include "buttons/buttondrawing.h"

#include "common/pixeldrawing.h"
#include "platform/codepage.h"
#include "platform/systemcolors.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace ButtonDrawing {

namespace {

constexpr int kContentInset = 4;
constexpr int kPictureGap = 4;
// TextWordWrap and TextShowMnemonic have to be in the measuring flags as well: they decide where
// lines break and whether the "&" takes up width.
constexpr int kCaptionFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
// Measured left-aligned: a centred line's box can gain a pixel from rounding.
constexpr int kMeasureFlags = (kCaptionFlags & ~Qt::AlignHCenter) | Qt::AlignLeft;

// QColor treats a channel outside 0 to 255 as an invalid colour, so shifted values are cut to the
// range first.
int clampChannel(int value)
{
    return std::clamp(value, 0, 255);
}

qreal ratioOf(const QPainter &painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

// The source of a picture: its top-left OriginalPicSize pixels.
QImage sourceOf(const QImage &bitmap, QSize originalSize)
{
    // OriginalPicSize counts logical pixels: 16 by 16 of a bitmap at ratio 2 is a 32 by 32 copy.
    // Where the size reaches past the bitmap, copy() fills in zero pixels.
    const qreal ratio = bitmap.devicePixelRatio();
    QImage source
        = bitmap.copy(QRect(QPoint(0, 0), (QSizeF(originalSize) * ratio).toSize())).convertToFormat(QImage::Format_ARGB32);
    source.setDevicePixelRatio(1.0);
    return source;
}

// Stretching copy: nearest pixel, so a mask colour stays exact.
QImage stretched(const QImage &source, QSize size, qreal ratio)
{
    // The result is made in device pixels and then tagged with the ratio: 16 by 16 at ratio 1.5
    // becomes 24 by 24 pixels that still cover 16 by 16 on the button.
    QImage result = source.scaled((QSizeF(size) * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    result.setDevicePixelRatio(ratio);
    return result;
}

// At least half opaque and darker than light grey. (192, 192, 192) has a grey value of exactly 192
// and is already left out, as is white.
bool isInk(QRgb pixel)
{
    return qAlpha(pixel) >= 128 && qGray(pixel) < 192;
}

} // namespace

QColor ToRgb(std::uint32_t color)
{
    return SystemColors::resolve(color);
}

QColor ShiftColor(const QColor &color, int amount)
{
    // With amount 10, a blue of 192 moves by the full 10, a blue of 96 by 5, and a blue of 0 not
    // at all.
    const int blue = color.blue();
    return QColor(
        clampChannel(color.red() + amount), clampChannel(color.green() + amount), clampChannel(blue + blue * amount / 192));
}

void Rectangle(QPainter &painter, int l, int t, int r, int b, const QColor &color, bool fill)
{
    PixelDrawing::Rectangle(painter, l, t, r, b, color, fill);
}

void Line(QPainter &painter, int x1, int y1, int x2, int y2, const QColor &color)
{
    PixelDrawing::Line(painter, x1, y1, x2, y2, color);
}

QString CaptionText(const QString &caption)
{
    // Walk the caption as code page 936 would hold it. Characters the code
    // page lacks count as the one byte of the "?" that would stand for them
    // but are kept as they are rather than shown as "?".
    qsizetype budget = caption.size();
    QString shown;
    for (qsizetype i = 0; i < caption.size();) {
        // A surrogate pair is taken as one character, so the cut cannot fall between its halves.
        const qsizetype length = caption.at(i).isHighSurrogate() && i + 1 < caption.size() ? 2 : 1;
        const QString character = caption.mid(i, length);
        const qsizetype bytes = CodePage936::fromUnicode(character).size();
        // Stops at the first character that does not fit and does not look for a shorter one
        // behind it. "文件(&F)  " starts with 8 bytes: 文件 takes 4, (&F) the other 4, and the first
        // blank ends the loop. Without those blanks the budget would be 6 and the caption would
        // lose its end.
        if (bytes > budget)
            break;
        budget -= bytes;
        shown += character;
        i += length;
    }
    return shown;
}

int CaptionMargin(const QFontMetrics &)
{
    return 1;
}

QRect MeasureCaption(const QFontMetrics &metrics, const QString &caption, const QRect &captionRect, const QRect &contentRect)
{
    const int margin = CaptionMargin(metrics);
    // Keeps the wrap width positive on a button too narrow for its insets.
    const int wrapWidth = std::max(1, captionRect.width() - 2 * margin);
    const QString text = CaptionText(caption);
    // The height of 1 << 20 leaves only the width to limit the text, so every wrapped line is
    // counted.
    const QRect bounds = text.isEmpty() ? QRect() : metrics.boundingRect(QRect(0, 0, wrapWidth, 1 << 20), kMeasureFlags, text);
    const int cw = bounds.width() + 2 * margin;
    const int ch = bounds.height();
    // Only the width of captionRect matters here; the position comes from contentRect. A caption
    // larger than the content gets a negative share and begins outside it.
    return QRect(
        contentRect.left() + (contentRect.width() - cw) / 2, contentRect.top() + (contentRect.height() - ch) / 2, cw, ch);
}

namespace {

QRect contentRectOf(QSize surface)
{
    return PixelDrawing::fromEdges(
        kContentInset, kContentInset, surface.width() - kContentInset, surface.height() - kContentInset);
}

QRect centredIn(const QRect &content, QSize size)
{
    return QRect(content.left() + (content.width() - size.width()) / 2, content.top() + (content.height() - size.height()) / 2,
        size.width(), size.height());
}

} // namespace

Layout ComputeLayout(const QFontMetrics &metrics, const ButtonFace &face, QSize surface, std::optional<int> pictureLeft)
{
    // The caption is wrapped to the whole content width even when a picture will stand beside it,
    // so the pair together can be wider than the content.
    const QRect content = contentRectOf(surface);
    return ComputeLayout(MeasureCaption(metrics, face.caption, content, content).size(), face, surface, pictureLeft);
}

Layout ComputeLayout(QSize captionSize, const ButtonFace &face, QSize surface, std::optional<int> pictureLeft)
{
    Layout layout;
    layout.content = contentRectOf(surface);
    layout.caption = centredIn(layout.content, captionSize);
    if (face.picture.isNull())
        return layout;

    const int cl = layout.content.left(), ct = layout.content.top();
    const int contentWidth = layout.content.width(), contentHeight = layout.content.height();
    const int pw = face.pictureSize.width(), ph = face.pictureSize.height();
    // Without a caption the picture is centred, whatever picturePosition and pictureLeft say.
    if (face.caption.isEmpty()) {
        layout.picture = centredIn(layout.content, face.pictureSize);
        return layout;
    }

    const int cw = captionSize.width(), ch = captionSize.height();
    // Picture, gap and caption are centred as one block. On a 90-pixel button the content is 82
    // wide from x = 4; a 16-pixel picture and a 50-pixel caption make 70, so the block starts at 4
    // + 12 / 2 = 10 and a caption on the right at 30.
    const int besideLeft = cl + (contentWidth - (pw + kPictureGap + cw)) / 2;
    const int stackedTop = ct + (contentHeight - (ph + kPictureGap + ch)) / 2;
    const int pictureTop = ct + (contentHeight - ph) / 2;
    const int captionTop = ct + (contentHeight - ch) / 2;
    const int pictureCentred = cl + (contentWidth - pw) / 2;
    const int captionCentred = cl + (contentWidth - cw) / 2;

    switch (face.picturePosition) {
    case 0: // above
        layout.picture = QRect(pictureCentred, stackedTop, pw, ph);
        layout.caption = QRect(captionCentred, stackedTop + ph + kPictureGap, cw, ch);
        break;
    case 1: // left
        // The caption is placed from the picture's final left edge, so it follows a fixed
        // pictureLeft too.
        layout.picture = QRect(pictureLeft.value_or(besideLeft), pictureTop, pw, ph);
        layout.caption = QRect(layout.picture->left() + pw + kPictureGap, captionTop, cw, ch);
        break;
    case 2: // right
        layout.caption = QRect(besideLeft, captionTop, cw, ch);
        layout.picture = QRect(besideLeft + cw + kPictureGap, pictureTop, pw, ph);
        break;
    case 3: // below
        layout.caption = QRect(captionCentred, stackedTop, cw, ch);
        layout.picture = QRect(pictureCentred, stackedTop + ch + kPictureGap, pw, ph);
        break;
    default:
        break;
    }
    return layout;
}

void DrawCaptionText(QPainter &painter, const ButtonFace &face, const QRect &captionRect)
{
    const QString text = CaptionText(face.caption);
    if (text.isEmpty())
        return;
    const QRect rect = face.pressed ? captionRect.translated(1, 1) : captionRect;
    const int margin = CaptionMargin(painter.fontMetrics());

    // Text is clipped to its rectangle, so the highlight copy of a disabled
    // caption loses its bottom row like the shadow copy's rectangle says.
    const auto drawIn = [&](const QRect &box, const QColor &color) {
        painter.save();
        // Intersecting narrows a clip the caller has set instead of replacing it; restore() then
        // brings back both clip and pen.
        painter.setClipRect(box, Qt::IntersectClip);
        painter.setPen(color);
        // Taking off the margin that MeasureCaption added gives back the measured text width, so
        // the lines break as they were measured.
        painter.drawText(box.adjusted(margin, 0, -margin, 0), kCaptionFlags, text);
        painter.restore();
    };
    if (face.enabled) {
        drawIn(rect, ToRgb(face.foreColor));
        return;
    }
    // The highlight goes first, so that the shadow copy covers it where the two overlap.
    drawIn(QRect(rect.left() + 1, rect.top() + 1, rect.width(), rect.height() - 1),
        SystemColors::color(SystemColors::ButtonHighlight));
    drawIn(rect, SystemColors::color(SystemColors::ButtonShadow));
}

void DrawPictureContent(QPainter &painter, const ButtonFace &face, const QRect &pictureRect)
{
    if (face.picture.isNull() || face.originalPicSize.isEmpty())
        return;
    const QPoint at = pictureRect.topLeft() + (face.pressed ? QPoint(1, 1) : QPoint(0, 0));
    const qreal ratio = ratioOf(painter);
    const int offset = qRound(ratio); // one pixel of the button, in device pixels
    const QRgb mask = ToRgb(face.maskColor).rgb();

    if (face.picture.kind() == ButtonPicture::Kind::Bitmap) {
        const QImage source = sourceOf(face.picture.bitmap(), face.originalPicSize);
        if (face.enabled) {
            // Scaled before masking: nearest-pixel scaling blends no colours, so masked pixels
            // still match exactly.
            const QImage scaled = stretched(source, face.pictureSize, ratio);
            TransparentCopy(painter, scaled, scaled.rect(), at, mask);
            return;
        }
        QImage scratch(source.size(), QImage::Format_ARGB32);
        // Masked pixels end up white, which isInk rejects. Embossing the source directly would
        // turn a dark mask colour into part of the picture.
        scratch.fill(Qt::white);
        {
            QPainter onScratch(&scratch);
            TransparentCopy(onScratch, source, source.rect(), QPoint(0, 0), mask);
        }
        // Embossing follows the scaling, so the highlight is shifted by one button pixel however
        // much the picture was enlarged.
        QImage disabled = Embossed(stretched(scratch, face.pictureSize, ratio), offset);
        disabled.setDevicePixelRatio(ratio);
        painter.drawImage(at, disabled);
        return;
    }

    if (face.picture.kind() == ButtonPicture::Kind::Icon) {
        const QIcon &icon = face.picture.icon();
        if (face.enabled) {
            painter.drawPixmap(QRect(at, pictureRect.size()), icon.pixmap(pictureRect.size(), ratio));
            return;
        }
        const QImage drawn = icon.pixmap(face.originalPicSize, ratio).toImage().convertToFormat(QImage::Format_ARGB32);
        QImage scratch(drawn.size(), QImage::Format_ARGB32);
        // Black serves as the key colour for the copy below. The embossed image holds only the
        // highlight and shadow colours, so this works as long as neither is black.
        scratch.fill(Qt::black);
        {
            QPainter onScratch(&scratch);
            onScratch.drawImage(QPoint(0, 0), Embossed(drawn, offset));
        }
        const QImage scaled = stretched(scratch, pictureRect.size(), ratio);
        TransparentCopy(painter, scaled, scaled.rect(), at, qRgb(0, 0, 0));
    }
}

void TransparentCopy(QPainter &destination, const QImage &source, const QRect &sourceRect, QPoint destinationPos, QRgb maskColor)
{
    PixelDrawing::TransparentCopy(destination, source, sourceRect, destinationPos, maskColor);
}

QImage Embossed(const QImage &source, int offset)
{
    // ARGB32 stores one QRgb for each pixel, which the scan line casts below depend on.
    const QImage input = source.convertToFormat(QImage::Format_ARGB32);
    QImage result(input.size(), QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    const QRgb highlight = SystemColors::color(SystemColors::ButtonHighlight).rgb();
    const QRgb shadow = SystemColors::color(SystemColors::ButtonShadow).rgb();
    // dx shifts both right and down. The result is no larger than the input, so what is shifted
    // past its edge is dropped: at offset 1, row 15 of a 16-row picture gets no highlight.
    const auto paintInk = [&](int dx, QRgb color) {
        for (int y = 0; y < input.height(); ++y) {
            const auto *in = reinterpret_cast<const QRgb *>(input.constScanLine(y));
            if (y + dx >= result.height())
                break;
            auto *out = reinterpret_cast<QRgb *>(result.scanLine(y + dx));
            for (int x = 0; x + dx < result.width(); ++x) {
                if (isInk(in[x]))
                    out[x + dx] = color;
            }
        }
    };
    // The shadow pass must come second to overwrite the highlight of neighbouring ink. Both passes
    // read the input, so the first does not affect what the second finds.
    paintInk(offset, highlight);
    paintInk(0, shadow);
    return result;
}

} // namespace ButtonDrawing
