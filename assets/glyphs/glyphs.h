#pragma once

#include <QImage>
#include <QString>

// The title-bar button's twelve pictures, 19 x 19 pixels each: for kind v
// (close, minimise, maximise, second minimise) number 3v + 1 is the normal
// look, 3v + 2 the pressed one and 3v + 3 the disabled one. The program loads
// the PNGs from the resources; this drawing is their source.
namespace Glyphs {

inline constexpr int kCount = 12;
inline constexpr int kSide = 19;
// Outside the disc, matching the title band the buttons sit on.
inline constexpr QRgb kCorner = qRgb(90, 199, 33);

// "image1.png" to "image12.png".
QString fileName(int number);
QImage draw(int number);

} // namespace Glyphs
