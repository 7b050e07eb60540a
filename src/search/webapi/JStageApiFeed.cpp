#include "search/webapi/JStageApiFeed.h"
#include "record/PersonName.h"
#include "record/ResultEntryText.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace peldora {

namespace {

// The one-line text of an element: line breaks and indentation around and inside it become
// single spaces.
QString OneLine(const QString& text) {
    return text.simplified();
}

// "YYYY" of "YYYY" or "YYYY-YYYY"; empty for anything else.
QString YearOf(const QString& pubyear) {
    const QString t = pubyear.trimmed();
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
    const QString name = WithoutRoleMark(OneLine(text));
    if (!name.isEmpty()) names << name;
}

// The elements the reader tells apart, by where they sit; everything else is skipped whole.
enum class Node : quint8 { Feed, Result, Entry, Title, Link, Journal, Author, AuthorEn, AuthorJa };

bool Is(QStringView name, const char* wanted) {
    return name == QLatin1StringView(wanted);
}

} // namespace

bool JStageApiAnswer::succeeded() const {
    return wellFormed && (status.isEmpty() || status == QStringLiteral("0") ||
                          status.startsWith(QStringLiteral("WARN")));
}

QString WithoutInlineMarkup(const QString& text) {
    static const QRegularExpression tag(
        QStringLiteral(R"(</?(?:i|b|em|strong|sub|sup|u|small|span|sc|br)(?:\s[^<>]*)?/?>)"),
        QRegularExpression::CaseInsensitiveOption);
    if (!text.contains(u'<')) return text;
    return QString(text).replace(tag, QString());
}

JStageApiAnswer ReadJStageApiAnswer(const QByteArray& bytes) {
    JStageApiAnswer answer;
    QXmlStreamReader xml(bytes);
    std::vector<Node> open; // the open elements the reader tells apart, the feed first
    bool feed = false;
    const auto text = [&xml] { return xml.readElementText(QXmlStreamReader::SkipChildElements); };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (!open.empty()) open.pop_back();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        const QStringView name = xml.name();
        if (open.empty()) {
            if (!Is(name, "feed")) {
                answer.error = QStringLiteral("不是Atom数据");
                return answer;
            }
            open.push_back(Node::Feed);
            feed = true;
            continue;
        }
        JStageApiEntry* e = answer.entries.empty() ? nullptr : &answer.entries.back();
        switch (open.back()) {
        case Node::Feed:
            if (Is(name, "entry")) {
                answer.entries.emplace_back();
                open.push_back(Node::Entry);
            } else if (Is(name, "result")) {
                open.push_back(Node::Result);
            } else if (Is(name, "totalResults")) {
                bool ok = false;
                const qint64 total = text().trimmed().toLongLong(&ok);
                if (ok) answer.total = total;
            } else {
                xml.skipCurrentElement();
            }
            continue;
        case Node::Result:
            if (Is(name, "status")) answer.status = text().trimmed();
            else if (Is(name, "message")) answer.message = OneLine(text());
            else xml.skipCurrentElement();
            continue;
        case Node::Entry:
            if (Is(name, "article_title")) open.push_back(Node::Title);
            else if (Is(name, "article_link")) open.push_back(Node::Link);
            else if (Is(name, "material_title")) open.push_back(Node::Journal);
            else if (Is(name, "author")) open.push_back(Node::Author);
            else if (Is(name, "volume")) e->volume = OneLine(text());
            else if (Is(name, "number")) e->number = OneLine(text());
            else if (Is(name, "startingPage")) e->firstPage = OneLine(text());
            else if (Is(name, "endingPage")) e->lastPage = OneLine(text());
            else if (Is(name, "pubyear")) e->year = YearOf(text());
            else if (Is(name, "doi")) e->doi = DoiOf(text());
            else xml.skipCurrentElement();
            continue;
        case Node::Title:
        case Node::Link:
        case Node::Journal: {
            const bool en = Is(name, "en");
            if (!en && !Is(name, "ja")) {
                xml.skipCurrentElement();
                continue;
            }
            const QString value = text();
            if (open.back() == Node::Title)
                (en ? e->titleEn : e->titleJa) = OneLine(WithoutInlineMarkup(value));
            else if (open.back() == Node::Link)
                (en ? e->linkEn : e->linkJa) = value.trimmed();
            else
                (en ? e->journalEn : e->journalJa) = OneLine(value);
            continue;
        }
        case Node::Author:
            if (Is(name, "en")) open.push_back(Node::AuthorEn);
            else if (Is(name, "ja")) open.push_back(Node::AuthorJa);
            else xml.skipCurrentElement();
            continue;
        case Node::AuthorEn:
        case Node::AuthorJa:
            if (Is(name, "name")) AddName(open.back() == Node::AuthorEn ? e->authorsEn : e->authorsJa, text());
            else xml.skipCurrentElement();
            continue;
        }
    }
    if (xml.hasError() || !feed) {
        answer.error = feed ? xml.errorString() : QStringLiteral("没有数据");
        answer.entries.clear();
        return answer;
    }
    answer.wellFormed = true;
    return answer;
}

} // namespace peldora
