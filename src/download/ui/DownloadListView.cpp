/*
 * Builds the download window's tree view over the DownloadList model. It shows flat rows, selects
 * whole rows with extended selection and allows no editing in place. The percent column gets a
 * progress-bar delegate, and context-menu requests go out as a signal for the window to handle.
 * The view's own sorting stays off while the header still reports clicks, and each column starts
 * at its twip width divided by kTwipsPerPixel.
 */
#include "download/ui/DownloadListView.h"
#include "context/WindowPlacement.h"
#include "download/list/DownloadList.h"
#include "download/ui/ProgressBarDelegate.h"

#include <QHeaderView>
#include <QTreeView>

namespace peldora {

QTreeView* MakeDownloadListView(DownloadList& list, QWidget* parent) {
    auto* view = new QTreeView(parent);
    view->setObjectName(QStringLiteral("ListView3"));
    view->setModel(&list);
    // The view is the delegate's parent, so the delegate is deleted with it;
    // setItemDelegateForColumn takes no ownership.
    view->setItemDelegateForColumn(ColPercent, new ProgressBarDelegate(view));
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAlternatingRowColors(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setToolTip(QStringLiteral("双击鼠标：下载当前项或者打开文件"));
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setSortingEnabled(false);
    QHeaderView* header = view->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    for (int c = 0; c < kDownloadColumnCount; ++c)
        header->resizeSection(c, DownloadList::ColumnWidthTwips(c) / kTwipsPerPixel);
    return view;
}

} // namespace peldora
