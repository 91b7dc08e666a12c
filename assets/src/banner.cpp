// The about box's banner, 300 × 100: the program's name in large, heavy
// characters with a red seal, and the web site's name small at the lower
// right, on white.
#include "artwork.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 100;

const QColor kInk(26, 22, 20);
const QColor kSealRed(190, 30, 38);

QFont face(const QString &family, int pixelSize, QFont::Weight weight)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    // The heaviest cut installed stands in for a brush face.
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

namespace Artwork {

void seal(QPainter &p, const QRectF &square)
{
    QPainterPath outline;
    outline.addRoundedRect(square, square.width() / 10, square.width() / 10);
    p.fillPath(outline, kSealRed);
    p.setFont(face(QString::fromUtf16(u"Noto Serif CJK SC"), qRound(square.width() * 0.4), QFont::Bold));
    p.setPen(Qt::white);
    p.drawText(square, Qt::AlignCenter, QString::fromUtf16(u"诗\n词"));
}

QImage banner()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    // A pale wash of ink swept under the name, thick in the middle and
    // running out at both ends like a dry brush.
    QPainterPath wash;
    wash.moveTo(8, 74);
    wash.cubicTo(70, 56, 170, 52, 262, 62);
    wash.cubicTo(200, 66, 120, 76, 8, 74);
    QLinearGradient washShade(8, 0, 262, 0);
    washShade.setColorAt(0, QColor(214, 220, 228, 0));
    washShade.setColorAt(0.3, QColor(214, 220, 228));
    washShade.setColorAt(1, QColor(214, 220, 228, 0));
    p.fillPath(wash, washShade);

    const QString name = QString::fromUtf16(u"吟墨轩");
    const QFont nameFont = face(QString::fromUtf16(u"Noto Serif CJK SC"), 64, QFont::Black);
    QPainterPath text;
    text.addText(QPointF(14, 70), nameFont, name);
    // Leaning a little forward, as a hand writes.
    text = QTransform().translate(0, 70).shear(-0.08, 0).translate(0, -70).map(text);
    // A faint second impression, as ink spreads into the paper.
    p.fillPath(text.translated(1.2, 1.2), QColor(0, 0, 0, 40));
    p.fillPath(text, kInk);

    // A square seal after the name.
    seal(p, QRectF(text.boundingRect().right() + 8, 14, 30, 30));

    const QString site = QString::fromUtf16(u"www.yinmoxuan.example");
    const QFont siteFont = face(QString::fromUtf16(u"DejaVu Sans"), 10, QFont::Normal);
    const QFontMetricsF metrics(siteFont);
    p.setFont(siteFont);
    p.setPen(QColor(96, 108, 128));
    p.drawText(QPointF(kWidth - 8 - metrics.horizontalAdvance(site), kHeight - 8), site);
    return image;
}

} // namespace Artwork
