#include "Pictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace Core {

namespace {

// Each picture is drawn on a 16-unit square, so it stays sharp at any scale.
using Drawing = std::function<void(QPainter &)>;

const QColor Outline(60, 60, 70);

void person(QPainter &p, qreal x, qreal y, const QColor &colour)
{
    p.setBrush(colour);
    p.drawEllipse(QRectF(x + 2.5, y, 5, 5));
    p.drawRoundedRect(QRectF(x, y + 5.5, 10, 6), 3, 3);
}

void cylinder(QPainter &p, const QRectF &box, const QColor &colour)
{
    p.setBrush(colour);
    const qreal cap = box.height() / 4;
    QPainterPath body;
    body.moveTo(box.left(), box.top() + cap / 2);
    body.lineTo(box.left(), box.bottom() - cap / 2);
    body.arcTo(QRectF(box.left(), box.bottom() - cap, box.width(), cap), 180, 180);
    body.lineTo(box.right(), box.top() + cap / 2);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(colour.lighter(130));
    p.drawEllipse(QRectF(box.left(), box.top(), box.width(), cap));
}

void document(QPainter &p, const QColor &colour)
{
    QPainterPath page;
    page.moveTo(3, 1);
    page.lineTo(10, 1);
    page.lineTo(13, 4);
    page.lineTo(13, 15);
    page.lineTo(3, 15);
    page.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setPen(QPen(colour, 1.2));
    for (qreal y : {6.0, 8.5, 11.0})
        p.drawLine(QPointF(5, y), QPointF(11, y));
}

void gear(QPainter &p, QPointF centre, qreal radius, const QColor &colour)
{
    p.setBrush(colour);
    QPainterPath teeth;
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(centre);
        p.rotate(i * 45);
        p.drawRect(QRectF(-1.2, -radius - 1.5, 2.4, 3));
        p.restore();
    }
    p.drawEllipse(centre, radius, radius);
    p.setBrush(Qt::white);
    p.drawEllipse(centre, radius / 2.5, radius / 2.5);
}

QHash<int, Drawing> drawings()
{
    QHash<int, Drawing> all;
    all[0] = [](QPainter &p) { // group folder
        p.setBrush(QColor(240, 200, 90));
        p.drawRoundedRect(QRectF(1, 3, 6, 3), 1, 1);
        p.drawRoundedRect(QRectF(1, 4.5, 14, 9.5), 1, 1);
    };
    all[2] = [](QPainter &p) { // security: a shield
        QPainterPath shield;
        shield.moveTo(8, 1);
        shield.lineTo(14, 3);
        shield.cubicTo(14, 9, 11, 13, 8, 15);
        shield.cubicTo(5, 13, 2, 9, 2, 3);
        shield.closeSubpath();
        p.setBrush(QColor(70, 120, 200));
        p.drawPath(shield);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawLine(QPointF(5.5, 8), QPointF(7.5, 10));
        p.drawLine(QPointF(7.5, 10), QPointF(11, 5.5));
    };
    all[3] = [](QPainter &p) { person(p, 3, 2, QColor(80, 150, 220)); }; // users
    all[4] = [](QPainter &p) {                                           // roles
        person(p, 5.5, 1, QColor(150, 110, 200));
        person(p, 0.5, 4, QColor(90, 170, 110));
    };
    all[5] = [](QPainter &p) { // profiles: a card
        p.setBrush(QColor(250, 235, 180));
        p.drawRoundedRect(QRectF(1, 3, 14, 10), 1.5, 1.5);
        person(p, 2.5, 4.5, QColor(200, 120, 60));
        p.setPen(QPen(Outline, 1));
        p.drawLine(QPointF(9, 7), QPointF(13, 7));
        p.drawLine(QPointF(9, 10), QPointF(13, 10));
    };
    all[6] = [](QPainter &p) { // audit: a magnifier over a page
        document(p, QColor(150, 150, 160));
        p.setPen(QPen(Outline, 1));
        p.setBrush(QColor(200, 230, 255, 200));
        p.drawEllipse(QRectF(5, 5, 7, 7));
        p.setPen(QPen(QColor(120, 80, 40), 2));
        p.drawLine(QPointF(11, 11), QPointF(14.5, 14.5));
    };
    all[7] = [](QPainter &p) { // monitoring: a screen with a pulse
        p.setBrush(QColor(50, 60, 80));
        p.drawRoundedRect(QRectF(1, 2, 14, 10), 1, 1);
        p.drawRect(QRectF(6, 12, 4, 2));
        p.drawRect(QRectF(4, 14, 8, 1));
        p.setPen(QPen(QColor(90, 230, 120), 1.3));
        p.drawPolyline(QPolygonF({{2.5, 8}, {5, 8}, {6.5, 4.5}, {8.5, 10}, {10, 7}, {13.5, 7}}));
    };
    all[8] = [](QPainter &p) { // sessions: a user at a terminal
        p.setBrush(QColor(210, 220, 235));
        p.drawRoundedRect(QRectF(6, 1, 9, 7), 1, 1);
        person(p, 1, 4, QColor(80, 150, 220));
    };
    all[9] = [](QPainter &p) { gear(p, {8, 8}, 5, QColor(150, 160, 175)); }; // processes
    all[10] = [](QPainter &p) {                                              // scheduler
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(1, 2, 14, 13), 1, 1);
        p.setBrush(QColor(210, 70, 60));
        p.drawRect(QRectF(1, 2, 14, 4));
        p.setPen(QPen(Outline, 1));
        for (qreal x : {4.0, 8.0, 12.0})
            for (qreal y : {8.5, 12.0})
                p.drawPoint(QPointF(x, y));
    };
    all[11] = [](QPainter &p) { // jobs: a clock
        p.setBrush(QColor(250, 250, 240));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Outline, 1.5));
        p.drawLine(QPointF(8, 8), QPointF(8, 3.5));
        p.drawLine(QPointF(8, 8), QPointF(11.5, 9.5));
    };
    all[12] = [](QPainter &p) { // configuration: sliders
        p.setPen(QPen(Outline, 1.2));
        for (qreal y : {3.5, 8.0, 12.5})
            p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
        p.setBrush(QColor(230, 150, 50));
        p.drawRect(QRectF(9, 1.5, 3, 4));
        p.drawRect(QRectF(3.5, 6, 3, 4));
        p.drawRect(QRectF(7, 10.5, 3, 4));
    };
    all[13] = [](QPainter &p) { // memory: a module with chips
        p.setBrush(QColor(60, 140, 80));
        p.drawRect(QRectF(1, 4, 14, 8));
        p.setBrush(QColor(30, 30, 35));
        for (qreal x : {2.5, 6.5, 10.5})
            p.drawRect(QRectF(x, 5.5, 3, 4));
        p.setBrush(QColor(220, 180, 60));
        p.drawRect(QRectF(2, 12, 12, 2));
    };
    all[14] = [](QPainter &p) { // snapshots: a camera
        p.setBrush(QColor(90, 95, 110));
        p.drawRoundedRect(QRectF(1, 4, 14, 10), 1.5, 1.5);
        p.drawRect(QRectF(5, 2.5, 5, 2));
        p.setBrush(QColor(160, 200, 240));
        p.drawEllipse(QRectF(5, 6, 6, 6));
    };
    all[15] = [](QPainter &p) { cylinder(p, QRectF(2.5, 1, 11, 14), QColor(120, 140, 170)); };
    all[16] = [](QPainter &p) { // diagnostics: a heart with a pulse
        QPainterPath heart;
        heart.moveTo(8, 14.5);
        heart.cubicTo(1, 9, 0, 5, 3, 2.5);
        heart.cubicTo(5, 1, 7, 2, 8, 4);
        heart.cubicTo(9, 2, 11, 1, 13, 2.5);
        heart.cubicTo(16, 5, 15, 9, 8, 14.5);
        p.setBrush(QColor(220, 80, 90));
        p.drawPath(heart);
        p.setPen(QPen(Qt::white, 1.2));
        p.drawPolyline(QPolygonF({{3, 8}, {6, 8}, {7, 5.5}, {9, 10}, {10, 8}, {13, 8}}));
    };
    all[17] = [](QPainter &p) { // alerts: a warning triangle
        p.setBrush(QColor(245, 190, 40));
        p.drawPolygon(QPolygonF({{8, 1}, {15, 14.5}, {1, 14.5}}));
        p.setPen(QPen(QColor(40, 30, 10), 1.6));
        p.drawLine(QPointF(8, 5.5), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.5));
    };
    all[18] = [](QPainter &p) { document(p, QColor(90, 120, 180)); }; // data files
    all[19] = [](QPainter &p) {                                       // tablespaces
        cylinder(p, QRectF(1, 4, 8, 11), QColor(200, 150, 70));
        cylinder(p, QRectF(7, 1, 8, 11), QColor(110, 150, 200));
    };
    all[20] = [](QPainter &p) { // undo: a turning arrow
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 120, 190), 2));
        p.drawArc(QRectF(3, 3, 10, 10), 150 * 16, -260 * 16);
        p.setPen(QPen(Outline, 1));
        p.setBrush(QColor(40, 120, 190));
        p.drawPolygon(QPolygonF({{1, 5}, {6.5, 5.5}, {3, 10}}));
    };
    return all;
}

QPixmap render(const Drawing &drawing, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    painter.setPen(QPen(Outline, 0.8));
    drawing(painter);
    return pixmap;
}

const QHash<int, Drawing> &allDrawings()
{
    static const QHash<int, Drawing> all = drawings();
    return all;
}

} // namespace

QIcon SharedPicture(int index)
{
    static QHash<int, QIcon> icons;
    if (const auto found = icons.constFind(index); found != icons.constEnd())
        return *found;
    QIcon icon;
    if (const auto drawing = allDrawings().constFind(index); drawing != allDrawings().constEnd()) {
        icon.addPixmap(render(*drawing, 16));
        icon.addPixmap(render(*drawing, 32));
    }
    icons.insert(index, icon);
    return icon;
}

QPixmap DrawSharedPicture(int index, int size)
{
    const auto drawing = allDrawings().constFind(index);
    return drawing != allDrawings().constEnd() ? render(*drawing, size) : QPixmap();
}

} // namespace Core
