#pragma once
#include "common/FileHelpers.h"
#include "download/list/DownloadList.h"

#include <QString>

namespace peldora {

// Where a row's download goes, made ready: the name cleaned like any file name, the folder
// made on disk.
struct DownloadTarget {
    int row = -1;   // the row as found after the folder was made; -1 when it has gone
    QString name;   // the cleaned name, written back to the row
    QString folder; // with its trailing separator, written back; empty when it cannot be used
    bool usable() const { return row >= 0 && !folder.isEmpty(); }
};

// Prepares the target of a row just before its download: cleans its name and writes it back,
// makes its folder and, when the folder is usable, writes it back with its trailing separator.
// A folder is not usable when it is not an absolute path (nothing is made then), when a piece
// of it could not be made as asked (no download goes to the part that exists), when it could
// not be made at all, or when it is the root. badPiece hears the message of a piece that could
// not be made and may let events run: the row is found again by its identity afterwards.
DownloadTarget PrepareDownloadTarget(DownloadList& list, RowId id,
                                     const FolderNameError& badPiece = {});

} // namespace peldora
