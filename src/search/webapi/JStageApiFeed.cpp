/*
 * Reads a J-STAGE WebAPI Atom answer into a JStageApiAnswer using libxml2's SAX parser.
 * ReadJStageApiAnswer passes the bytes to the parser, and its callbacks drive a Reading. Reading's
 * start and end keep a stack of the elements it recognises plus a count of the depth it is
 * skipping. OnText collects the text of the one value being read, and end hands the finished text
 * to keep, which cleans it and stores it on the answer or on the latest entry. A root other than
 * feed, or a parse failure, clears the entries and status and sets error; wellFormed is set only
 * after a clean parse of a feed.
 */
#include "search/webapi/JStageApiFeed.h"
#include "record/PersonName.h"
#include "record/RecordValueText.h"
#include "record/ResultEntryText.h"

#include <QRegularExpression>

#include <libxml/parser.h>

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace peldora {

namespace {

// The one-line text of an element, as a record holds it: line breaks and indentation around and
// inside it become single spaces, and control and format characters go.
QString OneLine(const QString& text) {
    return CleanRecordValue(text).simplified();
}

// "YYYY" of "YYYY" or "YYYY-YYYY"; empty for anything else.
QString YearOf(const QString& pubyear) {
    const QString t = pubyear.trimmed();
    // "2019" and "2019-2020" give "2019"; "201", "20190" and "abcd" give an empty string.
    if (t.size() < 4 || (t.size() > 4 && t.at(4).isDigit())) return {};
    for (int i = 0; i < 4; ++i)
        if (t.at(i) < u'0' || t.at(i) > u'9') return {};
    return t.left(4);
}

QString DoiOf(const QString& text) {
    const QString t = text.trimmed();
    // The API gives the bare DOI; anything else is read as a DOI text would be.
    if (t.startsWith(QLatin1StringView("10.")) && !t.contains(u' ')) return t;
    return DoiFromText(t);
}

void AddName(QStringList& names, const QString& text) {
    // Names that come out empty after cleaning are dropped, so the lists hold no blanks.
    const QString name = WithoutRoleMark(OneLine(text));
    if (!name.isEmpty()) names << name;
}

// The elements the reader tells apart, by where they sit; everything else is skipped whole.
enum class Node : quint8 { Feed, Result, Entry, Title, Link, Journal, Author, AuthorEn, AuthorJa };

// The values the reader keeps: the text of the element (and of any markup inside it).
enum class Leaf : quint8 {
    // None means no value is being collected.
    None, Total, Status, Message, Volume, Number, FirstPage, LastPage, Year, Doi,
    TitleEn, TitleJa, LinkEn, LinkJa, JournalEn, JournalJa, AuthorEn, AuthorJa
};

// An exact, case-sensitive match on the local name; startElementNs gives it without a namespace
// prefix.
bool Is(const xmlChar* name, const char* wanted) {
    return std::strcmp(reinterpret_cast<const char*>(name), wanted) == 0;
}

// What the parser's callbacks build as the answer goes by.
struct Reading {
    explicit Reading(JStageApiAnswer& to) : answer(to) {}
    JStageApiAnswer& answer;
    std::vector<Node> open; // the open elements the reader tells apart, the feed first
    // Counts nested depth, so the skip ends at the skipped element's own end tag.
    int skipped = 0;        // depth inside an element skipped whole
    bool feed = false;
    bool notAtom = false;
    Leaf leaf = Leaf::None;
    // Starts at 1 on take and counts markup nested inside the value, so the value ends only at its
    // own end tag.
    int leafDepth = 0;
    QByteArray text;        // the leaf's text so far, UTF-8
    QString error;

    // Only leaves taken under an entry use this, and opening an entry appends one first, so the
    // vector is not empty when it is called.
    JStageApiEntry& entry() { return answer.entries.back(); }
    void start(const xmlChar* name);
    void end();
    void keep(Leaf which, const QString& value);
};

void Reading::start(const xmlChar* name) {
    // Nested tags are counted rather than skipped, so OnText keeps appending their text to the
    // value.
    if (leaf != Leaf::None) { // markup inside a value: its text is part of the value
        ++leafDepth;
        return;
    }
    // Once the root has been rejected, every later element is skipped.
    if (skipped > 0 || notAtom) {
        ++skipped;
        return;
    }
    const auto take = [this](Leaf which) {
        leaf = which;
        leafDepth = 1;
        text.clear();
    };
    if (open.empty()) {
        // An element outside any recognised one, whether a root other than feed or any root after
        // the feed has closed, marks the answer as not Atom.
        if (feed || !Is(name, "feed")) {
            notAtom = true;
            ++skipped;
            return;
        }
        feed = true;
        open.push_back(Node::Feed);
        return;
    }
    const Node at = open.back();
    switch (at) {
    case Node::Feed:
        // Appends a fresh entry before any of its children are read.
        if (Is(name, "entry")) {
            answer.entries.emplace_back();
            open.push_back(Node::Entry);
        } else if (Is(name, "result")) {
            open.push_back(Node::Result);
        } else if (Is(name, "totalResults")) {
            take(Leaf::Total);
        } else {
            ++skipped;
        }
        return;
    case Node::Result:
        if (Is(name, "status")) take(Leaf::Status);
        else if (Is(name, "message")) take(Leaf::Message);
        else ++skipped;
        return;
    case Node::Entry:
        if (Is(name, "article_title")) open.push_back(Node::Title);
        else if (Is(name, "article_link")) open.push_back(Node::Link);
        else if (Is(name, "material_title")) open.push_back(Node::Journal);
        else if (Is(name, "author")) open.push_back(Node::Author);
        else if (Is(name, "volume")) take(Leaf::Volume);
        else if (Is(name, "number")) take(Leaf::Number);
        else if (Is(name, "startingPage")) take(Leaf::FirstPage);
        else if (Is(name, "endingPage")) take(Leaf::LastPage);
        else if (Is(name, "pubyear")) take(Leaf::Year);
        else if (Is(name, "doi")) take(Leaf::Doi);
        else ++skipped;
        return;
    case Node::Title:
    case Node::Link:
    case Node::Journal: {
        // Only en and ja children become values; each one fills the language's field of the node
        // it sits in.
        const bool en = Is(name, "en");
        if (!en && !Is(name, "ja")) {
            ++skipped;
            return;
        }
        if (at == Node::Title) take(en ? Leaf::TitleEn : Leaf::TitleJa);
        else if (at == Node::Link) take(en ? Leaf::LinkEn : Leaf::LinkJa);
        else take(en ? Leaf::JournalEn : Leaf::JournalJa);
        return;
    }
    case Node::Author:
        if (Is(name, "en")) open.push_back(Node::AuthorEn);
        else if (Is(name, "ja")) open.push_back(Node::AuthorJa);
        else ++skipped;
        return;
    case Node::AuthorEn:
    case Node::AuthorJa:
        // Each name under author/en or author/ja adds one author to that language's list.
        if (Is(name, "name")) take(at == Node::AuthorEn ? Leaf::AuthorEn : Leaf::AuthorJa);
        else ++skipped;
        return;
    }
}

void Reading::end() {
    if (leaf != Leaf::None) {
        // A nested end tag only counts down; reaching 0 means the value's own end tag.
        if (--leafDepth > 0) return;
        const Leaf which = std::exchange(leaf, Leaf::None);
        keep(which, QString::fromUtf8(text));
        return;
    }
    if (skipped > 0) {
        --skipped;
        return;
    }
    // Checked in the same order as start: value first, then skipping, then the recognised stack.
    if (!open.empty()) open.pop_back();
}

void Reading::keep(Leaf which, const QString& value) {
    switch (which) {
    case Leaf::None: return;
    case Leaf::Total: {
        bool ok = false;
        // Kept only when the whole trimmed text parses as an integer; otherwise total is left as
        // it was.
        const qint64 total = value.trimmed().toLongLong(&ok);
        if (ok) answer.total = total;
        return;
    }
    case Leaf::Status: answer.status = value.trimmed(); return;
    case Leaf::Message: answer.message = OneLine(value); return;
    case Leaf::Volume: entry().volume = OneLine(value); return;
    case Leaf::Number: entry().number = OneLine(value); return;
    case Leaf::FirstPage: entry().firstPage = OneLine(value); return;
    case Leaf::LastPage: entry().lastPage = OneLine(value); return;
    case Leaf::Year: entry().year = YearOf(value); return;
    case Leaf::Doi: entry().doi = DoiOf(value); return;
    // Inline tags are removed before flattening, so "<i>E. coli</i>  growth" gives "E. coli
    // growth".
    case Leaf::TitleEn: entry().titleEn = OneLine(WithoutInlineMarkup(value)); return;
    case Leaf::TitleJa: entry().titleJa = OneLine(WithoutInlineMarkup(value)); return;
    // Links are cleaned and trimmed but not simplified, so inner whitespace is kept.
    case Leaf::LinkEn: entry().linkEn = CleanRecordValue(value).trimmed(); return;
    case Leaf::LinkJa: entry().linkJa = CleanRecordValue(value).trimmed(); return;
    case Leaf::JournalEn: entry().journalEn = OneLine(value); return;
    case Leaf::JournalJa: entry().journalJa = OneLine(value); return;
    case Leaf::AuthorEn: AddName(entry().authorsEn, value); return;
    case Leaf::AuthorJa: AddName(entry().authorsJa, value); return;
    }
}

// The SAX2 start callback; only the local name is used, and namespaces and attributes are ignored.
void OnStart(void* user, const xmlChar* localName, const xmlChar*, const xmlChar*, int,
             const xmlChar**, int, int, const xmlChar**) {
    static_cast<Reading*>(user)->start(localName);
}

void OnEnd(void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
    static_cast<Reading*>(user)->end();
}

void OnText(void* user, const xmlChar* chars, int length) {
    Reading& r = *static_cast<Reading*>(user);
    // Text outside a value is dropped; a value can arrive in several pieces, which are appended in
    // order.
    if (r.leaf != Leaf::None) r.text.append(reinterpret_cast<const char*>(chars), length);
}

void OnError(void* user, xmlErrorPtr error) {
    Reading& r = *static_cast<Reading*>(user);
    // Only the first error message is kept.
    if (r.error.isEmpty() && error && error->message)
        r.error = QString::fromUtf8(error->message).trimmed();
}

} // namespace

bool JStageApiAnswer::succeeded() const {
    // For example, status "0" or "WARN1" succeeds on a well-formed feed, while "ERR001" does not.
    return wellFormed && (status.isEmpty() || status == QStringLiteral("0") ||
                          status.startsWith(QStringLiteral("WARN")));
}

QString WithoutInlineMarkup(const QString& text) {
    static const QRegularExpression tag(
        QStringLiteral(R"(</?(?:i|b|em|strong|sub|sup|u|small|span|sc|br)(?:\s[^<>]*)?/?>)"),
        QRegularExpression::CaseInsensitiveOption);
    // Without any '<' the text is returned unchanged. Otherwise only the listed inline tags go,
    // whether opening, closing or self-closing and with or without attributes: "H<sub>2</sub>O"
    // gives "H2O", while an <a> tag is kept.
    if (!text.contains(u'<')) return text;
    return QString(text).replace(tag, QString());
}

JStageApiAnswer ReadJStageApiAnswer(const QByteArray& bytes) {
    JStageApiAnswer answer;
    // The parser takes an int length, so empty input and anything longer than that are refused
    // before parsing.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int>::max()) {
        answer.error = QStringLiteral("没有数据");
        return answer;
    }
    // libxml2's SAX parser: several times faster than a pull reader on answers of megabytes. No
    // entity of a document type is declared to it, so none is expanded, and nothing is fetched.
    xmlInitParser();
    xmlSAXHandler handler{};
    // The SAX2 mark makes the parser call the Ns callbacks set below.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = OnStart;
    handler.endElementNs = OnEnd;
    handler.characters = OnText;
    // CDATA sections are read as plain text of the value.
    handler.cdataBlock = OnText;
    handler.serror = OnError;
    Reading reading{answer};
    // The return value is nonzero on a parse failure; reading.feed and reading.notAtom are checked
    // as well, since the parse can succeed without a feed root.
    const int failed = xmlSAXUserParseMemory(&handler, &reading, bytes.constData(), int(bytes.size()));
    // A rejected root, or no feed with no parser message, gives "不是Atom数据"; otherwise the parser's
    // message is used, and "XML有误" is used when that is empty too.
    if (failed != 0 || !reading.feed || reading.notAtom) {
        answer.error = reading.notAtom || (!reading.feed && reading.error.isEmpty())
                           ? QStringLiteral("不是Atom数据")
                           : reading.error;
        if (answer.error.isEmpty()) answer.error = QStringLiteral("XML有误");
        // Entries read before the failure are dropped, so the caller gets none from a failed
        // parse.
        answer.entries.clear();
        answer.status.clear();
        return answer;
    }
    answer.wellFormed = true;
    return answer;
}

} // namespace peldora
