#pragma once

#include <QImage>

// Composes the main window's frame from the small skin picture: nine parts,
// the corners copied as they are and the edges and centre stretched, so the
// window can take any size without distorting its title band or border.
namespace SkinPainter {

// Where the composition cuts the skin picture.
inline constexpr int kLeftCut = 68;
inline constexpr int kRightCut = 116;
inline constexpr int kTopCut = 74;
inline constexpr int kBottomCut = 122;

// Paints the skin over the whole of target, whose size is the window's.
void PaintSkin(QImage &target, const QImage &skin);

// A picture holding that area of the surface, which later painting on the
// surface leaves as it is.
QImage CapturePicture(const QImage &surface, int x, int y, int width, int height);

} // namespace SkinPainter
