/*
 * Paints the percent cell of a downloading row as the style's progress bar and leaves every other
 * cell to the base delegate. The row's status is read from its name column through StatusRole, the
 * fill comes from PercentRole, and the label on the bar is the cell's own display text.
 */
#include "download/ui/ProgressBarDelegate.h"
#include "download/list/DownloadList.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

namespace peldora {

ProgressBarDelegate::ProgressBarDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ProgressBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The status is stored on the name column, so a percent cell has to look at its sibling in the
    // same row to decide.
    const bool downloading =
        index.column() == ColPercent &&
        index.siblingAtColumn(ColName).data(DownloadList::StatusRole).toInt() ==
            int(RowStatus::Downloading);
    if (!downloading) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    QStyleOptionProgressBar bar;
    // The bar is inset by one pixel on each side, so a 100x20 cell gives a 98x18 bar, and any
    // selection highlight filled below shows as a rim around it.
    bar.rect = option.rect.adjusted(1, 1, -1, -1);
    bar.state = option.state | QStyle::State_Horizontal;
    bar.direction = option.direction;
    bar.fontMetrics = option.fontMetrics;
    bar.palette = option.palette;
    bar.minimum = 0;
    bar.maximum = 100;
    // A negative percent is clamped to 0 so the bar draws empty. Values above 100 are passed on
    // unchanged.
    bar.progress = std::max(0, index.data(DownloadList::PercentRole).toInt());
    bar.text = text;
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    // The selection's highlight stays visible behind the bar.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.highlight());
    const QWidget* widget = option.widget;
    // The view's own style is used when the option names a widget, so the bar matches the view.
    // Otherwise the application's style is used.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);
}

} // namespace peldora
