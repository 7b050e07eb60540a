#pragma once
#include <QString>

namespace peldora {

class DownloadList;

// A key's addresses rotated so that a reset row tries another one first: A|B becomes B|A,
// A|B|C becomes C|A|B; one address, or more than three, stay as they are.
QString 对调url(const QString& key);

// Resets one row: its file is deleted, it waits again without progress, a web-page
// type ("htm", "html", any case) becomes the placeholder "xxx" (every type does with
// anyTypeToPlaceholder), the file of the new type is deleted too, and its addresses rotate.
void 重置下载项(DownloadList& list, int row, bool anyTypeToPlaceholder = false);

} // namespace peldora
