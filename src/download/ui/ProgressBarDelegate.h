#pragma once
#include <QStyledItemDelegate>

namespace peldora {

// Draws the style's progress bar in the percent cell of a downloading row, with the cell's
// own text on it; every other cell, and the percent cell of any other row, is drawn as usual.
class ProgressBarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ProgressBarDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The bar's value for a cell text ("45%" gives 45); -1 when the text is not a percentage.
    static int PercentOf(const QString& text);
};

} // namespace peldora
