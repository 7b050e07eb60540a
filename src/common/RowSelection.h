#pragma once
#include <QList>
#include <algorithm>

namespace peldora {

// The rows a command acts on, in list order: the given row numbers (any order, repeats and
// out-of-range ones dropped), or every row of a list of `count` when none are given.
inline QList<int> RowsOrAll(QList<int> rows, int count) {
    if (rows.isEmpty()) {
        rows.reserve(count);
        for (int i = 0; i < count; ++i) rows << i;
        return rows;
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [count](int r) { return r < 0 || r >= count; }),
               rows.end());
    return rows;
}

} // namespace peldora
