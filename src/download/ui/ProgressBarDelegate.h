#pragma once
#include <QStyledItemDelegate>

namespace peldora {

// Draws the style's progress bar in the percent cell of a downloading row, at the row's
// percentage (DownloadList::PercentRole) with the cell's own text on it; every other cell, and
// the percent cell of any other row, is drawn as usual.
class ProgressBarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ProgressBarDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace peldora
