#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

class PropertyBag;

// A plain container panel: its back colour and a one-pixel line along each
// side, on the outermost pixel rows and columns at any size. Controls placed
// inside it are inset by a pixel so the frame stays visible.
class Box : public QWidget
{
    Q_OBJECT

public:
    // The four lines, in the order they are placed, painted and stored.
    enum Side { Left, Bottom, Right, Top };

    static constexpr std::uint32_t kDefaultBackColor = 0xFFFFFF;
    static constexpr std::uint32_t kDesignLineColor = 0xB99D7F;

    explicit Box(QWidget *parent = nullptr);

    std::uint32_t BackColor() const { return m_backColor; }
    void setBackColor(std::uint32_t oleColor);

    void setAllLineColor(std::uint32_t oleColor);
    // Top and bottom.
    void setUdlinecolor(std::uint32_t oleColor);
    // Left and right.
    void setLRlinecolor(std::uint32_t oleColor);
    std::uint32_t lineColor(Side side) const { return m_lineColors.at(side); }

    // Stored keys "Enabled", "BackColor" and "AllLineColor". All four lines
    // load from the one "AllLineColor" entry; without it they take the colour
    // of the container the panel sits on.
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;

signals:
    // Mouse movement over the panel's own surface, not over a control inside it.
    void MouseMove(int button, int shift, float x, float y);
    void PropertyChanged(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void setLineColors(std::initializer_list<Side> sides, std::uint32_t oleColor, const QString &property);
    std::uint32_t ambientBackColor() const;

    std::uint32_t m_backColor = kDefaultBackColor;
    std::array<std::uint32_t, 4> m_lineColors {kDesignLineColor, kDesignLineColor, kDesignLineColor, kDesignLineColor};
};
