/*
 * Turns search rows into export entries: each pairs the row's title with its record and an empty
 * third member.
 */
#include "search/SearchListRecords.h"
#include "common/RowSelection.h"
#include "search/SearchList.h"

namespace peldora {

QList<RecordEntry> SearchListRecords(const SearchList& list, const QList<int>& rows) {
    QList<RecordEntry> out;
    for (const int r : RowsOrAll(rows, list.size()))
        out.append(RecordEntry{list.row(r).title, list.row(r).record, {}});
    return out;
}

} // namespace peldora
