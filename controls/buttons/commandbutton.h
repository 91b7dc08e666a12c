#pragma once

#include "buttons/buttondrawing.h"
#include "buttons/buttonpicture.h"
#include "common/controlargs.h"

#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <functional>

class PropertyBag;
class QShortcut;
class QTimer;

// What XpCommand and FlatCmd share: the caption and picture properties and
// their stored form, hover tracking, the click and key rules, focus, and the
// redraw order (background, layout, picture, caption). Each kind paints only
// its own background and frame.
//
// Events are Qt signals named after the control's events; mouse buttons are
// 1 left, 2 right, 4 middle and shift states 1 Shift, 2 Ctrl, 4 Alt. Colours
// are stored values: &H00BBGGRR or &H80000000 plus a system colour index.
class CommandButton : public QWidget
{
    Q_OBJECT

public:
    using MouseButton = ControlArgs::MouseButton;
    using enum ControlArgs::MouseButton;
    using ShiftState = ControlArgs::ShiftState;
    using enum ControlArgs::ShiftState;
    enum : int { KeyReturn = 13, KeyEscape = 27, KeySpace = 32 };
    enum : int { MousePointerCustom = 99 };

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // 0 above, 1 left, 2 right, 3 below the caption.
    int PicturePosition() const { return m_picturePosition; }
    void setPicturePosition(int position);

    // The picture shown now: PictureHover while the mouse is over the button
    // and one is set.
    ButtonPicture Picture() const { return m_picture; }
    void setPicture(const ButtonPicture &picture);
    ButtonPicture PictureHover() const { return m_pictureHover; }
    void setPictureHover(const ButtonPicture &picture);

    int PictureWidth() const { return m_pictureWidth; }
    void setPictureWidth(int width);
    int PictureHeight() const { return m_pictureHeight; }
    void setPictureHeight(int height);
    // 0 small (16 x 16), 1 large (32 x 32), 2 the picture's own size.
    int PictureSize() const { return m_pictureSize; }
    void setPictureSize(int rule);
    int OriginalPicSizeW() const { return m_originalPicSize.width(); }
    int OriginalPicSizeH() const { return m_originalPicSize.height(); }

    std::uint32_t ForeColor() const { return m_foreColor; }
    void setForeColor(std::uint32_t color);
    std::uint32_t MaskColor() const { return m_maskColor; }
    void setMaskColor(std::uint32_t color);
    std::uint32_t BackColor() const { return m_backColor; }
    bool TransparentBG() const { return m_transparentBG; }
    void setTransparentBG(bool transparent);

    // The button's own enabled state; write it with QWidget::setEnabled.
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    // The caption font: the host's unless one was set with QWidget::setFont.
    QFont Font() const { return font(); }

    // Pointer codes as the host toolkit numbers them; 99 shows MouseIcon.
    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int code);
    QPixmap MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QPixmap &icon);

    // The native window, 0 while the button has none.
    WId hwnd() const { return internalWinId(); }

    // A default button clicks on Enter anywhere in its window, a cancel
    // button on Escape (the host's access-key codes 13 and 27).
    bool isDefault() const { return !m_defaultKeys.isEmpty(); }
    void setDefault(bool isDefault);
    bool isCancel() const { return m_cancelKey != nullptr; }
    void setCancel(bool isCancel);
    // The host's access-key notification; 13 and 27 click an enabled button.
    void AccessKeyPress(int keyAscii);

    // State the look is drawn from.
    bool HasFocus() const { return m_hasFocus; }
    bool IsPressed() const { return m_isPressed; }
    bool IsHovering() const { return m_isHovering; }
    bool KeyLatch() const { return m_keyLatch; }

    // Where the last redraw put things.
    QRect ContentRect() const { return m_layout.content; }
    QRect CaptionRect() const { return m_layout.caption; }
    QRect PictureRect() const { return m_layout.picture.value_or(QRect()); }

    // Redraws the whole button.
    void Refresh();

    // A button placed new on a form: the caption is its objectName().
    void InitProperties();
    // Stored properties; missing keys read as their defaults. Nothing is
    // recomputed from what is read.
    void ReadProperties(const PropertyBag &bag);
    // Writes every stored key in order, leaving out values equal to their
    // defaults.
    void WriteProperties(PropertyBag &bag) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(kMinimumSide, kMinimumSide); }

signals:
    void Click();
    void KeyDown(int KeyCode, int Shift);
    void KeyPress(int KeyAscii);
    void KeyUp(int KeyCode, int Shift);
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseMove(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    void MouseIn(int Shift);
    void MouseOut(int Shift);
    // A property changed that the host saves with the form.
    void PropertyChanged(const QString &name);

protected:
    static constexpr int kMinimumSide = 10;
    static constexpr int kHoverInterval = 100;

    struct NewButton
    {
        int pictureSize;
        std::uint32_t foreColor;
    };
    CommandButton(const NewButton &defaults, QWidget *parent);

    // One stored key: its default (computed when asked, for the keys whose
    // default is the host's), how to read the value and how to load it.
    struct StoredProperty
    {
        QString key;
        std::function<QVariant()> missing;
        std::function<QVariant()> value;
        std::function<void(const QVariant &)> load;
    };
    // The keys in saving order; a kind adds its own to the shared ones.
    virtual QList<StoredProperty> storedProperties();
    static void insertBefore(QList<StoredProperty> &list, const QString &key, StoredProperty property);
    // Resets the kind's own properties for a newly placed button.
    virtual void initOwnProperties() { }

    // Paints what lies under caption and picture.
    virtual void drawBackground(QPainter &painter) = 0;
    // Where a picture left of the caption stands; centred when unset.
    virtual std::optional<int> pictureLeftEdge() const { return std::nullopt; }
    // Called after every resize.
    virtual void updateShape() { }

    void setBackColorValue(std::uint32_t color);
    void markChanged(const QString &name) { emit PropertyChanged(name); }
    // Pressed as far as the look goes: a button held down and dragged off
    // looks released until the pointer comes back.
    bool looksPressed() const { return m_isPressed && !m_showReleasedLook; }
    ButtonDrawing::ButtonFace face() const;

    // A key with a fixed default whose value is the field; a stored value
    // that cannot be read loads the default.
    static StoredProperty intProperty(const QString &key, int missing, int *field);
    static StoredProperty boolProperty(const QString &key, bool missing, bool *field);
    static StoredProperty colorProperty(const QString &key, std::uint32_t missing, std::uint32_t *field);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    struct Press
    {
        int button = 0;
        int shift = 0;
        float x = 0;
        float y = 0;
    };

    void resetCommonProperties();
    void press(const Press &press);
    void checkPointer();
    bool inside(QPointF position) const;
    void applyMousePointer();
    QFont hostFont() const;
    void setPictureSizeFromRule();

    NewButton m_new;
    QString m_caption;
    int m_picturePosition = 1;
    ButtonPicture m_picture;
    ButtonPicture m_normalPicture;
    ButtonPicture m_pictureHover;
    int m_pictureWidth = 16;
    int m_pictureHeight = 16;
    int m_pictureSize = 1;
    QSize m_originalPicSize {0, 0};
    std::uint32_t m_foreColor = 0;
    std::uint32_t m_maskColor = 0;
    std::uint32_t m_backColor = 0x8000000Fu;
    bool m_transparentBG = false;
    int m_mousePointer = 0;
    QPixmap m_mouseIcon;
    bool m_ownEnabled = true;

    bool m_hasFocus = false;
    bool m_isPressed = false;
    bool m_isHovering = false;
    bool m_keyLatch = false;
    bool m_showReleasedLook = false;
    Press m_lastPress;

    ButtonDrawing::Layout m_layout;
    QTimer *m_overTimer = nullptr;
    QList<QShortcut *> m_defaultKeys;
    QShortcut *m_cancelKey = nullptr;
};
