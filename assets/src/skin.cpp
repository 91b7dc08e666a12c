// The main window's skin, 295 × 209. The window is composed from it in nine
// parts cut at the columns 68 and 116 and the rows 74 and 122: the middle
// columns 68..115 are stretched sideways and the rows from 74 down, so they
// hold nothing but even colour; every detail sits in the corners.
#include "artwork.h"
#include "pixelart.h"

#include <array>

using namespace PixelArt;

namespace {

constexpr int kWidth = 295;
constexpr int kHeight = 209;

const QColor kBody(236, 233, 216);
const QColor kMask(255, 0, 255);
const QColor kRuleGrey(128, 128, 128);
const QColor kRuleWhite(255, 255, 255);

// The title band, rows 0..26, shaded top to bottom. The flat rows 3..21 are
// exactly the green in the corners of the title-bar glyphs that sit on them.
constexpr int kBandRows = 27;
const std::array<QColor, kBandRows> kBandShades = [] {
    std::array<QColor, kBandRows> shades;
    shades.fill(QColor(90, 199, 33));
    shades[0] = QColor(30, 96, 12);
    shades[1] = QColor(176, 236, 140);
    shades[2] = QColor(132, 218, 86);
    shades[22] = QColor(84, 190, 30);
    shades[23] = QColor(76, 178, 26);
    shades[24] = QColor(68, 164, 22);
    shades[25] = QColor(58, 148, 18);
    shades[26] = QColor(34, 104, 12);
    return shades;
}();
const QColor kBandEdge(30, 96, 12);

// The blue frame round the body, from the outermost pixel inwards.
const std::array<QColor, 4> kFrame = {QColor(10, 38, 116), QColor(52, 116, 224), QColor(34, 94, 206), QColor(18, 62, 168)};

// The raised tab stands in the fixed right-hand part, clear of the title-bar
// buttons, which take the columns 228..288 whatever the window's width.
constexpr int kTabLeft = 132;
constexpr int kTabRight = 214;

void titleBand(QPainter &p)
{
    for (int y = 0; y < kBandRows; ++y)
        p.fillRect(0, y, kWidth, 1, kBandShades[y]);
    p.fillRect(0, 0, 1, kBandRows, kBandEdge);
    p.fillRect(kWidth - 1, 0, 1, kBandRows, kBandEdge);
    p.fillRect(1, 1, 1, kBandRows - 2, kBandShades[1]);
}

void tab(QPainter &p)
{
    // Slanted sides, one column in three rows, and rounded top corners.
    const QRegion body = sample(QRect(kTabLeft, 3, kTabRight - kTabLeft + 1, kBandRows - 4), [](double x, double y) {
        const double inset = (kBandRows - 1 - y) / 3.0;
        const bool corner = y < 4 && (x < kTabLeft + inset + 1 || x > kTabRight - inset - 1);
        return !corner && x > kTabLeft + inset && x < kTabRight + 1 - inset;
    });
    fill(p, grow(body) - body, QColor(10, 40, 120));
    for (int y = 3; y < kBandRows - 1; ++y) {
        const double t = (y - 3) / double(kBandRows - 5);
        const QColor shade = QColor::fromRgbF(0.42 - 0.32 * t, 0.66 - 0.30 * t, 1.0 - 0.16 * t);
        fill(p, body & QRect(0, y, kWidth, 1), shade);
    }
    // Raised: lit along the top and the left slant, shaded along the right.
    const QRegion topRow = body & QRect(0, 3, kWidth, 1);
    fill(p, (body - body.translated(1, 0)) + topRow, QColor(186, 216, 255));
    fill(p, body - body.translated(-1, 0), QColor(16, 56, 160));
    // The tab rises out of the band's lower edge.
    p.fillRect(QRect(kTabLeft - 2, kBandRows - 1, kTabRight - kTabLeft + 5, 1), QColor(10, 40, 120));
}

void frame(QPainter &p)
{
    for (int y = kBandRows; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int depth = std::min({x, kWidth - 1 - x, kHeight - 1 - y});
            if (depth < int(kFrame.size()))
                p.fillRect(x, y, 1, 1, kFrame[depth]);
        }
    }
}

} // namespace

namespace Artwork {

QImage skin()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(kBody);
    {
        QPainter p(&image);
        titleBand(p);
        tab(p);
        frame(p);
        // The menu buttons stand on rows 29..45; a grey and a white line close
        // their bar.
        p.fillRect(0, 47, kWidth, 1, kRuleGrey);
        p.fillRect(0, 48, kWidth, 1, kRuleWhite);
        // The program's book at the left end of the band, before the caption.
        p.drawImage(QPoint(16, 4), openBook());
        // The window's outline loses three pixels at each top corner.
        p.fillRect(0, 0, 2, 1, kMask);
        p.fillRect(0, 1, 1, 1, kMask);
        p.fillRect(kWidth - 2, 0, 2, 1, kMask);
        p.fillRect(kWidth - 1, 1, 1, 1, kMask);
        p.fillRect(1, 1, 1, 1, kBandEdge);
        p.fillRect(kWidth - 2, 1, 1, 1, kBandEdge);
    }
    return image;
}

} // namespace Artwork
