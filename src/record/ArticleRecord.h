#pragma once
#include "record/PersonName.h"

#include <QString>
#include <QStringList>

namespace peldora {

// The citation record of one article, as far as it is known: read from its result entry at
// harvest time and, on request, from the article page's meta tags. A plain value carried by
// the search row and the download row. Every field may be empty; nothing is guessed.
//
// The fields, in the order the kept lists store them:
//   title        the article's title as its page gives it (the row's title is what the result
//                entry showed; exports prefer this one when it is set)
//   authors      names in the page's order and spelling, one per entry
//   journal      full journal name
//   volume, issue, firstPage, lastPage
//   year         four digits
//   date         publication date as "YYYY/MM/DD", "YYYY/MM" or "YYYY"
//   doi          bare DOI, "10.xxxx/..."
//   articlePage  absolute address of the article's own page
//   pdfAddress   the PDF address the article page names (the row's key stays its own)
//   keywords     one per entry
//   abstract
//   language     as the page names it, e.g. "en", "ja"
//   freeAccess   the entry was marked free access
struct ArticleRecord {
    QString title;
    QStringList authors;
    QString journal;
    QString volume;
    QString issue;
    QString firstPage;
    QString lastPage;
    QString year;
    QString date;
    QString doi;
    QString articlePage;
    QString pdfAddress;
    QStringList keywords;
    QString abstract;
    QString language;
    bool freeAccess = false;

    bool isEmpty() const;
    bool operator==(const ArticleRecord&) const = default;
};

// `page` over `base`: every field the page gives replaces the base's; the others stay.
ArticleRecord MergedRecord(const ArticleRecord& base, const ArticleRecord& page);

// The pages as "first-last", "first" or empty.
QString PageRange(const ArticleRecord& record, const QString& dash = QStringLiteral("-"));

// The lines a tooltip shows: authors (joined by "; "), journal, year and DOI, each line only
// when known. Empty when the record holds none of them.
QString RecordSummary(const ArticleRecord& record);

} // namespace peldora
