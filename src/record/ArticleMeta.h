#pragma once
#include "record/ArticleRecord.h"

#include <QByteArray>
#include <QString>

namespace peldora {

// The record an article page states in its meta tags: the "citation_*" set and the unprefixed
// twins the platform writes beside it (title, authors, journal_title, volume, issue, firstpage,
// lastpage, publication_date, doi, pdf_url, keywords, abstract, language). Where both sets give
// a field the "citation_*" one is taken. Authors and keywords keep the page's order, one per
// tag. The page is read as UTF-8 text and never run; what is not a meta tag is skipped.
// `pageAddress` becomes the record's article page.
ArticleRecord ReadArticleMeta(const QByteArray& html, const QString& pageAddress);

} // namespace peldora
