// The hand pointer shown over links and the flat buttons: a white hand with a
// black outline, the index finger pointing up, on a 32 × 32 transparent
// square. Its hot spot is the fingertip (see assets.h).
#include "artwork.h"

#include <QPainter>

#include <array>
#include <string_view>

namespace {

// B outline, W palm, '.' transparent.
constexpr std::array<std::string_view, 21> kHand = {
    ".....BB..........",
    "....BWWB.........",
    "....BWWB.........",
    "....BWWB.........",
    "....BWWB.........",
    "....BWWBBB.......",
    "....BWWBWWBBB....",
    "....BWWBWWBWWBBB.",
    ".BB.BWWBWWBWWBWWB",
    "BWWBBWWWWWWWWBWWB",
    "BWWWBWWWWWWWWWWWB",
    ".BWWWWWWWWWWWWWWB",
    "..BWWWWWWWWWWWWWB",
    "..BWWWWWWWWWWWWWB",
    "...BWWWWWWWWWWWB.",
    "...BWWWWWWWWWWWB.",
    "....BWWWWWWWWWB..",
    "....BWWWWWWWWWB..",
    ".....BWWWWWWWB...",
    ".....BWWWWWWWB...",
    ".....BBBBBBBBB...",
};

constexpr QPoint kOrigin(5, 1);

} // namespace

namespace Artwork {

QImage handCursor()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    for (int row = 0; row < int(kHand.size()); ++row) {
        for (int col = 0; col < int(kHand[row].size()); ++col) {
            const char c = kHand[row][col];
            if (c != '.')
                p.fillRect(kOrigin.x() + col, kOrigin.y() + row, 1, 1, c == 'B' ? Qt::black : Qt::white);
        }
    }
    return image;
}

} // namespace Artwork
