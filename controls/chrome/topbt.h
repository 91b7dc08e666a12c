#pragma once

#include <QImage>
#include <QWidget>

class PropertyBag;

// A round 19 x 19 glyph button for a self-drawn title bar: close, minimise,
// maximise or a second minimise, each with a normal, a pressed and a
// disabled picture. Only a left click raises Click; a right press shows
// nothing and raises only MouseUp; a middle press looks pressed but never
// clicks.
class TopBt : public QWidget
{
    Q_OBJECT

public:
    enum Kind { Close = 0, Minimise = 1, Maximise = 2, Minimise2 = 3 };
    enum Look { Normal = 0, Pressed = 1, Disabled = 2 };
    static constexpr int kSide = 19;

    explicit TopBt(QWidget *parent = nullptr);

    int Value() const { return m_value; }
    // A kind outside 0 to 3 is stored but keeps the picture shown.
    void setValue(int value);

    // The number, 1 to 12, of the picture on show.
    int shownPicture() const { return m_picture; }
    static int pictureNumber(int kind, Look look) { return 3 * kind + int(look) + 1; }
    static QImage picture(int number);

    // Stored keys "Value" (default 0) and "Enabled" (default True).
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;

signals:
    void Click();
    void MouseDown(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    // Key codes are Qt::Key values.
    void KeyDown(int keyCode, int shift);
    void KeyUp(int keyCode, int shift);
    void PropertyChanged(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void showLook(Look look);
    void showStateLook();
    void updateAccessibleName();

    int m_value = Close;
    int m_lastButton = 0;
    int m_picture = 1;
};
