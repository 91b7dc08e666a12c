#pragma once

#include "buttons/commandbutton.h"

#include <QRegion>

// The XP-style push button: a shaded body with light and dark edge lines and
// rounded corners, a blue ring while focused, an orange ring under the mouse,
// inverted shading while held down and an embossed grey look when disabled.
class XpCommand : public CommandButton
{
    Q_OBJECT

public:
    explicit XpCommand(QWidget *parent = nullptr);

    // Base colour of the focus ring (the stored name says "pressed").
    std::uint32_t XPColor_Pressed() const { return m_colorPressed; }
    void setXPColor_Pressed(std::uint32_t color);
    // Base colour of the hover ring.
    std::uint32_t XPColor_Hover() const { return m_colorHover; }
    void setXPColor_Hover(std::uint32_t color);
    // Kept with the button's stored properties; it changes nothing.
    bool ShowBorderOnFocus() const { return m_showBorderOnFocus; }

    // The button's outline at a size: the rectangle less three pixels at
    // each corner.
    static QRegion windowShape(QSize size);

protected:
    QList<StoredProperty> storedProperties() override;
    void initOwnProperties() override;
    void drawBackground(QPainter &painter) override;
    void updateShape() override;

private:
    enum class Body { Normal, Pressed, Disabled };

    void DrawXpFrame(QPainter &painter);
    void DrawXpBody(QPainter &painter, Body body, bool hover);

    static constexpr std::uint32_t kDefaultPressed = 14986633; // RGB(137, 173, 228)
    static constexpr std::uint32_t kDefaultHover = 3191800; // RGB(248, 179, 48)

    std::uint32_t m_colorPressed = kDefaultPressed;
    std::uint32_t m_colorHover = kDefaultHover;
    bool m_showBorderOnFocus = true;
};
