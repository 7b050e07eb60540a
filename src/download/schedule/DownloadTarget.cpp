/*
 * Gets a row ready for download by cleaning its name and making its folder, and writes both back
 * to the list. The row is looked up by its identity before and after the folder is made, since the
 * error callback may let the list change in between.
 */
#include "download/schedule/DownloadTarget.h"
#include "common/PathSeparator.h"

#include <QDir>

namespace peldora {

DownloadTarget PrepareDownloadTarget(DownloadList& list, RowId id, const FolderNameError& badPiece) {
    DownloadTarget t;
    int r = list.rowOfId(id);
    if (r < 0) return t;
    t.name = SanitizeFileName(list.name(r));
    list.setName(r, t.name);

    const QString asked = list.folder(r);
    bool pieceFailed = false;
    QString folder;
    // A relative folder would be made below wherever the program happens to run.
    if (QDir::isAbsolutePath(asked))
        folder = CreateFolderPath(asked, [&](const QString& message) {
            pieceFailed = true;
            if (badPiece) badPiece(message);
        });
    t.row = r = list.rowOfId(id);
    // A failed piece, a non-absolute result or the root returns the target with its row set but
    // its folder empty, so usable() is false.
    if (r < 0 || folder.isEmpty() || pieceFailed || !QDir::isAbsolutePath(folder) ||
        QDir(folder).isRoot())
        return t;
    t.folder = WithTrailingSep(folder);
    list.setFolder(r, t.folder);
    return t;
}

} // namespace peldora
