#include "download/transfer/DecodedBodyCheck.h"
#include "common/FileHelpers.h"
#include "download/list/DownloadList.h"
#include "download/list/OwnFiles.h"

#include <QFile>
#include <QFileInfo>

namespace peldora {

namespace {

// Readers accept a PDF header anywhere in the first kilobyte.
constexpr qint64 kPdfHeaderWindow = 1024;

bool HasPdfHeader(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
    return file.read(kPdfHeaderWindow).contains("%PDF-");
}

} // namespace

bool RefuseDecodedNonPdf(DownloadList& list, int row) {
    if (row < 0 || row >= list.count() || list.status(row) != RowStatus::Completed) return false;
    if (list.type(row).compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0)
        return false;
    const QString path = LocalFilePath(list.RowFilePath(row));
    if (path.isEmpty() || !FileExists(path) || HasPdfHeader(path)) return false;
    // Only the file this download wrote goes; anything else under the name stays the user's.
    if (IsOwnFile(list, row, path)) QFile::remove(path);
    list.setProgress(row, list.progress(row).withPercentWord(kNotItsTypeText));
    list.setStatus(row, RowStatus::Failed);
    return true;
}

} // namespace peldora
