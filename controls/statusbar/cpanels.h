#pragma once

#include <QPixmap>
#include <QString>

// One panel of the status bar. The bar sets the width, text, tool tip,
// picture and enabled flag; its layout writes the client fields.
class cPanels
{
public:
    QString PanelText;
    QString ToolTipTxt;
    int ClientLeft = 0;
    int ClientTop = 0;
    int ClientWidth = 0;
    // The panel's bottom edge (a coordinate, not a height), as the layout writes it.
    int ClientHeight = 0;
    bool pEnabled = false;
    QPixmap PanelPicture;

    // The picture under its other name.
    const QPixmap &PanelIcon() const { return PanelPicture; }
    void setPanelIcon(const QPixmap &picture) { PanelPicture = picture; }
};
