#pragma once

#include "buttons/commandbutton.h"

// The flat push button of the toolbar and the menu bar: a plain background
// in its own colour (or the host's background picture), an optional
// one-pixel border that sinks while the button is held, and no focus or
// hover look of its own.
//
// With TransparentBG the host's background picture shows behind the button.
// The host offers it as a BackgroundSource or as the texture of its
// background brush; a host with neither leaves the button in its BackColor.
class FlatCmd : public CommandButton
{
    Q_OBJECT

public:
    explicit FlatCmd(QWidget *parent = nullptr);

    void setBackColor(std::uint32_t color);
    // True: no border in any state.
    bool NoBorderEffect() const { return m_noBorderEffect; }
    void setNoBorderEffect(bool noBorder);

protected:
    QList<StoredProperty> storedProperties() override;
    void initOwnProperties() override;
    void drawBackground(QPainter &painter) override;
    // A picture left of the caption stands at the left edge.
    std::optional<int> pictureLeftEdge() const override { return kPictureLeft; }

private:
    static constexpr int kPictureLeft = 2;

    void CopyHostBackground(QPainter &painter);
    void DrawFlatBorder(QPainter &painter);

    bool m_noBorderEffect = false;
};
