#include "record/ArticleRecord.h"

#include <QVarLengthArray>

namespace peldora {

namespace {

bool IsKanaOrHan(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x3040 && u <= 0x30FF) ||  // hiragana, katakana, prolonged sound mark
           (u >= 0x3400 && u <= 0x4DBF) ||  // Han extension A
           (u >= 0x4E00 && u <= 0x9FFF) ||  // Han
           (u >= 0xF900 && u <= 0xFAFF) ||  // Han compatibility
           u == 0x3005 || u == 0x30F6 ||    // 々, ヶ
           c.isSurrogate();                 // Han beyond the basic plane
}

bool AllJapanese(QStringView word) {
    if (word.isEmpty()) return false;
    for (const QChar c : word)
        if (!IsKanaOrHan(c)) return false;
    return true;
}

// Letters of the Latin blocks (Basic Latin to Latin Extended-B, and Latin Extended Additional).
bool IsLatinLetter(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    return (u < 0x250 || (u >= 0x1E00 && u < 0x1F00)) && c.isLetter();
}

// A word in capitals of two letters or more: "OKI", "DE", "O'NEIL", "SMITH-JONES".
bool IsCapitalWord(QStringView word) {
    int letters = 0;
    for (const QChar c : word) {
        if (IsLatinLetter(c)) {
            if (!c.isUpper()) return false;
            ++letters;
        } else if (c != u'-' && c != u'\'' && c != u'\u2019') {
            return false;
        }
    }
    return letters >= 2;
}

// A given-name word: a capital, then Latin letters with at least one small letter ("Taikan",
// "Jean-Paul"), or initials ("T.", "J.-P."). A word in small letters ("of") is not a name.
bool IsGivenWord(QStringView word) {
    if (word.isEmpty() || !IsLatinLetter(word.front()) || !word.front().isUpper()) return false;
    bool small = false;
    int run = 0; // capitals in a row, for initials
    bool initials = true;
    for (const QChar c : word) {
        if (IsLatinLetter(c)) {
            if (c.isLower()) small = true;
            if (++run > 1) initials = false;
        } else if (c == u'.' || c == u'-' || c == u'\'' || c == u'\u2019') {
            run = 0;
        } else {
            return false;
        }
    }
    return small || initials;
}

} // namespace

bool ArticleRecord::isEmpty() const {
    return *this == ArticleRecord{};
}

ArticleRecord MergedRecord(const ArticleRecord& base, const ArticleRecord& page) {
    ArticleRecord out = base;
    const auto take = [](QString& to, const QString& from) {
        if (!from.isEmpty()) to = from;
    };
    take(out.title, page.title);
    if (!page.authors.isEmpty()) out.authors = page.authors;
    take(out.journal, page.journal);
    take(out.volume, page.volume);
    take(out.issue, page.issue);
    take(out.firstPage, page.firstPage);
    take(out.lastPage, page.lastPage);
    take(out.year, page.year);
    take(out.date, page.date);
    take(out.doi, page.doi);
    take(out.articlePage, page.articlePage);
    take(out.pdfAddress, page.pdfAddress);
    if (!page.keywords.isEmpty()) out.keywords = page.keywords;
    take(out.abstract, page.abstract);
    take(out.language, page.language);
    out.freeAccess = base.freeAccess || page.freeAccess;
    return out;
}

PersonName SplitPersonName(const QString& name) {
    const QStringView whole = QStringView(name).trimmed();
    const auto literal = [&] { return PersonName{{}, {}, whole.toString()}; };
    // Words split at single spaces, half or full width.
    QVarLengthArray<QStringView, 8> words;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= whole.size(); ++i) {
        if (i < whole.size() && whole[i] != u' ' && whole[i] != u'\u3000') continue;
        if (i == from) return literal(); // two spaces in a row: not a form we know
        words.append(whole.sliced(from, i - from));
        from = i + 1;
    }
    if (words.size() < 2) return literal();

    if (words.size() == 2 && AllJapanese(words[0]) && AllJapanese(words[1]))
        return PersonName{words[0].toString(), words[1].toString(), {}};

    qsizetype familyFrom = words.size();
    while (familyFrom > 0 && IsCapitalWord(words[familyFrom - 1])) --familyFrom;
    if (familyFrom == words.size() || familyFrom == 0) return literal();
    for (qsizetype i = 0; i < familyFrom; ++i)
        if (!IsGivenWord(words[i])) return literal();
    const auto joined = [&](qsizetype first, qsizetype end) {
        QString out;
        out.reserve(whole.size());
        for (qsizetype i = first; i < end; ++i) {
            if (i > first) out += u' ';
            out += words[i];
        }
        return out;
    };
    return PersonName{joined(familyFrom, words.size()), joined(0, familyFrom), {}};
}

QString PageRange(const ArticleRecord& record, const QString& dash) {
    if (record.firstPage.isEmpty()) return record.lastPage;
    if (record.lastPage.isEmpty() || record.lastPage == record.firstPage) return record.firstPage;
    return record.firstPage + dash + record.lastPage;
}

QString RecordSummary(const ArticleRecord& record) {
    QStringList lines;
    if (!record.authors.isEmpty()) lines << record.authors.join(QStringLiteral("; "));
    if (!record.journal.isEmpty()) lines << record.journal;
    if (!record.year.isEmpty()) lines << record.year;
    if (!record.doi.isEmpty()) lines << QStringLiteral("DOI: ") + record.doi;
    return lines.join(u'\n');
}

} // namespace peldora
