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

QString YearOf(const QString& pubyear) {
    static const QRegularExpression year(QStringLiteral("^\\s*(\\d{4})(?!\\d)"));
    const QRegularExpressionMatch m = year.match(pubyear);
    return m.hasMatch() ? m.captured(1) : QString();
}

void AddName(QStringList& names, const QString& text) {
    const QString name = WithoutRoleMark(OneLine(text));
    if (!name.isEmpty()) names << name;
}

// Whether a path inside an entry leads to a value it carries.
bool IsEntryLeaf(const QStringList& path) {
    switch (path.size()) {
    case 1: {
        static const QStringList leaves{"volume", "number", "startingPage", "endingPage",
                                        "pubyear", "doi"};
        return leaves.contains(path.first());
    }
    case 2: {
        static const QStringList groups{"article_title", "article_link", "material_title"};
        return groups.contains(path.first()) &&
               (path.last() == QStringLiteral("en") || path.last() == QStringLiteral("ja"));
    }
    case 3:
        return path.first() == QStringLiteral("author") && path.last() == QStringLiteral("name") &&
               (path.at(1) == QStringLiteral("en") || path.at(1) == QStringLiteral("ja"));
    default:
        return false;
    }
}

// Keeps the value of a leaf (IsEntryLeaf) in the entry.
void ReadEntryLeaf(const QStringList& path, const QString& text, JStageApiEntry& e) {
    const QString& leaf = path.last();
    if (path.size() == 3) {
        AddName(path.at(1) == QStringLiteral("en") ? e.authorsEn : e.authorsJa, text);
    } else if (path.size() == 2) {
        const bool en = leaf == QStringLiteral("en");
        const QString& group = path.first();
        if (group == QStringLiteral("article_title"))
            (en ? e.titleEn : e.titleJa) = OneLine(WithoutInlineMarkup(text));
        else if (group == QStringLiteral("article_link"))
            (en ? e.linkEn : e.linkJa) = text.trimmed();
        else
            (en ? e.journalEn : e.journalJa) = OneLine(text);
    } else if (leaf == QStringLiteral("volume")) {
        e.volume = OneLine(text);
    } else if (leaf == QStringLiteral("number")) {
        e.number = OneLine(text);
    } else if (leaf == QStringLiteral("startingPage")) {
        e.firstPage = OneLine(text);
    } else if (leaf == QStringLiteral("endingPage")) {
        e.lastPage = OneLine(text);
    } else if (leaf == QStringLiteral("pubyear")) {
        e.year = YearOf(text);
    } else {
        e.doi = DoiFromText(text);
    }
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
    QStringList path;      // local names below the feed element
    qsizetype entryAt = -1; // depth of the open entry, -1 outside one
    bool feed = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (path.isEmpty()) continue; // the feed's own end
            if (path.size() - 1 == entryAt) entryAt = -1;
            path.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        const QString name = xml.name().toString();
        if (!feed) {
            if (name != QStringLiteral("feed")) {
                answer.error = QStringLiteral("不是Atom数据");
                return answer;
            }
            feed = true;
            continue;
        }
        path << name;
        if (entryAt < 0) {
            if (path.size() == 1 && name == QStringLiteral("entry")) {
                entryAt = 0;
                answer.entries.emplace_back();
                continue;
            }
            const bool result = path.size() == 2 && path.first() == QStringLiteral("result");
            QString* leaf = result && name == QStringLiteral("status")    ? &answer.status
                            : result && name == QStringLiteral("message") ? &answer.message
                                                                          : nullptr;
            if (leaf || (path.size() == 1 && name == QStringLiteral("totalResults"))) {
                const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                path.removeLast();
                if (leaf) *leaf = text;
                else answer.total = text.toLongLong();
            }
            continue;
        }
        const QStringList inEntry = path.mid(entryAt + 1);
        if (!IsEntryLeaf(inEntry)) continue;
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
        path.removeLast();
        ReadEntryLeaf(inEntry, text, answer.entries.back());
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
