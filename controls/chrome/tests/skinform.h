/*
 * Provides a frameless widget that paints whatever image sits in picture and logs press and
 * release positions in its own coordinates. The two static functions build a matching pair: a skin
 * image, and the region that is left once its magenta pixels are cut away.
 */
#pragma once

#include <QImage>
#include <QList>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

// A borderless form as the main window builds it: a painted picture, the
// magenta corners cut from its top, and a record of the releases it gets.
class SkinForm : public QWidget
{
public:
    static constexpr QRgb kMagenta = qRgb(255, 0, 255);

    explicit SkinForm(QWidget *parent = nullptr)
        : QWidget(parent, Qt::FramelessWindowHint)
    {
    }

    static QImage skin(QSize size = QSize(633, 450))
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(qRgb(236, 233, 216));
        const int right = size.width() - 1;
        for (const QPoint p :
            {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(right - 1, 0), QPoint(right, 0), QPoint(right, 1)})
            picture.setPixel(p, kMagenta);
        return picture;
    }

    // Has to cut the same six pixels that skin() paints magenta. At width 633 the three on the
    // right are (631, 0), (632, 0) and (632, 1).
    static QRegion skinShape(QSize size = QSize(633, 450))
    {
        const int right = size.width() - 1;
        QRegion shape(QRect(QPoint(0, 0), size));
        for (const QPoint p :
            {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(right - 1, 0), QPoint(right, 0), QPoint(right, 1)})
            shape -= QRect(p, QSize(1, 1));
        return shape;
    }

    QList<QPoint> presses;
    QList<QPoint> releases;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, picture); }
    void mousePressEvent(QMouseEvent *event) override { presses << event->position().toPoint(); }
    void mouseReleaseEvent(QMouseEvent *event) override { releases << event->position().toPoint(); }

public:
    // Starts as a null image, for which drawImage paints nothing; skin() only returns a picture
    // and does not store it here.
    QImage picture;
};
