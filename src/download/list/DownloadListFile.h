#pragma once
#include "common/KeptListFormat.h"
#include "download/list/DownloadList.h"

#include <memory>

namespace peldora {

struct AppContext;
class KeptListStore;

// Every field of a download row in the kept list, one line each.
const std::vector<KeptField<DownloadListRow>>& DownloadRowFields();

QByteArray EncodeDownloadList(const std::vector<DownloadListRow>& rows, const KeptExtras& extras = {});
std::optional<KeptListContents<DownloadListRow>> DecodeDownloadList(const QByteArray& bytes,
                                                                    KeptRefusal* refusal = nullptr);

// Rows as they come back after a restart: a row that was downloading waits again with its
// progress cleared, and what its transfer was writing (a temporary file of our own name in the
// row's folder, never through a link) is removed; everything else is as it was.
void PrepareRestoredRows(std::vector<DownloadListRow>& rows);

// The kept download list of the data folder: fills the list from it (an unreadable file is set
// aside with one message, and the list starts empty), then keeps the list there as it changes
// while the options say so. The store belongs to the caller, who destroys it before the list.
std::unique_ptr<KeptListStore> KeepDownloadList(AppContext& ctx, DownloadList& list);

QString DownloadListFilePath(const AppContext& ctx);

} // namespace peldora
