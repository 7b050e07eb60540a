#pragma once

class QTreeView;
class QWidget;

namespace peldora {

class DownloadList;

// The download window's list view (ListView3) over the list: whole rows selected, nothing
// edited in place, the columns at their design widths, header clicks left to the window's own
// sort, and progress bars in the percent cells of downloading rows.
QTreeView* MakeDownloadListView(DownloadList& list, QWidget* parent);

} // namespace peldora
