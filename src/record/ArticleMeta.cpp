#include "record/ArticleMeta.h"
#include "record/PageReferences.h"
#include "record/RecordValueText.h"
#include "record/ResultEntryText.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <cstring>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <mutex>

namespace peldora {

namespace {

// The meta names a record is made of; every other meta tag is passed over.
const QStringList& NamesRead() {
    static const QStringList fields{
        QStringLiteral("title"),     QStringLiteral("author"),           QStringLiteral("authors"),
        QStringLiteral("journal_title"), QStringLiteral("volume"),       QStringLiteral("issue"),
        QStringLiteral("firstpage"), QStringLiteral("lastpage"),         QStringLiteral("publication_date"),
        QStringLiteral("doi"),       QStringLiteral("pdf_url"),          QStringLiteral("keywords"),
        QStringLiteral("abstract"),  QStringLiteral("language")};
    static const QStringList names = [] {
        QStringList all = fields;
        for (const QString& f : fields) all << QStringLiteral("citation_") + f;
        return all;
    }();
    return names;
}

// A meta value as a record holds it: control and format characters dropped, runs of spacing
// that held a line break or tab made one space, no spacing at the ends, and no longer than a
// value may be (never ending inside a surrogate pair).
QString Normalized(const QByteArray& utf8) {
    static const QRegularExpression blanks(QStringLiteral(R"(\s*[\r\n\t\x{85}\x{2028}\x{2029}]+\s*)"));
    QString text = QString::fromUtf8(utf8);
    text.replace(blanks, QStringLiteral(" "));
    text = CleanRecordValue(text).trimmed();
    if (text.size() > kMaxMetaValueChars) {
        qsizetype cut = kMaxMetaValueChars;
        if (text[cut - 1].isHighSurrogate()) --cut;
        text = text.left(cut).trimmed();
    }
    return text;
}

// The bytes of a value a record may keep: a value keeps at most kMaxMetaValueChars characters
// of at most four bytes each.
constexpr qsizetype kMaxMetaValueBytes = kMaxMetaValueChars * 4;

// Every read meta name's values in page order.
struct MetaValues {
    QHash<QString, QStringList> byName;
    PageReferences references;
    // The last meta name as the page wrote it and the list it names (null when it is not read):
    // a page names the same few again and again.
    QByteArray lastName;
    QStringList* lastList = nullptr;

    QStringList* listNamed(const char* name) {
        if (!lastName.isNull() && lastName == name) return lastList;
        lastName = name;
        const QString key = QString::fromUtf8(references.decode(lastName, kMaxMetaValueBytes)).trimmed().toLower();
        // The lists are all made up front, so a pointer to one stays good.
        const auto found = byName.find(key);
        lastList = found == byName.end() ? nullptr : &*found;
        return lastList;
    }
};

void OnStartElement(void* data, const xmlChar* tag, const xmlChar** attributes) {
    if (!tag || !attributes || std::strcmp(reinterpret_cast<const char*>(tag), "meta") != 0) return;
    const char* name = nullptr;
    const char* content = nullptr;
    // The HTML parser gives attribute names in lower case, values with their "&" set aside;
    // the first of a repeated attribute counts.
    for (const xmlChar** a = attributes; a[0]; a += 2) {
        const char* attribute = reinterpret_cast<const char*>(a[0]);
        const char* value = a[1] ? reinterpret_cast<const char*>(a[1]) : "";
        if (!name && std::strcmp(attribute, "name") == 0) name = value;
        else if (!content && std::strcmp(attribute, "content") == 0) content = value;
    }
    if (!name || !content) return;
    MetaValues& read = *static_cast<MetaValues*>(data);
    QStringList* values = read.listNamed(name);
    if (!values || values->size() >= kMaxMetaValues) return;
    const QString value = Normalized(read.references.decode(content, kMaxMetaValueBytes));
    if (!value.isEmpty()) *values << value;
}

// libxml2 reports each parse error; a page is read as well as it can be, so they are not
// wanted anywhere.
void IgnoreMessage(void*, const char*, ...) {}

} // namespace

ArticleRecord ReadArticleMeta(const QByteArray& page, const QString& pageAddress) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });

    // Bytes that are not UTF-8 would turn the parser to Latin-1 for the rest of the page.
    QByteArray bytes = QByteArrayView(page).isValidUtf8() ? page : QString::fromUtf8(page).toUtf8();
    // References are decoded by us, in the values read: the parser is slow on pages of millions.
    bytes = WithAmpersandsSetAside(bytes);

    MetaValues values;
    for (const QString& name : NamesRead()) values.byName.insert(name, {});
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.startElement = OnStartElement;
    sax.warning = IgnoreMessage;
    sax.error = IgnoreMessage;
    sax.fatalError = IgnoreMessage;
    htmlParserCtxtPtr parser =
        htmlCreatePushParserCtxt(&sax, &values, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    if (parser) {
        htmlCtxtUseOptions(parser, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                       HTML_PARSE_IGNORE_ENC);
        // Pieces of at most 1 GiB, as the parser counts lengths in int; pages are far smaller.
        constexpr qsizetype kPiece = qsizetype(1) << 30;
        for (qsizetype at = 0; at < bytes.size(); at += kPiece)
            htmlParseChunk(parser, bytes.constData() + at, int(std::min(kPiece, bytes.size() - at)), 0);
        htmlParseChunk(parser, nullptr, 0, 1);
        htmlFreeParserCtxt(parser);
    }

    const auto all = [&](const char* field) {
        const QStringList prefixed = values.byName.value(QStringLiteral("citation_") + QLatin1String(field));
        return prefixed.isEmpty() ? values.byName.value(QLatin1String(field)) : prefixed;
    };
    const auto one = [&](const char* field) {
        const QStringList v = all(field);
        return v.isEmpty() ? QString() : v.first();
    };

    ArticleRecord r;
    r.articlePage = pageAddress;
    r.title = one("title");
    r.authors = all("author");
    if (r.authors.isEmpty()) r.authors = values.byName.value(QStringLiteral("authors"));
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
    r.doi = DoiFromText(one("doi"));
    r.pdfAddress = one("pdf_url");
    r.keywords = all("keywords");
    r.abstract = one("abstract");
    r.language = one("language");
    return r;
}

} // namespace peldora
