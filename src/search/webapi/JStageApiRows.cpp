/*
 * Turns the entries of a search API answer into rows of the search list. PdfAddressFromArticleLink
 * derives each row's key from an article link. RowFromEntry picks the title language and fills the
 * row and its record, taking that language's fields and falling back to the other's. AddApiEntries
 * maps the list's language filter onto a TitleLanguage and hands the rows that survive to the list
 * in one call.
 */
#include "search/webapi/JStageApiRows.h"


namespace peldora {

namespace {

// The first unless it is empty. It returns a reference to one of the arguments, so both must
// outlive its use.
const QString& Either(const QString& first, const QString& second) {
    return first.isEmpty() ? second : first;
}

const QStringList& Either(const QStringList& first, const QStringList& second) {
    return first.isEmpty() ? second : first;
}

} // namespace

QString PdfAddressFromArticleLink(const QString& link) {
    QString address = link.trimmed();
    // The fragment is dropped before any check, so a link ending in "/_article#sec1" still maps.
    const qsizetype hash = address.indexOf(u'#');
    if (hash >= 0) address.truncate(hash);
    // An http(s) address with a host.
    qsizetype hostAt = 0;
    for (const QLatin1StringView scheme : {QLatin1StringView("https://"), QLatin1StringView("http://")})
        if (address.startsWith(scheme, Qt::CaseInsensitive)) hostAt = scheme.size();
    // Refused when there is no http(s) scheme, nothing after it, an empty host (a third slash), or
    // a space anywhere.
    if (hostAt == 0 || hostAt >= address.size() || address.at(hostAt) == u'/' ||
        address.contains(u' '))
        return {};
    // The query is set aside and put back after the new path, so a "/_article" inside it is never
    // rewritten.
    const qsizetype queryAt = address.indexOf(u'?');
    const QString query = queryAt >= 0 ? address.mid(queryAt) : QString();
    QString path = queryAt >= 0 ? address.left(queryAt) : address;
    while (path.endsWith(u'/')) path.chop(1);
    // The last "_article" segment of the path.
    const QString segment = QStringLiteral("/_article");
    qsizetype at = path.size();
    // Searches leftwards for a "/_article" that is a whole segment, one that ends the path or is
    // followed by "/". In "/x/_articles/1/_article/-char/ja" the second match is taken. A match
    // such as "/_articles" only moves the search further left.
    for (;;) {
        at = path.lastIndexOf(segment, at - 1);
        if (at < 0) return {};
        const qsizetype end = at + segment.size();
        if (end == path.size() || path.at(end) == u'/') break;
        if (at == 0) return {};
    }
    // For example, "/x/1/_article/-char/ja/?a=1" becomes "/x/1/_pdf/-char/ja?a=1": the trailing
    // slash is gone and the query is kept.
    return path.left(at) + QStringLiteral("/_pdf") + path.mid(at + segment.size()) + query;
}

std::optional<SearchListRow> RowFromEntry(const JStageApiEntry& e, TitleLanguage language,
                                          const QString& folder) {
    // With All, or any other value, an entry without a Japanese title falls back to English.
    bool english = false;
    switch (language) {
    case TitleLanguage::English:
        english = true;
        break;
    case TitleLanguage::Japanese:
        break;
    default:
        english = e.titleJa.isEmpty();
        break;
    }
    const QString& title = english ? e.titleEn : e.titleJa;
    // Japanese chosen with no Japanese title, or English with no English one, gives no row.
    if (title.isEmpty()) return std::nullopt;
    // The Japanese link comes first, so the key is the same whichever title the row shows.
    QString pdf = PdfAddressFromArticleLink(e.linkJa);
    if (pdf.isEmpty()) pdf = PdfAddressFromArticleLink(e.linkEn);
    if (pdf.isEmpty()) return std::nullopt;

    SearchListRow row;
    // The PDF address is the key the list uses to leave duplicates out.
    row.key = pdf;
    row.title = title;
    row.type = QStringLiteral("pdf");
    row.saveFolder = folder;
    row.marker = kApiRowMarker;
    row.tag = english ? Either(e.linkEn, e.linkJa) : Either(e.linkJa, e.linkEn);
    ArticleRecord& r = row.record;
    r.authors = english ? Either(e.authorsEn, e.authorsJa) : Either(e.authorsJa, e.authorsEn);
    r.journal = english ? Either(e.journalEn, e.journalJa) : Either(e.journalJa, e.journalEn);
    r.volume = e.volume;
    // A number of "0" is stored as an empty issue.
    r.issue = e.number == QStringLiteral("0") ? QString() : e.number; // "0": no issue
    r.firstPage = e.firstPage;
    r.lastPage = e.lastPage;
    r.year = e.year;
    r.doi = e.doi;
    r.articlePage = row.tag;
    return row;
}

int AddApiEntries(SearchList& list, const std::vector<JStageApiEntry>& entries,
                  const QString& folder) {
    const int filter = list.languageFilter();
    // Any filter value other than English or Japanese is treated as All.
    const TitleLanguage language = filter == int(TitleLanguage::English)    ? TitleLanguage::English
                                   : filter == int(TitleLanguage::Japanese) ? TitleLanguage::Japanese
                                                                            : TitleLanguage::All;
    std::vector<SearchListRow> rows;
    rows.reserve(entries.size());
    for (const JStageApiEntry& e : entries)
        if (std::optional<SearchListRow> row = RowFromEntry(e, language, folder))
            rows.push_back(std::move(*row));
    // The list takes all rows in one call and reports how many it kept.
    return list.addRows(std::move(rows));
}

} // namespace peldora
