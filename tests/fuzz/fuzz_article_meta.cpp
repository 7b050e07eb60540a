// The article page's meta tag reader on any bytes. Whatever the page, the record holds no line
// breaks or tabs, no control or format character, no value longer than a value may be, no
// empty author or keyword, a DOI that starts "10.", a date of the form YYYY[/MM[/DD]] with its
// year, the address it was given, and reading twice gives the same.
#include "FuzzSupport.h"
#include "record/ArticleMeta.h"
#include "record/RecordValueText.h"

#include <QRegularExpression>

using namespace peldora;

namespace {

bool OneLine(const QString& s) {
    return !s.contains(u'\n') && !s.contains(u'\r') && !s.contains(u'\t') &&
           CleanRecordValue(s) == s && s.size() <= kMaxMetaValueChars;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray page(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString address = QStringLiteral("https://h/article/x/_article");
    const ArticleRecord r = ReadArticleMeta(page, address);
    FUZZ_CHECK(r.articlePage == address);
    for (const QString& s : {r.title, r.journal, r.volume, r.issue, r.firstPage, r.lastPage, r.year,
                             r.date, r.doi, r.pdfAddress, r.abstract, r.language})
        FUZZ_CHECK(OneLine(s) && s == s.trimmed());
    for (const QStringList& list : {r.authors, r.keywords}) {
        FUZZ_CHECK(list.size() <= kMaxMetaValues);
        for (const QString& s : list) FUZZ_CHECK(!s.isEmpty() && OneLine(s) && s == s.trimmed());
    }
    FUZZ_CHECK(r.doi.isEmpty() || r.doi.startsWith(QStringLiteral("10.")));
    static const QRegularExpression date(QStringLiteral(R"(^\d{4}(/\d\d(/\d\d)?)?$)"));
    FUZZ_CHECK(r.date.isEmpty() || date.match(r.date).hasMatch());
    FUZZ_CHECK(r.date.isEmpty() || r.year == r.date.left(4));
    FUZZ_CHECK(r.issue != QStringLiteral("0"));
    FUZZ_CHECK(ReadArticleMeta(page, address) == r);
    return 0;
}
