#include "download/list/RowReset.h"
#include "download/list/DownloadList.h"
#include "download/list/OwnFiles.h"
#include "download/list/RowKinds.h"

#include <QStringList>

namespace peldora {

QString 对调url(const QString& key) {
    const QStringList parts = key.split(u'|');
    if (parts.size() == 2) return parts[1] + u'|' + parts[0];
    if (parts.size() == 3) return parts[2] + u'|' + parts[0] + u'|' + parts[1];
    return key;
}

void 重置下载项(DownloadList& list, int row, bool anyTypeToPlaceholder) {
    if (!list.isValidRow(row)) return;
    // Only the file this program wrote for the row goes, and only while it is as written: a
    // file of the user's under the row's name (one "跳过" kept, one an attempt that failed
    // never reached) stays.
    DeleteOwnFile(list, row);
    list.setStatus(row, RowStatus::Waiting);
    if (anyTypeToPlaceholder || IsHtmType(list.type(row))) list.setType(row, QStringLiteral("xxx"));
    list.setProgress(row, RowProgress::Cleared());
    // Keys are unique: a rotation that another row already holds leaves the key as it is.
    list.setKey(row, 对调url(list.key(row)));
}

} // namespace peldora
