#include "platform/systemcolors.h"

#include <array>

namespace SystemColors {

namespace {

using Table = std::array<QRgb, Count>;

constexpr Table kDefaults = {
    qRgb(212, 208, 200), // ScrollBar
    qRgb(58, 110, 165), // Background
    qRgb(10, 36, 106), // ActiveCaption
    qRgb(128, 128, 128), // InactiveCaption
    qRgb(212, 208, 200), // Menu
    qRgb(255, 255, 255), // Window
    qRgb(0, 0, 0), // WindowFrame
    qRgb(0, 0, 0), // MenuText
    qRgb(0, 0, 0), // WindowText
    qRgb(255, 255, 255), // CaptionText
    qRgb(212, 208, 200), // ActiveBorder
    qRgb(212, 208, 200), // InactiveBorder
    qRgb(128, 128, 128), // AppWorkspace
    qRgb(10, 36, 106), // Highlight
    qRgb(255, 255, 255), // HighlightText
    qRgb(212, 208, 200), // ButtonFace
    qRgb(128, 128, 128), // ButtonShadow
    qRgb(128, 128, 128), // GrayText
    qRgb(0, 0, 0), // ButtonText
    qRgb(212, 208, 200), // InactiveCaptionText
    qRgb(255, 255, 255), // ButtonHighlight
    qRgb(64, 64, 64), // DarkShadow3D
    qRgb(212, 208, 200), // Light3D
    qRgb(0, 0, 0), // InfoText
    qRgb(255, 255, 225), // InfoBackground
    qRgb(181, 181, 181), // (unused index 25)
    qRgb(0, 0, 128), // HotLight
    qRgb(166, 202, 240), // GradientActiveCaption
    qRgb(192, 192, 192), // GradientInactiveCaption
    qRgb(49, 106, 197), // MenuHighlight
    qRgb(236, 233, 216), // MenuBar
};

Table &current()
{
    static Table table = kDefaults;
    return table;
}

} // namespace

QColor color(int index)
{
    if (index < 0 || index >= Count)
        return QColor(Qt::black);
    return QColor::fromRgb(current().at(std::size_t(index)));
}

void setColor(int index, const QColor &value)
{
    if (index >= 0 && index < Count)
        current().at(std::size_t(index)) = value.rgb();
}

void reset()
{
    current() = kDefaults;
}

std::optional<QColor> translate(std::uint32_t oleColor)
{
    if (oleColor <= 0xFFFFFFu)
        return QColor(int(oleColor & 0xFFu), int((oleColor >> 8) & 0xFFu), int((oleColor >> 16) & 0xFFu));
    // The flag alone in the top byte and a known index below it: the whole
    // rest is the index, so &H80000105 is no colour rather than index 5.
    const std::uint32_t index = oleColor & 0xFFFFFFu;
    if ((oleColor & 0xFF000000u) != kSystemColorFlag || index >= std::uint32_t(Count))
        return std::nullopt;
    return color(int(index));
}

QColor resolve(std::uint32_t oleColor)
{
    return translate(oleColor).value_or(QColor(Qt::black));
}

std::uint32_t toOle(const QColor &color)
{
    return oleRgb(color.red(), color.green(), color.blue());
}

} // namespace SystemColors
