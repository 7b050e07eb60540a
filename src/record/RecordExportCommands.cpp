/*
 * Turns rows of a search list or a download list into RecordEntry values, and writes entries to a
 * RIS or BibTeX file the user picks. Both list readers pass the requested row numbers through Rows
 * first, so entries always follow list order. ExportRecords then asks Dialogs for a path, adds the
 * extension when it is missing, writes the formatted text with WriteText and reports the result in
 * a message box.
 */
#include "record/RecordExportCommands.h"
#include "common/TextFiles.h"
#include "download/DownloadList.h"
#include "platform/Dialogs.h"
#include "search/SearchList.h"
#include "search/SearchListCommands.h"

#include <QFileInfo>
#include <algorithm>

namespace peldora {

namespace {

// Sorts the numbers, removes duplicates, then drops any outside 0..count-1; only an empty input
// means every row. Example: {5, 2, 2, -1} with count 4 becomes {-1, 2, 5} after sorting and
// removing duplicates, then {2}. A non-empty list whose numbers are all out of range gives no
// rows.
QList<int> Rows(QList<int> rows, int count) {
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

} // namespace

QList<RecordEntry> SearchListRecords(const SearchList& list, const QList<int>& rows) {
    QList<RecordEntry> out;
    // Search rows carry no file, so filePath stays empty.
    for (const int r : Rows(rows, list.size()))
        out.append(RecordEntry{list.row(r).title, list.row(r).record, {}});
    return out;
}

QList<RecordEntry> DownloadListRecords(const DownloadList& list, const QList<int>& rows) {
    QList<RecordEntry> out;
    for (const int r : Rows(rows, list.count())) {
        const QString path = list.RowFilePath(r);
        // The absolute path is kept only when the path names an existing regular file; a missing
        // file or a directory leaves filePath empty.
        const QFileInfo file(path);
        out.append(RecordEntry{list.text(r, ColName), list.record(r),
                               !path.isEmpty() && file.isFile() ? file.absoluteFilePath() : QString()});
    }
    return out;
}

bool ExportRecords(const QList<RecordEntry>& entries, RecordFormat format, Dialogs& dialogs) {
    if (entries.isEmpty()) return false;
    const bool ris = format == RecordFormat::Ris;
    const QString extension = ris ? QStringLiteral(".ris") : QStringLiteral(".bib");
    QString path = dialogs.saveFile(QString(), u'*' + extension + QStringLiteral("|*") + extension,
                                    QString());
    if (path.isEmpty()) return false;
    // The dot is looked for only after the last '/'. So "dir.v2/refs" gets the extension, while
    // "refs.old" is left as typed.
    if (QStringView(path).mid(path.lastIndexOf(u'/') + 1).indexOf(u'.') < 0) path += extension;
    const TextWriteResult written = WriteText(path, ris ? RisText(entries) : BibTeXText(entries));
    if (!written.ok) {
        // An empty error description falls back to a generic message that names the path.
        dialogs.messageBox(written.error.isEmpty() ? QStringLiteral("无法写入文件：") + path
                                                   : written.error,
                           MessageIcon::Critical);
        return false;
    }
    dialogs.messageBox(SavedFileMessage(written.bytes), MessageIcon::Information);
    return true;
}

} // namespace peldora
