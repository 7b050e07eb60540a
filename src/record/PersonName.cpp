#include "record/PersonName.h"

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

bool IsNameSign(QChar c) {
    return c == u'.' || c == u'-' || c == u'\'' || c == u'\u2019';
}

// A word of a romanised name: a capital, then Latin letters and the signs names use ("Taikan",
// "OKI", "K.", "J.-P.", "O'Neil", "McDonald").
bool IsNameWord(QStringView word) {
    if (word.isEmpty() || !IsLatinLetter(word.front()) || !word.front().isUpper()) return false;
    for (const QChar c : word)
        if (!IsLatinLetter(c) && !IsNameSign(c)) return false;
    return true;
}

// A word in capitals of two letters or more: "OKI", "DE", "O'NEIL", "SMITH-JONES". Initials
// ("T.", "J.-P.") are not.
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

// The small-letter particles that belong to a family name ("van Gogh", "de la Fontaine").
bool IsParticle(QStringView word) {
    static const char16_t* const particles[] = {
        u"van", u"von", u"der", u"den", u"de", u"del", u"della", u"di", u"da", u"du",
        u"des", u"la", u"le", u"dos", u"das", u"do", u"ten", u"ter", u"bin", u"ibn",
        u"al", u"el", u"zu"};
    for (const char16_t* p : particles)
        if (word == QStringView(p)) return true;
    return false;
}

// Words that name a body, not a person ("Study Group", "Editorial Board"): such a name is
// kept whole.
bool IsBodyWord(QStringView word) {
    static const char16_t* const words[] = {
        u"group", u"committee", u"society", u"association", u"team", u"project",
        u"consortium", u"council", u"institute", u"laboratory", u"center", u"centre",
        u"university", u"department", u"network", u"investigators", u"board", u"office",
        u"agency", u"ministry", u"bureau", u"foundation", u"corporation", u"company"};
    for (const char16_t* w : words)
        if (word.compare(QStringView(w), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// "OKI" -> "Oki", "SMITH-JONES" -> "Smith-Jones", "O'NEIL" -> "O'Neil".
QString TitleCased(QStringView word) {
    QString out;
    out.reserve(word.size());
    bool start = true;
    for (const QChar c : word) {
        out += start ? c.toUpper() : c.toLower();
        start = !IsLatinLetter(c);
    }
    return out;
}

// Words split at single spaces, half or full width; false on two in a row or at an end.
bool SplitWords(QStringView text, QVarLengthArray<QStringView, 8>& words) {
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u' ' && text[i] != u'\u3000') continue;
        if (i == from) return false;
        words.append(text.sliced(from, i - from));
        from = i + 1;
    }
    return true;
}

bool IsRoleMark(QStringView text) {
    static const char16_t* const marks[] = {u"transl.", u"transl", u"trans.", u"tr.", u"訳",
                                            u"共訳", u"監訳", u"翻訳"};
    for (const char16_t* m : marks)
        if (text.compare(QStringView(m), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool IsSpace(QChar c) {
    return c.isSpace(); // half- and full-width spaces, tabs, line breaks
}

QStringView Trimmed(QStringView text) {
    while (!text.isEmpty() && IsSpace(text.front())) text = text.sliced(1);
    while (!text.isEmpty() && IsSpace(text.back())) text.chop(1);
    return text;
}

} // namespace

QString WithoutRoleMark(const QString& name) {
    QStringView t = Trimmed(name);
    if (IsRoleMark(t)) return {};
    // "(訳)", "（transl.）", "[訳]" at the end.
    static const QString opening = QStringLiteral("(（[［【");
    static const QString closing = QStringLiteral(")）]］】");
    if (!t.isEmpty() && closing.contains(t.back())) {
        const qsizetype open = t.lastIndexOf(opening.at(closing.indexOf(t.back())));
        if (open >= 0 && IsRoleMark(Trimmed(t.sliced(open + 1, t.size() - open - 2))))
            return Trimmed(t.first(open)).toString();
    }
    // A mark as the last word.
    qsizetype space = t.size() - 1;
    while (space >= 0 && !IsSpace(t[space])) --space;
    if (space > 0 && IsRoleMark(t.sliced(space + 1))) return Trimmed(t.first(space)).toString();
    return t.toString();
}

PersonName SplitPersonName(const QString& name) {
    const QString cleaned = WithoutRoleMark(name);
    const QStringView whole(cleaned);
    const auto literal = [&] { return PersonName{{}, {}, cleaned}; };

    // "Family, Given": the words before the comma, then those after it.
    const qsizetype comma = whole.indexOf(u',');
    if (comma >= 0 && whole.indexOf(u',', comma + 1) >= 0) return literal();
    QVarLengthArray<QStringView, 8> words;
    qsizetype afterComma = -1; // index of the first word after the comma
    if (comma >= 0) {
        if (!SplitWords(Trimmed(whole.first(comma)), words)) return literal();
        afterComma = words.size();
        if (!SplitWords(Trimmed(whole.sliced(comma + 1)), words)) return literal();
    } else if (!SplitWords(whole, words)) {
        return literal();
    }
    const qsizetype n = words.size();
    if (n < 2) return literal();

    if (comma < 0 && n == 2 && AllJapanese(words[0]) && AllJapanese(words[1]))
        return PersonName{words[0].toString(), words[1].toString(), {}};

    qsizetype capsFrom = -1, capsTo = -1; // the run of words in capitals, [from, to)
    for (qsizetype i = 0; i < n; ++i) {
        if (!IsNameWord(words[i]) && !(i > 0 && IsParticle(words[i]))) return literal();
        if (IsBodyWord(words[i])) return literal();
        if (!IsCapitalWord(words[i])) continue;
        if (capsFrom < 0) capsFrom = i;
        else if (capsTo != i) return literal(); // two runs: no telling which is the family
        capsTo = i + 1;
    }

    qsizetype familyFrom, familyTo;
    if (capsFrom >= 0 && capsTo - capsFrom < n) {
        if (afterComma >= 0 && capsFrom < afterComma && capsTo > afterComma) return literal();
        familyFrom = capsFrom;
        familyTo = capsTo;
    } else if (afterComma >= 0) {
        familyFrom = 0;
        familyTo = afterComma;
    } else {
        familyFrom = n - 1;
        familyTo = n;
    }
    // Particles just before the family name are part of it.
    while (familyFrom > 0 && familyFrom != afterComma && IsParticle(words[familyFrom - 1]))
        --familyFrom;
    if (familyTo - familyFrom == n || familyTo <= familyFrom) return literal();

    // The family name ends in a name word, and the given name starts with one.
    const qsizetype firstGiven = familyFrom > 0 ? 0 : familyTo;
    if (!IsNameWord(words[familyTo - 1]) || !IsNameWord(words[firstGiven])) return literal();

    QString family, given;
    family.reserve(whole.size());
    given.reserve(whole.size());
    for (qsizetype i = 0; i < n; ++i) {
        const bool inFamily = i >= familyFrom && i < familyTo;
        QString& to = inFamily ? family : given;
        if (!to.isEmpty()) to += u' ';
        if (inFamily && IsCapitalWord(words[i])) to += TitleCased(words[i]);
        else to += words[i];
    }
    return PersonName{family, given, {}};
}

} // namespace peldora
