/*
 * Draws the four row-status icons as 16-pixel pictures with QPainter and hands them out from a
 * table built on the first call that finds a GUI application. Draw paints one status's shape on a
 * transparent canvas. RowStatusIcon indexes the table by the status number minus one, so Waiting
 * (1) maps to entry 0 and Failed (4) to entry 3.
 */
#include "download/list/StatusIcons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace peldora {

namespace {

constexpr int kIconSize = 16;

// The transparent fill keeps everything outside the drawn shape see-through; a freshly made
// QPixmap has no defined content.
QPixmap Canvas() {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon Draw(RowStatus status) {
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (status) {
    case RowStatus::Waiting:
        p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1.5));
        p.setBrush(QColor(0xf0, 0xf0, 0xf0));
        // The circle starts at 1.5 so its 1.5-wide pen stays inside the square: 1.5 + 13 + 0.75 =
        // 15.25, under 16.
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
        break;
    case RowStatus::Downloading: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1e, 0x6f, 0xd9));
        QPainterPath arrow;
        arrow.moveTo(6, 1);
        arrow.lineTo(10, 1);
        arrow.lineTo(10, 7);
        arrow.lineTo(14, 7);
        arrow.lineTo(8, 14);
        arrow.lineTo(2, 7);
        arrow.lineTo(6, 7);
        arrow.closeSubpath();
        p.drawPath(arrow);
        p.fillRect(QRectF(2, 14.5, 12, 1.5), QColor(0x1e, 0x6f, 0xd9));
        break;
    }
    case RowStatus::Completed:
        p.setPen(QPen(QColor(0x1f, 0x9d, 0x3a), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
        break;
    case RowStatus::Failed:
        p.setPen(QPen(QColor(0xd3, 0x2f, 0x2f), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    }
    // The painter is ended before the pixmap is copied into the icon, so the icon gets the
    // finished drawing.
    p.end();
    return QIcon(pixmap);
}

} // namespace

QIcon RowStatusIcon(RowStatus status) {
    // Without a QGuiApplication no pixmap can be made, so an empty icon is returned; because this
    // check comes before the static table, a later call under a GUI application still builds it.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    static const QIcon icons[4] = {Draw(RowStatus::Waiting), Draw(RowStatus::Downloading),
                                   Draw(RowStatus::Completed), Draw(RowStatus::Failed)};
    return icons[int(status) - 1];
}

} // namespace peldora
