#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QPointF>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <optional>

class PropertyBag;

// Placed once on a borderless form: cuts the form's window to the pixels of
// the form's picture that are not the mask colour, moves the window when the
// user drags the form's own surface with the left button, and pops up a menu
// of the window's commands. The host hands over the picture it paints
// (setFormPicture) and asks for a new shape after changing it (Refresh, or
// writing Transparent); activating the form rebuilds it as well. Each time
// the window comes up it makes sure Qt knows where the window stands.
class TransForm : public QObject
{
    Q_OBJECT

public:
    // When a left press on the form moves the window.
    enum DragMode { NoDrag = 0, AlwaysDrag = 1, DragWhileTransparent = 2 };
    // The window commands the menu offers, by their desktop command numbers.
    enum SystemCommand {
        Size = 0xF000,
        Move = 0xF010,
        Minimize = 0xF020,
        Maximize = 0xF030,
        Close = 0xF060,
        Restore = 0xF120,
    };
    Q_ENUM(SystemCommand)
    // Pop-up alignment flags that PopupSysMenu honours.
    enum PopupFlag { CenterAlign = 0x4, RightAlign = 0x8, VCenterAlign = 0x10, BottomAlign = 0x20 };

    static constexpr std::uint32_t kDefaultMaskColor = 0xC0C0C0;

    explicit TransForm(QWidget *form);

    std::uint32_t MaskColor() const { return m_maskColor; }
    // Takes effect at the next rebuild.
    void setMaskColor(std::uint32_t oleColor);
    bool Transparent() const { return m_transparent; }
    // Rebuilds the shape at once: False gives the plain rectangle back.
    void setTransparent(bool transparent);
    int AutoDrag() const { return m_autoDrag; }
    void setAutoDrag(int mode);

    void Refresh() { rebuildShape(); }
    // x and y in the form's pixels; with neither, the menu opens at the cursor.
    void PopupSysMenu(int eFlags = 0, std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt);
    // Carries out one of the menu's commands on the form's window.
    void runSystemCommand(SystemCommand command);

    void setFormPicture(const QImage &picture) { m_picture = picture; }
    const QImage &formPicture() const { return m_picture; }
    QWidget *form() const { return m_form; }
    // Set when the form holds more than one of these; for the form's lifetime.
    bool isDisabled() const { return m_disabled; }

    // Stored keys "AutoDrag" (2), "Transparent" (True), "MaskColor" (&HC0C0C0).
    // Reading also checks that the form holds only one TransForm and then
    // rebuilds the shape.
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;

    // The pixels of the picture whose colour is not the mask colour, in the
    // picture's own coordinates.
    static QRegion maskRegion(const QImage &picture, QRgb maskColor);

signals:
    void PropertyChanged(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildShape();
    // Watches the form's native window for it coming up on the screen.
    void watchNativeWindow();
    // Corrects where Qt believes the window stands by what the window
    // system says.
    void followWindowSystem();
    void checkOnePerForm();
    bool dragAllowed() const;
    void followPointer(const QPointF &globalPosition);
    void endMove();

    QPointer<QWidget> m_form;
    QImage m_picture;
    std::uint32_t m_maskColor = kDefaultMaskColor;
    // The region last found, and the picture and resolved colour it was
    // found for.
    QRegion m_shape;
    qint64 m_shapePicture = 0;
    QRgb m_shapeColor = 0;
    bool m_transparent = true;
    int m_autoDrag = DragWhileTransparent;
    bool m_disabled = false;

    bool m_pressPending = false; // a left press on the surface that may yet become a move
    bool m_moving = false; // the window follows the pointer
    QPoint m_pressPoint; // form coordinates
    QPointF m_pressGlobal;
    QPoint m_windowStart;
    bool m_sendingRelease = false;

    QPointer<QWindow> m_nativeWindow;
    bool m_exposed = false; // the native window was on the screen at its last expose
};
