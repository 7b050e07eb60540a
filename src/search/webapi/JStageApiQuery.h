#pragma once
#include <QString>
#include <QUrl>

namespace peldora {

// The address of J-STAGE's search API; the environment variable PELDORA_JSTAGE_API names
// another one (a local server in the tests).
inline const QString kJStageApiAddress = QStringLiteral("https://api.jstage.jst.go.jp/searchapi/do");
QString JStageApiAddress();

// An article search (service 3) as the WebAPI window fills it. Empty fields are not sent.
struct JStageApiQuery {
    QString keyword;  // "关键词：" -> keyword
    QString article;  // "标题：" -> article (words of the title)
    QString author;   // "作者：" -> author
    QString material; // "期刊名：" -> material (the journal's name)
    QString issn;     // "ISSN：" -> issn
    QString yearFrom; // "起始年：" -> pubyearfrom
    QString yearTo;   // "截止年：" -> pubyearto
    int maxCount = 1000; // "最多条数：": the most entries a run fetches

    static constexpr int kMaxPerRequest = 1000; // the API's own limit of `count`
    static constexpr int kMaxCountLimit = 100000;

    // Whether any search field is filled (the API refuses a search without one).
    bool hasTerms() const;
    // Why the query cannot be sent, in the window's words, or the empty text.
    QString problem() const;
    // The request for the entries from `start` (1-based), at most `count` of them.
    QUrl requestUrl(const QString& address, int start, int count) const;
};

} // namespace peldora
