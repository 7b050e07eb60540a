#pragma once
#include "record/RecordExport.h"

#include <QList>

namespace peldora {

class DownloadList;

// The rows' records as the exports take them, in list order: the given rows (row numbers, any
// order, out-of-range ones ignored), or every row when none are given. A row whose file is on
// disk carries the file's absolute path.
QList<RecordEntry> DownloadListRecords(const DownloadList& list, const QList<int>& rows = {});

} // namespace peldora
