/*
 * Draws the title-bar button's pictures from fixed colours and pixel positions, so that the same
 * number gives the same picture. draw() splits the number into a kind and a look, fills a shaded
 * disc on the title band's colour and puts the white sign of the kind on top. The disc comes first
 * because the signs overwrite its pixels.
 */
#include "glyphs/glyphs.h"

#include <QPainter>

#include <cmath>

namespace Glyphs {
namespace {

enum class Kind { Close, Minimise, Maximise };
enum class Look { Normal, Pressed, Disabled };

struct Palette
{
    QColor top; // body colour at the top row
    QColor bottom; // body colour at the bottom row
    QColor rim;
};

Palette paletteFor(Kind kind, Look look)
{
    Palette palette = kind == Kind::Close ? Palette {QColor(240, 116, 90), QColor(196, 46, 24), QColor(138, 28, 12)}
                                          : Palette {QColor(110, 160, 244), QColor(40, 92, 196), QColor(22, 52, 128)};
    if (look == Look::Pressed) {
        // A factor of 140 divides the brightness by 1.4: a red of 240 at the top becomes about
        // 171.
        for (QColor *color : {&palette.top, &palette.bottom, &palette.rim})
            *color = color->darker(140);
    }
    return palette;
}

// t runs from 0, which gives a, to 1, which gives b. Each channel is rounded, not cut off: halfway
// between reds 240 and 196 is 218.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor(int(std::lround(a.red() + (b.red() - a.red()) * t)), int(std::lround(a.green() + (b.green() - a.green()) * t)),
        int(std::lround(a.blue() + (b.blue() - a.blue()) * t)));
}

// The disc pixel by pixel, so its outline does not depend on how a painter
// rounds an ellipse.
void drawDisc(QImage &image, const Palette &palette)
{
    // With 19 pixels a side the centre is 9.0. Pixels beyond 9.3 keep the corner colour, those
    // beyond 8.1 form the rim and the rest are body: straight above the centre, row 0 is rim and
    // row 1 already body.
    constexpr double centre = (kSide - 1) / 2.0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const double distance = std::hypot(x - centre, y - centre);
            if (distance > centre + 0.3)
                continue;
            const QColor color
                = distance > centre - 0.9 ? palette.rim : mix(palette.top, palette.bottom, double(y) / (kSide - 1));
            image.setPixel(x, y, color.rgb());
        }
    }
}

void drawCross(QImage &image)
{
    constexpr int centre = kSide / 2;
    for (int y = centre - 4; y <= centre + 4; ++y) {
        for (int x = centre - 4; x <= centre + 4; ++x) {
            const int dx = x - centre;
            const int dy = y - centre;
            // Within one step of either diagonal, which makes each arm three pixels wide in a row.
            if (std::abs(dx - dy) <= 1 || std::abs(dx + dy) <= 1)
                image.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
}

void drawBar(QPainter &painter)
{
    painter.fillRect(QRect(5, 11, 9, 2), Qt::white);
}

void drawWindowOutline(QPainter &painter)
{
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(5, 5, 8, 8)); // covers 5..13 in both directions
    painter.drawLine(5, 6, 13, 6); // the title bar, two pixels thick
}

} // namespace

QString fileName(int number)
{
    return QStringLiteral("image%1.png").arg(number);
}

QImage draw(int number)
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(kCorner);
    // A number out of range gives a plain square in the corner colour.
    if (number < 1 || number > kCount)
        return image;

    // Numbers 1 to 12 give 0 to 3. Both 1 and 3 mean minimise, so number 10 draws the same picture
    // as number 4.
    const int kindIndex = (number - 1) / 3;
    const Kind kind = kindIndex == 0 ? Kind::Close : kindIndex == 2 ? Kind::Maximise : Kind::Minimise;
    // The disabled look is the normal one.
    const Look look = (number - 1) % 3 == 1 ? Look::Pressed : Look::Normal;

    drawDisc(image, paletteFor(kind, look));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    switch (kind) {
    case Kind::Close:
        drawCross(image);
        break;
    case Kind::Minimise:
        drawBar(painter);
        break;
    case Kind::Maximise:
        drawWindowOutline(painter);
        break;
    }
    return image;
}

} // namespace Glyphs
