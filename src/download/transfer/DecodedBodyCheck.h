#pragma once
#include <QString>

namespace peldora {

class DownloadList;

// The row's word when a body that a download had to decode turns out not to be the PDF its row
// names.
inline const QString kNotItsTypeText = QStringLiteral("文件类型不符");

// After a completed download whose body came with a Content-Encoding that was undone: when the
// row still says "pdf" (the type check found nothing else) but the file has no PDF header in
// its first kilobyte, the body was no PDF (a server that compresses zeros or garbage): the file
// goes, and the row fails with kNotItsTypeText. Returns true when it did.
bool RefuseDecodedNonPdf(DownloadList& list, int row);

} // namespace peldora
