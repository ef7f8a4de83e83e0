/*
 * Each icon is taken from the desktop theme by name, or else painted by a lambda onto pixmaps of
 * four sizes in the palette's window-text colour. Each function builds its icon once, in a
 * function-local static, so the palette at the first call fixes the drawn colour.
 */
#include "FallbackIcons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <functional>

namespace {

// Draws on a 16×16 grid, at every size a view may ask for.
QIcon drawn(const std::function<void(QPainter&)>& draw)
{
    QIcon icon;
    for (int size : {16, 22, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps the 16-unit grid onto each size; at 48 a unit is 3 pixels and the 1.5 pen draws 4.5
        // wide.
        painter.scale(size / 16.0, size / 16.0);
        QPen pen(QApplication::palette().color(QPalette::WindowText), 1.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon themed(const char* name, const std::function<void(QPainter&)>& draw)
{
    const QString themeName = QString::fromLatin1(name);
    // The lambda runs only when the theme lacks the name.
    return QIcon::hasThemeIcon(themeName) ? QIcon::fromTheme(themeName) : drawn(draw);
}

void eye(QPainter& p)
{
    QPainterPath outline;
    outline.moveTo(1.5, 8);
    outline.quadTo(8, 1.5, 14.5, 8);
    outline.quadTo(8, 14.5, 1.5, 8);
    p.drawPath(outline);
    p.setBrush(p.pen().color());
    p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
}

} // namespace

namespace FallbackIcons {

QIcon secure()
{
    static const QIcon icon = themed("channel-secure-symbolic", [](QPainter& p) {
        // The shackle: the upper half of a 6×8 ellipse, with angles in sixteenths of a degree.
        p.drawArc(QRectF(5, 2, 6, 8), 0, 180 * 16);
        p.drawLine(QPointF(5, 6), QPointF(5, 7.5));
        p.drawLine(QPointF(11, 6), QPointF(11, 7.5));
        p.setBrush(p.pen().color());
        p.drawRoundedRect(QRectF(3.5, 7.5, 9, 7), 1, 1);
    });
    return icon;
}

QIcon passwordShown()
{
    static const QIcon icon = themed("view-visible", eye);
    return icon;
}

QIcon passwordHidden()
{
    static const QIcon icon = themed("view-hidden", [](QPainter& p) {
        eye(p);
        p.setBrush(Qt::NoBrush);
        // The stroke runs corner to corner across the eye.
        p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
    });
    return icon;
}

} // namespace FallbackIcons
