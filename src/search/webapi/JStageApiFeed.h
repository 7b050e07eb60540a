#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace peldora {

// One article of an answer, each field trimmed and possibly empty.
struct JStageApiEntry {
    QString titleEn, titleJa;
    QString linkEn, linkJa;       // the article's landing page in each language
    QStringList authorsEn, authorsJa;
    QString journalEn, journalJa; // material_title
    QString volume, number, firstPage, lastPage;
    QString year;                 // pubyear: "YYYY", or the first year of "YYYY-YYYY"
    QString doi;
};

// One answer of the search API (an Atom feed).
struct JStageApiAnswer {
    bool wellFormed = false; // a complete Atom feed; nothing else is to be trusted
    QString error;           // why it is not, for the message
    QString status;          // result/status: "0" on success, else a code such as "ERR_001"
    QString message;         // result/message
    qint64 total = -1;       // opensearch:totalResults, -1 when absent
    std::vector<JStageApiEntry> entries;

    // A well-formed answer whose status is success or a warning ("WARN_002": more hits than
    // one search returns).
    bool succeeded() const;
};

// Reads an answer. Elements are matched by their local names and where they sit (entry >
// author > en > name), so whatever prefixes the feed gives its namespaces, it reads the same;
// unknown elements are skipped. An answer that is cut off, is not XML or is no Atom feed is not
// well formed, and its entries are not to be used.
JStageApiAnswer ReadJStageApiAnswer(const QByteArray& bytes);

// Inline markup some titles carry in their text ("CO<sub>2</sub>", "<i>Oryza</i>"): the tags
// dropped, their text kept; any other "<" is text ("p < 0.05").
QString WithoutInlineMarkup(const QString& text);

} // namespace peldora
