#pragma once
// A download-list row's cells as the views see them, and a way to put texts in them as a kept
// list does: the tests' tables keep speaking of what the user sees.
#include "download/list/DownloadList.h"

namespace peldora::test {

inline QString Cell(const DownloadList& list, int r, int column) {
    return list.data(list.index(r, column)).toString();
}

inline void SetCell(DownloadList& list, int r, int column, const QString& text) {
    switch (column) {
    case ColName: list.setName(r, text); return;
    case ColType: list.setType(r, text); return;
    case ColFolder: list.setFolder(r, text); return;
    case ColSize: case ColReceived: case ColPercent: {
        QString cells[3] = {Cell(list, r, ColSize), Cell(list, r, ColReceived),
                            Cell(list, r, ColPercent)};
        cells[column - ColSize] = text;
        list.setProgress(r, RowProgress::FromTexts(cells[0], cells[1], cells[2]));
        return;
    }
    default: return;
    }
}

} // namespace peldora::test
