#pragma once
#include "common/KeptListFormat.h"
#include "search/SearchList.h"

#include <memory>

namespace peldora {

struct AppContext;
class KeptListStore;

// Every field of a search row in the kept list, one line each.
const std::vector<KeptField<SearchListRow>>& SearchRowFields();

QByteArray EncodeSearchList(const std::vector<SearchListRow>& rows, const KeptExtras& extras = {});
std::optional<KeptListContents<SearchListRow>> DecodeSearchList(const QByteArray& bytes,
                                                                KeptRefusal* refusal = nullptr);

// The kept search list of the data folder: fills the list from it (an unreadable file is set
// aside with one message, and the list starts empty), then keeps the list there as it changes
// while the options say so. The store belongs to the caller, who destroys it before the list.
std::unique_ptr<KeptListStore> KeepSearchList(AppContext& ctx, SearchList& list);

QString SearchListFilePath(const AppContext& ctx);

} // namespace peldora
