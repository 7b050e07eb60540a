/*
 * Builds the export entries for the chosen rows, or for every row when none are chosen, each with
 * the row's name and record and, when the row's path names an existing file, that file's absolute
 * path.
 */
#include "download/list/DownloadListRecords.h"
#include "common/RowSelection.h"
#include "download/list/DownloadList.h"

#include <QFileInfo>

namespace peldora {

QList<RecordEntry> DownloadListRecords(const DownloadList& list, const QList<int>& rows) {
    QList<RecordEntry> out;
    for (const int r : RowsOrAll(rows, list.count())) {
        const QString path = list.RowFilePath(r);
        const QFileInfo file(path);
        out.append(RecordEntry{list.name(r), list.record(r),
                               !path.isEmpty() && file.isFile() ? file.absoluteFilePath() : QString()});
    }
    return out;
}

} // namespace peldora
