#pragma once
#include "record/RecordExport.h"

#include <QList>

namespace peldora {

class Dialogs;
class DownloadList;
class SearchList;

enum class RecordFormat { Ris, BibTeX };

// The rows' records as the exports take them, in list order: the given rows (row numbers, any
// order, out-of-range ones ignored), or every row when none are given. A download row whose
// file is on disk carries the file's absolute path.
QList<RecordEntry> SearchListRecords(const SearchList& list, const QList<int>& rows = {});
QList<RecordEntry> DownloadListRecords(const DownloadList& list, const QList<int>& rows = {});

// "导出RIS..." / "导出BibTeX...": with entries, asks for a file (".ris" or ".bib" added to a
// name typed without an extension), writes it aside and puts it in place, then shows the size
// as the other exports do. A failure shows its description and leaves an earlier file of that
// name as it was. True when a file was written.
bool ExportRecords(const QList<RecordEntry>& entries, RecordFormat format, Dialogs& dialogs);

} // namespace peldora
