#pragma once

#include "statusbar/cpanels.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class PropertyBag;

// A self-drawn status bar: a band with a shaded top edge and a double line at
// its bottom, panels side by side from the left edge with etched separators,
// and an optional size gripper that resizes the window the bar sits in.
//
// Colours are stored values: RGB &H00BBGGRR or a system colour &H8000000x,
// resolved when drawn. Panels are numbered from 1; an Index outside 1 to
// NumberOfPanels() throws std::out_of_range.
class xpDovanStatusBar : public QWidget
{
    Q_OBJECT

public:
    explicit xpDovanStatusBar(QWidget *parent = nullptr);
    ~xpDovanStatusBar() override;

    std::uint32_t BackColor() const { return m_backColor; }
    void setBackColor(std::uint32_t value);
    std::uint32_t ForeColor() const { return m_foreColor; }
    void setForeColor(std::uint32_t value);
    std::uint32_t ForeColorDissabled() const { return m_foreColorDisabled; }
    void setForeColorDissabled(std::uint32_t value);
    std::uint32_t MaskColor() const { return m_maskColor; }
    void setMaskColor(std::uint32_t value);
    bool ShowGripper() const { return m_showGripper; }
    void setShowGripper(bool value);
    // The panel texts use the widget's font(); setFont() redraws them.

    int NumberOfPanels() const { return int(m_panels.size()); }

    int PanelWidth(int Index) const;
    void setPanelWidth(int Index, int value);
    QString PanelCaption(int Index) const;
    void setPanelCaption(int Index, const QString &value);
    // Takes effect the next time the pointer moves over the panel.
    QString ToolTipText(int Index) const;
    void setToolTipText(int Index, const QString &value);
    QPixmap PanelPicture(int Index) const;
    void setPanelPicture(int Index, const QPixmap &value);
    bool PanelEnabled(int Index) const;
    void setPanelEnabled(int Index, bool value);

    // The panel as the last layout left it (ClientLeft, ClientTop, ClientHeight).
    const cPanels &Panel(int Index) const;
    // The clickable area of a panel, right and bottom edges excluded.
    QRect HitRect(int Index) const;
    // The corner the gripper takes, empty while no gripper is shown.
    QRect GripperRect() const;

    // Appends a panel and returns the new number of panels.
    int AddPanel(int iPanelWidth, const QString &sPanelText = QString(), const QString &sToolTip = QString(),
        bool bEnabled = true, const QPixmap &pPanelPicture = QPixmap());
    // Removes the last panel; the bar always keeps at least one.
    void DeletePanel();

    // Lays the panels out afresh and repaints. Property writes that leave the
    // band alone pass FullRedraw false; the bar repaints whole all the same.
    void DrawStatusBar(bool FullRedraw);
    // Repaints the gripper corner.
    void DrawGripper();

    // The stored properties, keys matched without regard to case. Reading
    // stops quietly at the first missing or unreadable key; what was read
    // before it stays.
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;

    QSize sizeHint() const override;

signals:
    void MouseDownInPanel(int iPanel);
    void Click(int iPanelNumber);
    void DblClick(int iPanelNumber);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // A resize by the gripper where no window manager runs the sizing.
    struct GripperDrag
    {
        QPointer<QWidget> form;
        QPoint startPointer;
        QSize startSize;
    };

    cPanels &panelAt(int Index);
    const cPanels &panelAt(int Index) const;
    // The number of the panel whose hit rectangle holds point, 0 for none.
    int panelUnder(const QPoint &point) const;
    bool inGripper(const QPoint &point) const;
    // The window the gripper resizes: the one the bar sits in.
    QWidget *hostForm() const;
    void startGripperResize(const QPoint &globalPointer);
    void layoutPanels();
    // A hidden widget hears of its new size only when shown; lay out for
    // the current size before answering from the layout.
    void ensureLayout() const;
    void paintPanel(QPainter &painter, const cPanels &panel, const QRect &hitRect) const;
    void paintGripper(QPainter &painter) const;
    // The enabled panel that the last press hit, or 0.
    int enabledPressedPanel() const;

    std::uint32_t m_backColor;
    std::uint32_t m_foreColor;
    std::uint32_t m_foreColorDisabled;
    std::uint32_t m_maskColor;
    bool m_showGripper = true;
    std::vector<cPanels> m_panels;
    std::vector<QRect> m_hitRects;
    QRect m_gripperRect;
    QSize m_layoutSize;
    int m_pressedPanel = 0;
    // Qt delivers the release that ends a double click; that one is no click.
    bool m_releaseEndsDoubleClick = false;
    std::optional<GripperDrag> m_gripperDrag;
};
