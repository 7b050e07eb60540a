/*
 * Keeps track of the one file the program put in place for each download row, recorded as its
 * cleaned absolute path, size and modification time. RecordWrittenFile stores that record once a
 * file is written. ForgetForeignWrittenFiles drops records after a restore. DeleteOwnFile removes
 * a file only while IsOwnFile still finds it at the recorded path, unchanged and not a link.
 */
#include "download/list/OwnFiles.h"
#include "common/FileHelpers.h"
#include "common/FolderFile.h"
#include "download/list/DownloadList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace peldora {

QString RecordedPath(const QString& path) {
    if (path.isEmpty()) return {};
    return QDir::cleanPath(QFileInfo(LocalFilePath(path)).absoluteFilePath());
}

void RecordWrittenFile(DownloadList& list, int row, const QString& path) {
    if (!list.isValidRow(row)) return;
    const QString recorded = RecordedPath(path);
    const QFileInfo info(recorded);
    // An empty path, a link or anything other than a plain file stores an empty record with size
    // -1, so no later delete can match it.
    if (recorded.isEmpty() || info.isSymLink() || !info.isFile()) {
        list.setWrittenFile(row, QString(), -1, {});
        return;
    }
    list.setWrittenFile(row, recorded, info.size(), info.lastModified());
}

bool IsOwnFile(const DownloadList& list, int row, const QString& path) {
    if (!list.isValidRow(row)) return false;
    const DownloadListRow& r = list.row(row);
    const QString recorded = RecordedPath(path);
    if (r.writtenPath.isEmpty() || recorded != r.writtenPath) return false;
    const QFileInfo info(recorded);
    return !info.isSymLink() && info.isFile() && info.size() == r.writtenSize &&
           info.lastModified() == r.writtenModified;
}

void ForgetForeignWrittenFiles(DownloadList& list) {
    for (int r = 0; r < list.count(); ++r) {
        const QString written = list.row(r).writtenPath;
        if (written.isEmpty()) continue;
        const QString own = list.RowFilePath(r);
        // A restored record survives only when it equals, in recorded form, the row's own file
        // path; a row with no such path loses it.
        if (own.isEmpty() || RecordedPath(own) != written) list.setWrittenFile(r, QString(), -1, {});
    }
}

bool DeleteOwnFile(DownloadList& list, int row) {
    if (!list.isValidRow(row)) return false;
    const QString path = list.row(row).writtenPath;
    if (path.isEmpty()) return false;
    if (!NameTaken(path)) {
        // Gone already: nothing of ours is left to find.
        list.setWrittenFile(row, QString(), -1, {});
        return false;
    }
    if (!IsOwnFile(list, row, path) || !QFile::remove(path)) return false;
    list.setWrittenFile(row, QString(), -1, {});
    return true;
}

} // namespace peldora
