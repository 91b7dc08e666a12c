#pragma once

#include <cmath>

// The designs measure in twips (15 to the pixel at 96 dpi) and pictures in
// HiMetric (hundredths of a millimetre).
namespace Units {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr double kHimetricPerInch = 2540.0;
inline constexpr double kPixelsPerInch = 96.0;

constexpr int twipsToPixels(int twips)
{
    return twips / kTwipsPerPixel;
}

constexpr int pixelsToTwips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

inline int himetricToPixels(double himetric)
{
    return int(std::lround(himetric * kPixelsPerInch / kHimetricPerInch));
}

inline double pixelsToHimetric(int pixels)
{
    return pixels * kHimetricPerInch / kPixelsPerInch;
}

} // namespace Units
