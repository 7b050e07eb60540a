#include "record/ArticleMeta.h"
#include "record/ResultEntryText.h"

#include <QHash>
#include <QRegularExpression>

namespace peldora {

namespace {

// The character references meta contents use: the common named ones and numeric ones.
QString DecodeEntities(QStringView text) {
    static const QHash<QString, QString> named{
        {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},  {QStringLiteral("nbsp"), QStringLiteral("\u00A0")},
        {QStringLiteral("emsp"), QStringLiteral("\u2003")}, {QStringLiteral("ensp"), QStringLiteral("\u2002")},
        {QStringLiteral("ndash"), QStringLiteral("\u2013")}, {QStringLiteral("mdash"), QStringLiteral("\u2014")}};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'&') {
            out += c;
            continue;
        }
        const qsizetype semi = text.indexOf(u';', i + 1);
        if (semi < 0 || semi - i > 12) {
            out += c;
            continue;
        }
        const QStringView ref = text.mid(i + 1, semi - i - 1);
        bool ok = false;
        char32_t code = 0;
        if (ref.startsWith(u'#')) {
            const bool hex = ref.size() > 1 && (ref[1] == u'x' || ref[1] == u'X');
            code = char32_t(ref.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10));
            ok = ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
            if (ok) out += QString::fromUcs4(&code, 1);
        } else if (const auto it = named.constFind(ref.toString()); it != named.constEnd()) {
            ok = true;
            out += *it;
        }
        if (!ok) {
            out += c;
            continue;
        }
        i = semi;
    }
    return out;
}

// The attributes of one tag from just after its name to its ">" (quoted values may hold ">").
// Answers the position after the tag.
qsizetype ReadAttributes(const QString& html, qsizetype at, QHash<QString, QString>& attrs) {
    const qsizetype n = html.size();
    while (at < n) {
        while (at < n && (html[at].isSpace() || html[at] == u'/')) ++at;
        if (at >= n) break;
        if (html[at] == u'>') return at + 1;
        const qsizetype nameFrom = at;
        while (at < n && !html[at].isSpace() && html[at] != u'=' && html[at] != u'>' && html[at] != u'/')
            ++at;
        const QString name = html.mid(nameFrom, at - nameFrom).toLower();
        while (at < n && html[at].isSpace()) ++at;
        QString value;
        if (at < n && html[at] == u'=') {
            ++at;
            while (at < n && html[at].isSpace()) ++at;
            if (at < n && (html[at] == u'"' || html[at] == u'\'')) {
                const QChar quote = html[at++];
                const qsizetype end = html.indexOf(quote, at);
                const qsizetype stop = end < 0 ? n : end;
                value = html.mid(at, stop - at);
                at = end < 0 ? n : end + 1;
            } else {
                const qsizetype from = at;
                while (at < n && !html[at].isSpace() && html[at] != u'>') ++at;
                value = html.mid(from, at - from);
            }
        }
        if (!name.isEmpty() && !attrs.contains(name)) attrs.insert(name, value);
    }
    return n;
}

QString Normalized(const QString& value) {
    static const QRegularExpression blanks(QStringLiteral(R"(\s*[\r\n\t]+\s*)"));
    return DecodeEntities(value).replace(blanks, QStringLiteral(" ")).trimmed();
}

} // namespace

ArticleRecord ReadArticleMeta(const QByteArray& bytes, const QString& pageAddress) {
    const QString html = QString::fromUtf8(bytes);
    // Every meta name's values in page order.
    QHash<QString, QStringList> values;
    qsizetype at = 0;
    while ((at = html.indexOf(QStringLiteral("<meta"), at, Qt::CaseInsensitive)) >= 0) {
        at += 5;
        if (at < html.size() && !html[at].isSpace() && html[at] != u'/' && html[at] != u'>') continue;
        QHash<QString, QString> attrs;
        at = ReadAttributes(html, at, attrs);
        const QString name = attrs.value(QStringLiteral("name")).trimmed().toLower();
        if (name.isEmpty() || !attrs.contains(QStringLiteral("content"))) continue;
        const QString content = Normalized(attrs.value(QStringLiteral("content")));
        if (!content.isEmpty()) values[name] << content;
    }
    const auto all = [&](const char* field) {
        const QStringList prefixed = values.value(QStringLiteral("citation_") + QLatin1String(field));
        return prefixed.isEmpty() ? values.value(QLatin1String(field)) : prefixed;
    };
    const auto one = [&](const char* field) {
        const QStringList v = all(field);
        return v.isEmpty() ? QString() : v.first();
    };

    ArticleRecord r;
    r.articlePage = pageAddress;
    r.title = one("title");
    r.authors = all("author");
    if (r.authors.isEmpty()) r.authors = values.value(QStringLiteral("authors"));
    r.journal = one("journal_title");
    r.volume = one("volume");
    r.issue = one("issue");
    if (r.issue == QStringLiteral("0")) r.issue.clear();
    r.firstPage = one("firstpage");
    r.lastPage = one("lastpage");
    const QString date = one("publication_date");
    if (!date.isEmpty()) {
        ArticleRecord dated;
        ReadAdditionalInfo(QStringLiteral("Published: ") + date, dated);
        r.date = dated.date;
        r.year = dated.year;
    }
    const QString doi = one("doi");
    r.doi = DoiFromText(doi);
    r.pdfAddress = one("pdf_url");
    r.keywords = all("keywords");
    r.abstract = one("abstract");
    r.language = one("language");
    return r;
}

} // namespace peldora
