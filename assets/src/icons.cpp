// The 16 × 16 icons: tree and list, toolbar, search. Drawn pixel by pixel in
// the flat style of the era's desktop icons: a one-pixel darker outline, a
// flat fill and a highlight on the upper-left edge. Then the program's own
// icon for the desktop, in the same colours at every size it is installed at.
#include "artwork.h"
#include "pixelart.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace PixelArt;

namespace {

constexpr int kSize = 16;

struct Hue
{
    QColor fill, line, light;
};

const Hue kBlue {QColor(58, 126, 226), QColor(22, 56, 138), QColor(150, 198, 255)};
const Hue kGreen {QColor(70, 178, 52), QColor(24, 104, 22), QColor(168, 228, 146)};
const Hue kRed {QColor(222, 38, 46), QColor(132, 8, 22), QColor(255, 156, 156)};

const QColor kPaper(255, 255, 255);
const QColor kPaperEdge(104, 118, 148);
const QColor kPaperFold(212, 222, 240);
const QColor kTextLine(150, 166, 196);

void shape(QPainter &p, const QRegion &region, const Hue &hue)
{
    outlined(p, region, hue.fill, hue.line);
    highlight(p, region, hue.light);
}

// A sheet of paper with its top-right corner folded over. The outline is
// drawn on r's edges; text lines stand for a poem: a short title, then even
// lines.
void sheet(QPainter &p, const QRect &r)
{
    constexpr int fold = 3;
    const int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    const auto rightEdge = [&](int y) { return std::min(right, right - fold + (y - top)); };

    for (int y = top + 1; y < bottom; ++y)
        p.fillRect(QRect(QPoint(left + 1, y), QPoint(rightEdge(y) - 1, y)), kPaper);
    for (int y = top + 1; y < top + fold; ++y)
        p.fillRect(QRect(QPoint(right - fold + 1, y), QPoint(rightEdge(y) - 1, y)), kPaperFold);

    p.setPen(kPaperEdge);
    p.drawLine(left, top, right - fold, top);
    p.drawLine(right - fold, top, right, top + fold);
    p.drawLine(right, top + fold, right, bottom);
    p.drawLine(left, bottom, right, bottom);
    p.drawLine(left, top, left, bottom);
    // The crease of the folded corner.
    p.drawLine(right - fold, top, right - fold, top + fold);
    p.drawLine(right - fold, top + fold, right, top + fold);

    p.setPen(kTextLine);
    p.drawLine(left + 2, top + 3, left + 4, top + 3);
    for (int y = top + 5; y <= bottom - 2; y += 2)
        p.drawLine(left + 2, y, right - 2, y);
}

// The heart sampled from its classic curve (x² + y² − 1)³ = x²y³, scaled into
// the box so that the lobes touch its top and the point its bottom.
QRegion heartShape(const QRectF &box)
{
    return sample(box.toAlignedRect(), [&](double x, double y) {
        const double u = (x - box.center().x()) / (box.width() / 2) * 1.16;
        const double v = (box.top() - y) / box.height() * 2.3 + 1.2;
        const double a = u * u + v * v - 1;
        return a * a * a - u * u * v * v * v <= 0;
    });
}

void heartAt(QPainter &p, const QRectF &box)
{
    const QRegion body = heartShape(box);
    shape(p, body, kRed);
    // A gloss on the left lobe.
    const QPoint gloss = box.toAlignedRect().topLeft() + QPoint(2, 2);
    p.fillRect(QRect(gloss, QSize(2, 1)), Qt::white);
    p.fillRect(QRect(gloss + QPoint(0, 1), QSize(1, 1)), Qt::white);
}

// A triangle pointing left, its apex at the middle of box's left edge and
// its base on the right edge.
QRegion triangleLeft(const QRectF &box)
{
    return sample(box.toAlignedRect(), [&](double x, double y) {
        const double reach = (x - box.left()) / box.width() * box.height() / 2;
        return x <= box.right() && std::abs(y - box.center().y()) <= reach;
    });
}

// The navigation arrows are drawn pointing left, lit from above; the
// right-hand ones are their mirror images.
QImage arrowIcon(const QRegion &region)
{
    QImage image = canvas(kSize, kSize);
    QPainter p(&image);
    outlined(p, region, kBlue.fill, kBlue.line);
    fill(p, region & QRect(0, 0, kSize, 7), kBlue.fill.lighter(118));
    fill(p, region - region.translated(0, 1), kBlue.light);
    return image;
}

QImage mirrored(const QImage &image)
{
    return image.mirrored(true, false);
}

// An outlined plus or bar sign in the lower right, the mark of a command
// that adds or takes away.
void sign(QPainter &p, bool plus, const Hue &hue)
{
    QRegion region = QRect(8, 10, 7, 3);
    if (plus)
        region += QRect(10, 8, 3, 7);
    shape(p, region, hue);
}

} // namespace

namespace Artwork {

QImage eraBooks()
{
    QImage image = canvas(kSize, kSize);
    QPainter p(&image);
    // Two closed books lying one on the other, spines towards the viewer,
    // with the page edges showing at the right.
    const auto book = [&](const QRect &r, const Hue &hue) {
        shape(p, QRegion(r), hue);
        const QRect pages(r.right() - 2, r.top() + 1, 3, r.height() - 2);
        p.fillRect(pages, kPaper);
        p.setPen(kTextLine);
        for (int y = pages.top() + 1; y < pages.bottom(); y += 2)
            p.drawLine(pages.left(), y, pages.right(), y);
        p.setPen(hue.line);
        p.drawLine(pages.topLeft() - QPoint(1, 0), pages.bottomLeft() - QPoint(1, 0));
        // Gilt bands across the spine.
        p.setPen(QColor(250, 214, 96));
        p.drawLine(r.left() + 2, r.top(), r.left() + 2, r.bottom());
        p.drawLine(r.left() + 4, r.top(), r.left() + 4, r.bottom());
    };
    book(QRect(1, 9, 13, 4), kBlue);
    book(QRect(3, 3, 11, 4), kRed);
    return image;
}

QImage author()
{
    QImage image = canvas(kSize, kSize);
    QPainter p(&image);
    const QColor skin(250, 212, 168), skinLine(150, 96, 56);
    const QColor hair(52, 44, 40);
    const Hue robe {QColor(70, 118, 196), QColor(26, 52, 120), QColor(140, 182, 240)};

    const QRegion shoulders = sample(QRect(1, 8, 14, 7), [](double x, double y) {
        const double u = (x - 8) / 6.6, v = (y - 15.2) / 6.6;
        return u * u + v * v <= 1;
    });
    shape(p, shoulders, robe);
    // The crossed collar of a scholar's robe.
    p.setPen(kPaper);
    p.drawLine(6, 10, 8, 12);
    p.drawLine(10, 10, 8, 12);

    const QRegion head = sample(QRect(4, 1, 8, 8), [](double x, double y) {
        const double u = (x - 8) / 3.3, v = (y - 5.3) / 3.6;
        return u * u + v * v <= 1;
    });
    outlined(p, head, skin, skinLine);
    // Hair gathered in a topknot.
    fill(p, head & QRect(0, 0, kSize, 4), hair);
    p.fillRect(QRect(7, 0, 2, 2), hair);
    p.setPen(hair);
    p.drawPoint(6, 6);
    p.drawPoint(9, 6);
    return image;
}

QImage openBook()
{
    QImage image = canvas(kSize, kSize);
    QPainter p(&image);
    // The cover shows under the pages as a blue band.
    shape(p, QRegion(QRect(1, 12, 14, 2)), kBlue);
    // Two pages, high at the outer edge and sinking towards the spine.
    const auto page = [&](bool leftPage) {
        QRegion region;
        for (int i = 0; i < 6; ++i) {
            const int x = leftPage ? 2 + i : 13 - i;
            const int top = 3 + i / 2;
            region += QRect(x, top, 1, 13 - top - i / 3);
        }
        outlined(p, region, kPaper, kPaperEdge);
        p.setPen(kTextLine);
        for (int y = 7; y <= 11; y += 2)
            p.drawLine(leftPage ? 3 : 9, y, leftPage ? 6 : 12, y);
    };
    page(true);
    page(false);
    p.setPen(kPaperEdge);
    p.drawLine(8, 6, 8, 12);
    return image;
}

QImage poemSheet()
{
    QImage image = canvas(kSize, kSize);
    QPainter p(&image);
    sheet(p, QRect(2, 1, 12, 14));
    return image;
}

QImage heart()
{
    QImage image = canvas(kSize, kSize);
    QPainter p(&image);
    heartAt(p, QRectF(1, 2, 14, 12));
    return image;
}

QImage first()
{
    return arrowIcon(QRegion(2, 3, 2, 10) + triangleLeft(QRectF(5, 2, 9, 12)));
}

QImage previous()
{
    return arrowIcon(triangleLeft(QRectF(1, 2, 7, 12)) + triangleLeft(QRectF(7, 2, 7, 12)));
}

QImage next()
{
    return mirrored(previous());
}

QImage last()
{
    return mirrored(first());
}

QImage newPoem()
{
    QImage image = canvas(kSize, kSize);
    QPainter p(&image);
    sheet(p, QRect(1, 0, 11, 14));
    sign(p, true, kGreen);
    return image;
}

QImage editPoem()
{
    QImage image = canvas(kSize, kSize);
    QPainter p(&image);
    sheet(p, QRect(1, 0, 11, 14));
    // A pencil lying across the sheet, its point at the lower left: the
    // lead, bare wood, a yellow body lit along its upper edge, an eraser.
    const QPoint lead(4, 13), end(13, 4);
    const QRegion body = diagonal(lead + QPoint(3, -3), end, 3);
    const QRegion wood = diagonal(lead + QPoint(1, -1), lead + QPoint(2, -2), 3) + QRegion(lead.x(), lead.y() - 1, 2, 2);
    outlined(p, body + wood, QColor(252, 196, 48), QColor(128, 80, 16));
    fill(p, wood - body, QColor(240, 212, 168));
    fill(p, diagonal(lead + QPoint(2, -3), end - QPoint(1, 0), 1), QColor(255, 236, 150));
    fill(p, diagonal(end - QPoint(1, -1), end, 3) & body, QColor(236, 128, 150));
    p.fillRect(QRect(lead, QSize(1, 1)), QColor(60, 60, 60));
    return image;
}

QImage deletePoem()
{
    QImage image = canvas(kSize, kSize);
    QPainter p(&image);
    sheet(p, QRect(1, 0, 11, 14));
    const QRegion cross = diagonal(QPoint(8, 7), QPoint(14, 13), 2) + diagonal(QPoint(14, 7), QPoint(8, 13), 2);
    shape(p, cross, kRed);
    return image;
}

QImage copyPoem()
{
    QImage image = canvas(kSize, kSize);
    QPainter p(&image);
    sheet(p, QRect(1, 0, 9, 11));
    sheet(p, QRect(6, 4, 9, 11));
    // An arrow from the first sheet to its copy.
    shape(p, spans(9, {{4, 4}, {4, 5}, {1, 6}, {1, 6}, {4, 5}, {4, 4}}), kGreen);
    return image;
}

QImage addFavourite()
{
    return heart();
}

QImage removeFavourite()
{
    QImage image = canvas(kSize, kSize);
    QPainter p(&image);
    heartAt(p, QRectF(1, 1, 13, 11));
    sign(p, false, kGreen);
    return image;
}

QImage search()
{
    QImage image = canvas(kSize, kSize);
    QPainter p(&image);
    // The handle first, so the lens ring covers its upper end.
    const QRegion handle = diagonal(QPoint(9, 9), QPoint(13, 13), 3);
    outlined(p, handle, QColor(240, 146, 24), QColor(140, 70, 0));
    highlight(p, handle, QColor(255, 200, 120));

    const QPointF centre(6.5, 6.5);
    const auto within
        = [&](double radius) { return [=](double x, double y) { return std::hypot(x - centre.x(), y - centre.y()) <= radius; }; };
    const QRect box(0, 0, 13, 13);
    const QRegion ring = sample(box, within(5.6));
    const QRegion glass = sample(box, within(4.0));
    outlined(p, ring, kBlue.line, kBlue.line);
    // The rim is lighter where it faces the light, at the lower right.
    fill(p, ring - glass - ring.translated(-1, -1), kBlue.fill);
    fill(p, glass, QColor(170, 212, 255));
    fill(p, glass - glass.translated(-1, -1), QColor(120, 176, 240));
    p.fillRect(QRect(4, 4, 2, 1), Qt::white);
    p.fillRect(QRect(4, 5, 1, 1), Qt::white);
    return image;
}

QImage appIcon(int size)
{
    // At the smallest size the title band's own pixel icon is the sharpest.
    if (size <= kSize)
        return openBook().scaled(size, size);

    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a grid of 256 whatever the size; lines stay a pixel or wider.
    p.scale(size / 256.0, size / 256.0);
    const double line = std::max(4.0, 256.0 / size);

    // One page of the open book, high at its outer edge and sinking towards
    // the spine; mirrored for the right-hand page. dy pushes it down.
    const auto page = [](bool left, double grow, double dy) {
        const auto x = [&](double from) { return left ? from : 256 - from; };
        QPainterPath path;
        path.moveTo(x(128), 78 + dy);
        path.cubicTo(x(104), 56 + dy, x(62), 44 + dy, x(22 - grow), 52 + dy - grow);
        path.lineTo(x(22 - grow), 196 + dy + grow);
        path.cubicTo(x(62), 188 + dy + grow, x(104), 196 + dy + grow, x(128), 214 + dy + grow);
        path.closeSubpath();
        return path;
    };
    // The blue cover shows round the pages; the page edges below the top
    // sheet give the book its thickness.
    p.setPen(QPen(kBlue.line, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kBlue.fill);
    p.drawPath(page(true, 8, 18) + page(false, 8, 18));
    p.setPen(QPen(kPaperEdge, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const double dy : {10.0, 0.0}) {
        p.setBrush(dy > 0 ? kPaperFold : kPaper);
        p.drawPath(page(true, 0, dy));
        p.drawPath(page(false, 0, dy));
    }

    // Columns of text read from the top down, broken into characters.
    p.setPen(QPen(kTextLine, std::max(6.0, 256.0 / size), Qt::SolidLine, Qt::FlatCap));
    for (int column = 0; column < 5; ++column) {
        const double from = 44 + column * 16;
        for (const bool left : {true, false}) {
            const double x = left ? from : 256 - from;
            // The page's top edge falls towards the spine; so do its columns.
            const double top = 70 + column * 4;
            for (double y = top; y + 10 <= 176 + column * 3; y += 14)
                p.drawLine(QPointF(x, y), QPointF(x, y + 10));
        }
    }
    p.setPen(QPen(kPaperEdge, line));
    p.drawLine(QPointF(128, 80), QPointF(128, 212));

    if (size >= 48)
        seal(p, QRectF(158, 150, 90, 90));
    return image;
}

} // namespace Artwork
