/*
 * Helpers over ArticleRecord: an emptiness test, laying a record read from a page over one taken
 * from a result entry, and the text shown for page ranges and tooltips.
 */
#include "record/ArticleRecord.h"

namespace peldora {

bool ArticleRecord::isEmpty() const {
    // Relies on the defaulted operator==, so any field added later is covered. A record whose only
    // set field is freeAccess is not empty.
    return *this == ArticleRecord{};
}

ArticleRecord MergedRecord(const ArticleRecord& base, const ArticleRecord& page) {
    ArticleRecord out = base;
    // An empty value never overwrites, so a page can add or replace a field but never clear it.
    const auto take = [](QString& to, const QString& from) {
        if (!from.isEmpty()) to = from;
    };
    take(out.title, page.title);
    if (!page.authors.isEmpty()) out.authors = page.authors;
    take(out.journal, page.journal);
    take(out.volume, page.volume);
    take(out.issue, page.issue);
    take(out.firstPage, page.firstPage);
    take(out.lastPage, page.lastPage);
    take(out.year, page.year);
    take(out.date, page.date);
    take(out.doi, page.doi);
    take(out.articlePage, page.articlePage);
    take(out.pdfAddress, page.pdfAddress);
    if (!page.keywords.isEmpty()) out.keywords = page.keywords;
    take(out.abstract, page.abstract);
    take(out.language, page.language);
    // Either source marking the article free access is enough.
    out.freeAccess = base.freeAccess || page.freeAccess;
    return out;
}

QString PageRange(const ArticleRecord& record, const QString& dash) {
    if (record.firstPage.isEmpty()) return record.lastPage;
    // For example, "12" and "12" give "12"; "12" and "19" give "12-19"; an empty first page with
    // "19" gives "19".
    if (record.lastPage.isEmpty() || record.lastPage == record.firstPage) return record.firstPage;
    return record.firstPage + dash + record.lastPage;
}

QString RecordSummary(const ArticleRecord& record) {
    QStringList lines;
    if (!record.authors.isEmpty()) lines << record.authors.join(QStringLiteral("; "));
    if (!record.journal.isEmpty()) lines << record.journal;
    if (!record.year.isEmpty()) lines << record.year;
    if (!record.doi.isEmpty()) lines << QStringLiteral("DOI: ") + record.doi;
    return lines.join(u'\n');
}

} // namespace peldora
