#pragma once
#include "record/RecordExport.h"

#include <QList>

namespace peldora {

class Dialogs;

enum class RecordFormat { Ris, BibTeX };

// "导出RIS..." / "导出BibTeX...": with entries, asks for a file (".ris" or ".bib" added to a
// name typed without an extension), writes it aside and puts it in place, then shows the size
// as the other exports do. A failure shows its description and leaves an earlier file of that
// name as it was. True when a file was written.
bool ExportRecords(const QList<RecordEntry>& entries, RecordFormat format, Dialogs& dialogs);

} // namespace peldora
