/*
 * Writes a list of record entries to a RIS or BibTeX file chosen through Dialogs, and reports
 * success or failure in a message box.
 */
#include "record/RecordExportFile.h"
#include "common/TextFiles.h"
#include "platform/Dialogs.h"

namespace peldora {

bool ExportRecords(const QList<RecordEntry>& entries, RecordFormat format, Dialogs& dialogs) {
    // No dialog is shown when there are no entries. A cancelled dialog (empty path) also returns
    // false without writing.
    if (entries.isEmpty()) return false;
    const bool ris = format == RecordFormat::Ris;
    const QString extension = ris ? QStringLiteral(".ris") : QStringLiteral(".bib");
    QString path = dialogs.saveFile(QString(), u'*' + extension + QStringLiteral("|*") + extension,
                                    QString());
    if (path.isEmpty()) return false;
    // A name whose last path part has no dot gets the format's extension.
    if (QStringView(path).mid(path.lastIndexOf(u'/') + 1).indexOf(u'.') < 0) path += extension;
    // The format decides only which text is produced; writing and error reporting are the same for
    // both.
    const TextWriteResult written = WriteText(path, ris ? RisText(entries) : BibTeXText(entries));
    if (!written.ok) {
        dialogs.messageBox(written.error.isEmpty() ? QStringLiteral("无法写入文件：") + path
                                                   : written.error,
                           MessageIcon::Critical);
        return false;
    }
    dialogs.messageBox(SavedFileMessage(written.bytes), MessageIcon::Information);
    return true;
}

} // namespace peldora
