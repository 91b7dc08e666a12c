#pragma once

#include <QColor>
#include <QRgb>

#include <cstdint>
#include <optional>

// The desktop's current colour scheme, by Windows colour index. Colours in
// stored properties are either RGB values &H00BBGGRR or &H80000000 plus one of
// these indexes; resolve() turns both into their current value. The defaults are the classic Windows
// 2000 scheme (button face RGB(212, 208, 200)); tests and a future theme may
// set others.
namespace SystemColors {

enum Index : int {
    ScrollBar = 0,
    Background = 1,
    ActiveCaption = 2,
    InactiveCaption = 3,
    Menu = 4,
    Window = 5,
    WindowFrame = 6,
    MenuText = 7,
    WindowText = 8,
    CaptionText = 9,
    ActiveBorder = 10,
    InactiveBorder = 11,
    AppWorkspace = 12,
    Highlight = 13,
    HighlightText = 14,
    ButtonFace = 15,
    ButtonShadow = 16,
    GrayText = 17,
    ButtonText = 18,
    InactiveCaptionText = 19,
    ButtonHighlight = 20,
    DarkShadow3D = 21,
    Light3D = 22,
    InfoText = 23,
    InfoBackground = 24,
    HotLight = 26,
    GradientActiveCaption = 27,
    GradientInactiveCaption = 28,
    MenuHighlight = 29,
    MenuBar = 30,
    Count = 31
};

// The flag that marks a stored colour as a system colour.
inline constexpr std::uint32_t kSystemColorFlag = 0x80000000u;

// A stored value naming a system colour, e.g. oleSystemColor(ButtonFace) == &H8000000F.
constexpr std::uint32_t oleSystemColor(Index index)
{
    return kSystemColorFlag | std::uint32_t(index);
}

// An RGB value in the stored &H00BBGGRR form.
constexpr std::uint32_t oleRgb(int red, int green, int blue)
{
    return std::uint32_t(red) | (std::uint32_t(green) << 8) | (std::uint32_t(blue) << 16);
}

QColor color(int index);
void setColor(int index, const QColor &value);
// Puts back the default scheme.
void reset();

// A stored colour in its current value: an RGB value &H00BBGGRR as it is,
// &H80000000 plus an index the current system colour; nullopt for any other
// value, which names no colour.
std::optional<QColor> translate(std::uint32_t oleColor);
// The same with black for a value that names no colour, as the desktop gives
// for a system colour index it does not know. Every control resolves its
// colours here.
QColor resolve(std::uint32_t oleColor);
// The stored &H00BBGGRR form of an RGB colour.
std::uint32_t toOle(const QColor &color);

} // namespace SystemColors
