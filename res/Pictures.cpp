#include "res/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace res {

namespace {

// Every picture is designed on a 16-unit grid and scaled to the size asked for.
constexpr double kGrid = 16.0;

QPixmap Transparent(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

void BeginGrid(QPainter& p, int size) {
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kGrid, size / kGrid);
}

// A painter's palette: a rounded board with a thumb hole and four dabs of colour.
void DrawPalette(QPainter& p) {
    QPainterPath board;
    board.addEllipse(QRectF(1, 2, 14, 12));
    QPainterPath hole;
    hole.addEllipse(QRectF(9.5, 8.5, 3, 3));
    p.setPen(QPen(QColor(120, 84, 40), 0.8));
    p.setBrush(QColor(222, 184, 120));
    p.drawPath(board.subtracted(hole));
    p.setPen(Qt::NoPen);
    const QColor dabs[] = {QColor(220, 30, 30), QColor(250, 200, 0), QColor(30, 160, 60),
                           QColor(30, 80, 220)};
    const QPointF at[] = {{4.5, 6}, {7.5, 4.5}, {11, 5.5}, {5, 10}};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(dabs[i]);
        p.drawEllipse(at[i], 1.6, 1.6);
    }
}

// Three colour bands in a rounded square: small enough to read in a panel.
void DrawTray(QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 0.8));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    const QColor bands[] = {QColor(230, 40, 40), QColor(40, 180, 60), QColor(40, 90, 230)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(bands[i]);
        p.drawRect(QRectF(3 + i * 3.5, 3.5, 3, 9));
    }
}

void DrawSquares(QPainter& p, QColor centre) {
    p.setPen(QPen(QColor(64, 64, 64), 0.6));
    const QColor corners[] = {QColor(250, 210, 0), QColor(30, 80, 220), QColor(220, 30, 30),
                              QColor(128, 128, 128)};
    const QPointF at[] = {{1, 1}, {9, 1}, {1, 9}, {9, 9}};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(corners[i]);
        p.drawRect(QRectF(at[i], QSizeF(6, 6)));
    }
    p.setBrush(centre);
    p.drawRect(QRectF(5, 5, 6, 6));
}

// A pipette lying from bottom left to top right: rubber bulb, collar, glass tube, tip.
void DrawPipette(QPainter& p) {
    p.translate(8, 8);
    p.rotate(-45);
    p.setPen(QPen(QColor(40, 40, 40), 0.7));
    p.setBrush(QColor(200, 40, 40));
    p.drawRoundedRect(QRectF(3.5, -2.2, 4.5, 4.4), 2, 2);
    p.setBrush(QColor(90, 90, 90));
    p.drawRect(QRectF(2.5, -2.6, 1.2, 5.2));
    p.setBrush(QColor(200, 230, 250));
    p.drawRect(QRectF(-4.5, -1.3, 7, 2.6));
    p.setBrush(QColor(40, 120, 220));
    p.drawRect(QRectF(-4.5, -1.3, 3, 2.6));
    QPainterPath tip;
    tip.moveTo(-4.5, -1.3);
    tip.lineTo(-7.5, 0);
    tip.lineTo(-4.5, 1.3);
    tip.closeSubpath();
    p.drawPath(tip);
}

}  // namespace

QPixmap LoadIconPicture(int id, int size) {
    if (size <= 0) return {};
    QPixmap pm = Transparent(size);
    QPainter p(&pm);
    BeginGrid(p, size);
    switch (id) {
        case 128:
            DrawPalette(p);
            break;
        case 136:
            DrawTray(p);
            break;
        case 141:
            DrawSquares(p, QColor(212, 212, 212));
            break;
        case 142:
            DrawSquares(p, QColor(150, 50, 200));
            break;
        case 152:
            DrawPipette(p);
            break;
        default:
            p.end();
            return {};
    }
    return pm;
}

QPixmap LoadBitmapPicture(int id) {
    constexpr int kSide = 14;
    const QPointF centre(7, 7);
    QPixmap pm(kSide, kSide);
    pm.fill(QColor(212, 208, 200));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (id) {
        case 129:  // dark lamp
            p.setPen(QPen(QColor(0, 0, 64), 1));
            p.setBrush(QColor(0, 0, 128));
            p.drawEllipse(centre, 5.5, 5.5);
            break;
        case 137: {  // lit lamp
            QRadialGradient g(QPointF(5.5, 5.5), 6);
            g.setColorAt(0, QColor(230, 245, 255));
            g.setColorAt(1, QColor(60, 170, 255));
            p.setPen(QPen(QColor(0, 90, 200), 1));
            p.setBrush(g);
            p.drawEllipse(centre, 5.5, 5.5);
            break;
        }
        case 130: {  // half-lit lamp
            QRadialGradient g(centre, 5.5);
            g.setColorAt(0, QColor(200, 225, 255));
            g.setColorAt(0.35, QColor(60, 110, 230));
            g.setColorAt(1, QColor(0, 40, 170));
            p.setPen(QPen(QColor(0, 0, 100), 1));
            p.setBrush(g);
            p.drawEllipse(centre, 5.5, 5.5);
            break;
        }
        case 132:  // disabled ring
            p.setPen(QPen(QColor(128, 128, 128), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(centre, 5, 5);
            break;
        default:
            p.end();
            return {};
    }
    return pm;
}

}  // namespace res
