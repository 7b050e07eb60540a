#pragma once
#include "record/ArticleRecord.h"
#include "search/SearchList.h"
#include "search/webapi/JStageApiFeed.h"

#include <QString>
#include <optional>
#include <vector>

namespace peldora {

// The rows the search API's entries give, for the search list.

// The marker in the list's "TYPE" column of rows found through the API (harvested rows carry
// "ss-en").
inline const QString kApiRowMarker = QStringLiteral("webapi");

// The PDF address of an article from its landing page's address: "_article" replaced by "_pdf",
// a "-char/xx" that follows kept, no slash at the end. Empty when the address is no http(s)
// article page. The API names no PDF; an article without one answers this address with a page.
QString PdfAddressFromArticleLink(const QString& link);

// An entry in the title language chosen in Combo3: "英文" takes the English title, "日文" the
// Japanese one (entries without it are left out), "全部" the Japanese title where there is one,
// else the English. The PDF address comes from the Japanese link where it gives one, else the
// English, so an article has one address whatever language it was met in; the article page
// and the record's authors and journal are those of the title's language, else the other's.
// Nothing when the entry lacks the title or an article link.
std::optional<SearchListRow> RowFromEntry(const JStageApiEntry& entry, TitleLanguage language,
                                          const QString& folder);

// Offers the entries to the list, in order, through its adding procedure (duplicates by PDF
// address left out, the first kept). The title-language choice is made by field above, so the
// list's own test of a title's characters does not apply. Returns the rows added.
int AddApiEntries(SearchList& list, const std::vector<JStageApiEntry>& entries,
                  const QString& folder);

} // namespace peldora
