#pragma once
#include "record/ArticleRecord.h"

#include <QByteArray>
#include <QString>

namespace peldora {

// The record an article page states in its meta tags: the "citation_*" set and the unprefixed
// twins the platform writes beside it (title, authors, journal_title, volume, issue, firstpage,
// lastpage, publication_date, doi, pdf_url, keywords, abstract, language). Where both sets give
// a field the "citation_*" one is taken. Authors and keywords keep the page's order, one per
// tag. The page is read as UTF-8 text (bytes that are not UTF-8 become U+FFFD; a charset the
// page names is not followed) by libxml2's HTML parser, which knows HTML's named character
// references and reads in time linear in the page; it is never run. `pageAddress` becomes the
// record's article page.
//
// What one page can put into a record is bounded: a value keeps its first kMaxMetaValueChars
// characters, and a list (authors, keywords) its first kMaxMetaValues entries.
ArticleRecord ReadArticleMeta(const QByteArray& html, const QString& pageAddress);

inline constexpr qsizetype kMaxMetaValueChars = 20'000;
inline constexpr qsizetype kMaxMetaValues = 2'000;

} // namespace peldora
