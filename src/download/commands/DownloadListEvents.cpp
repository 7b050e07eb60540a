#include "download/commands/DownloadListEvents.h"
#include "common/FileHelpers.h"
#include "download/list/DownloadList.h"
#include "download/schedule/DownloadRunState.h"
#include "download/list/OwnFiles.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"

#include <QFile>

namespace peldora {

QString 单击下载项(const DownloadList& list, int row) {
    const QString path = list.RowFilePath(row);
    return FileExists(path) ? path : QString();
}

void 双击下载项(DownloadList& list, int row, Shell& shell, Dialogs& dialogs) {
    if (!list.isValidRow(row)) return;
    const QString path = list.RowFilePath(row);
    switch (list.status(row)) {
    case RowStatus::Completed:
        if (!FileExists(path)) {
            dialogs.messageBox(kDoubleClickFileMissingMessage, MessageIcon::Critical);
            return;
        }
        // The desktop's handler for addresses is the second way to open a file.
        if (!shell.openFile(path)) shell.openAddress(path);
        return;
    case RowStatus::Failed:
        // Only the program's own file for the row goes; a file of the user's stays.
        DeleteOwnFile(list, row);
        list.setStatus(row, RowStatus::Waiting);
        list.setProgress(row, RowProgress::Cleared());
        return;
    case RowStatus::Waiting:
    case RowStatus::Downloading:
        return;
    }
}

void 列表排序(DownloadList& list, const DownloadRunState& state, Dialogs& dialogs, int column) {
    if (state.RefusedSort(dialogs)) return;
    list.ToggleSortByColumn(column);
}

} // namespace peldora
