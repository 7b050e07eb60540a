/*
 * Checks a J-STAGE article search as the window fills it and turns it into request addresses.
 * problem() runs its checks in a fixed order and returns the first failing message, so run() can
 * refuse a query before any request is made. requestUrl() builds one page of the search, and run()
 * calls it again with a growing start for each further page. The API address is taken from the
 * environment when it is set there.
 */
#include "search/webapi/JStageApiQuery.h"

#include <QRegularExpression>
#include <QtGlobal>

namespace peldora {

namespace {

// True only for exactly four digits, so "202" or "2024a" fail; no range of years is checked.
bool IsYear(const QString& text) {
    static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
    return year.match(text).hasMatch();
}

// "0913-4115" from "0913-4115" or "09134115"; empty when it is neither.
QString IssnOf(const QString& text) {
    // Four digits, an optional hyphen, three digits and a check character that may be X. The
    // hyphen is put back and x upper-cased, so "0913411x" gives "0913-411X".
    static const QRegularExpression issn(QStringLiteral("^(\\d{4})-?(\\d{3}[\\dXx])$"));
    const QRegularExpressionMatch m = issn.match(text.trimmed());
    return m.hasMatch() ? m.captured(1) + u'-' + m.captured(2).toUpper() : QString();
}

} // namespace

QString JStageApiAddress() {
    // A variable that is set but blank falls back to the built-in address.
    const QString other = qEnvironmentVariable("PELDORA_JSTAGE_API").trimmed();
    return other.isEmpty() ? kJStageApiAddress : other;
}

bool JStageApiQuery::hasTerms() const {
    // Fields are trimmed first, so one holding only spaces does not count as a search term.
    for (const QString* f : {&keyword, &article, &author, &material, &issn, &yearFrom, &yearTo})
        if (!f->trimmed().isEmpty()) return true;
    return false;
}

QString JStageApiQuery::problem() const {
    if (!hasTerms()) return QStringLiteral("请至少填写一个检索条件！");
    const QString from = yearFrom.trimmed(), to = yearTo.trimmed();
    if (!from.isEmpty() && !IsYear(from)) return QStringLiteral("起始年应为四位数字！");
    if (!to.isEmpty() && !IsYear(to)) return QStringLiteral("截止年应为四位数字！");
    // Both are four digits here, so comparing the text orders them as years: "2010" > "2005".
    if (!from.isEmpty() && !to.isEmpty() && from > to) return QStringLiteral("起始年不能晚于截止年！");
    if (!issn.trimmed().isEmpty() && IssnOf(issn).isEmpty())
        return QStringLiteral("ISSN应为XXXX-XXXX的形式！");
    if (maxCount < 1 || maxCount > kMaxCountLimit)
        return QStringLiteral("最多条数应在1到%1之间！").arg(kMaxCountLimit);
    return {};
}

QUrl JStageApiQuery::requestUrl(const QString& address, int start, int count) const {
    // Every value percent-encoded by hand: a "+" or "&" in a search word must reach the API as
    // that character, not as a space or a new parameter.
    QByteArray query = "service=3";
    // A value that is empty after trimming is skipped, so the API never gets an empty parameter.
    const auto add = [&query](const char* name, const QString& value) {
        const QString v = value.trimmed();
        if (v.isEmpty()) return;
        query += '&';
        query += name;
        query += '=';
        query += QUrl::toPercentEncoding(v);
    };
    add("keyword", keyword);
    add("article", article);
    add("author", author);
    add("material", material);
    // The ISSN is sent in the normalised "XXXX-XXXX" form. One IssnOf cannot read gives empty text
    // and is left out.
    add("issn", issn.trimmed().isEmpty() ? QString() : IssnOf(issn));
    add("pubyearfrom", yearFrom);
    add("pubyearto", yearTo);
    // start and count go out as given. run() keeps count at most kMaxPerRequest.
    query += "&start=" + QByteArray::number(start) + "&count=" + QByteArray::number(count);
    QUrl url(address);
    // A query already in the address keeps its place ahead of ours, joined with "&"; otherwise
    // ours stands alone.
    url.setQuery(url.query(QUrl::FullyEncoded).isEmpty()
                     ? QString::fromLatin1(query)
                     : url.query(QUrl::FullyEncoded) + u'&' + QString::fromLatin1(query),
                 QUrl::StrictMode);
    return url;
}

} // namespace peldora
