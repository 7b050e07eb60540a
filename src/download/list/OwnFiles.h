#pragma once
#include <QString>

namespace peldora {

class DownloadList;

// Which file on disk is the program's own for a row. A row deletes a file only when it is the
// one the program put in place for that row and is still what was written (same path, a plain
// file and not a link, same size and modification time). A file the user had under that name
// before, one a skipped row left alone, or one changed since, is never deleted.

// The form a path is recorded and compared in: absolute, cleaned, "/" separated.
QString RecordedPath(const QString& path);

// Records that the complete file for the row has just been put in place at `path`.
void RecordWrittenFile(DownloadList& list, int row, const QString& path);
// Whether the file at `path` is the row's own file, still as it was written.
bool IsOwnFile(const DownloadList& list, int row, const QString& path);
// After a restore: forgets each row's record of a written file unless it names the row's own
// path (its folder, name and type). A kept list is read back as it was written; a record that
// names any other file is not ours to delete.
void ForgetForeignWrittenFiles(DownloadList& list);
// Deletes the row's own file when it is still as written, and forgets the record once the
// file is gone. True when a file was deleted.
bool DeleteOwnFile(DownloadList& list, int row);

} // namespace peldora
