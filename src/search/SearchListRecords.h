#pragma once
#include "record/RecordExport.h"

#include <QList>

namespace peldora {

class SearchList;

// The rows' records as the exports take them, in list order: the given rows (row numbers, any
// order, out-of-range ones ignored), or every row when none are given.
QList<RecordEntry> SearchListRecords(const SearchList& list, const QList<int>& rows = {});

} // namespace peldora
