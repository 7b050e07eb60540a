#include "record/RecordExport.h"

#include <QHash>
#include <QSet>

namespace peldora {

namespace {

bool IsBlank(char16_t u) {
    return u <= 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Line breaks, tabs and other control characters as single spaces; ends trimmed.
QString OneLine(const QString& text) {
    // Most values are one clean line already: handed back shared, without a copy.
    bool clean = text.isEmpty() || (!IsBlank(text.front().unicode()) && !IsBlank(text.back().unicode()));
    for (qsizetype i = 0; clean && i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (IsBlank(u) && (u != u' ' || text[i + 1].unicode() == u' ')) clean = false;
    }
    if (clean) return text;
    QString out(text.size(), Qt::Uninitialized);
    QChar* d = out.data();
    qsizetype n = 0;
    bool space = false;
    for (const QChar c : text) {
        if (IsBlank(c.unicode())) {
            space = n > 0;
            continue;
        }
        if (space) d[n++] = u' ';
        space = false;
        d[n++] = c;
    }
    out.truncate(n);
    return out;
}

QString EntryTitle(const RecordEntry& e) {
    return OneLine(e.record.title.isEmpty() ? e.title : e.record.title);
}

QString RisAuthor(const QString& name) {
    const PersonName n = SplitPersonName(OneLine(name));
    return n.isSplit() ? n.family + QStringLiteral(", ") + n.given : n.literal;
}

// Letters and digits of a text, for keys.
QString KeyPart(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isLetterOrNumber()) out += c;
    return out;
}

QString FirstWord(const QString& text) {
    const QString t = OneLine(text);
    for (const QString& w : t.split(u' ', Qt::SkipEmptyParts)) {
        const QString part = KeyPart(w);
        if (!part.isEmpty()) return part;
    }
    return {};
}

QString KeyBase(const RecordEntry& e) {
    QString family;
    if (!e.record.authors.isEmpty()) {
        const PersonName n = SplitPersonName(OneLine(e.record.authors.first()));
        family = n.isSplit() ? KeyPart(n.family) : FirstWord(n.literal);
    }
    QString year = KeyPart(e.record.year);
    QString base = family + year + FirstWord(EntryTitle(e));
    return base.isEmpty() ? QStringLiteral("article") : base;
}

QString Suffix(int n) { // 0 -> "a", 25 -> "z", 26 -> "aa", ...
    QString s;
    for (++n; n > 0; n = (n - 1) / 26) s.prepend(QChar(u'a' + (n - 1) % 26));
    return s;
}

// Addresses and DOIs are read verbatim by most BibTeX readers: only the characters that would
// break the braces or the line are percent-encoded.
QString Verbatim(const QString& text) {
    const QString one = OneLine(text);
    if (!one.contains(u'{') && !one.contains(u'}') && !one.contains(u'\\') && !one.contains(u' '))
        return one;
    QString out;
    for (const QChar c : one) {
        switch (c.unicode()) {
        case u'{': out += QStringLiteral("%7B"); break;
        case u'}': out += QStringLiteral("%7D"); break;
        case u'\\': out += QStringLiteral("%5C"); break;
        case u' ': out += QStringLiteral("%20"); break;
        default: out += c;
        }
    }
    return out;
}

// The file field as JabRef and Zotero read it: "description:path:type", with "\", ":" and ";"
// escaped by a backslash. The field is not TeX, so a brace in the path could not be written
// without unbalancing the value: such a path is left out (empty).
QString FileField(const QString& path) {
    if (path.contains(u'{') || path.contains(u'}')) return {};
    const QString one = OneLine(path);
    if (!one.contains(u'\\') && !one.contains(u':') && !one.contains(u';'))
        return u':' + one + QStringLiteral(":PDF");
    QString out;
    for (const QChar c : one) {
        if (c == u'\\' || c == u':' || c == u';') out += u'\\';
        out += c;
    }
    return u':' + out + QStringLiteral(":PDF");
}

// The lines of a text with CR LF line ends, without the empty text after the last one.
QStringList TextLines(const QString& text) {
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace

QString TeXEscaped(const QString& text) {
    const QString one = OneLine(text);
    const auto special = [](char16_t u) {
        switch (u) {
        case u'\\': case u'{': case u'}': case u'~': case u'^':
        case u'%': case u'&': case u'#': case u'_': case u'$':
            return true;
        default:
            return false;
        }
    };
    qsizetype first = 0;
    while (first < one.size() && !special(one[first].unicode())) ++first;
    if (first == one.size()) return one;
    QString out;
    out.reserve(one.size() + 32);
    qsizetype runFrom = 0;
    for (qsizetype i = first; i < one.size(); ++i) {
        const char16_t u = one[i].unicode();
        if (!special(u)) continue;
        out += QStringView(one).mid(runFrom, i - runFrom);
        runFrom = i + 1;
        switch (u) {
        case u'\\': out += QLatin1String("\\textbackslash{}"); break;
        case u'{': out += QLatin1String("\\textbraceleft{}"); break;
        case u'}': out += QLatin1String("\\textbraceright{}"); break;
        case u'~': out += QLatin1String("\\textasciitilde{}"); break;
        case u'^': out += QLatin1String("\\textasciicircum{}"); break;
        default:
            out += u'\\';
            out += QChar(u);
        }
    }
    out += QStringView(one).mid(runFrom);
    return out;
}

QString RisText(const QList<RecordEntry>& entries) {
    QString out;
    out.reserve(entries.size() * 700);
    const auto tag = [&out](const char* name, const QString& value) {
        const QString v = OneLine(value);
        if (v.isEmpty()) return;
        out += QLatin1String(name);
        out += QLatin1String("  - ");
        out += v;
        out += QLatin1String("\r\n");
    };
    for (const RecordEntry& e : entries) {
        const ArticleRecord& r = e.record;
        out += QLatin1String("TY  - JOUR\r\n");
        for (const QString& a : r.authors) tag("AU", RisAuthor(a));
        tag("TI", EntryTitle(e));
        tag("T2", r.journal);
        tag("PY", r.year);
        if (!OneLine(r.date).isEmpty()) tag("DA", OneLine(r.date) + u'/');
        tag("VL", r.volume);
        tag("IS", r.issue);
        tag("SP", r.firstPage);
        tag("EP", r.lastPage);
        tag("DO", r.doi);
        tag("UR", r.articlePage);
        for (const QString& k : r.keywords) tag("KW", k);
        tag("AB", r.abstract);
        tag("LA", r.language);
        tag("L1", e.filePath);
        out += QLatin1String("ER  - \r\n\r\n");
    }
    return out;
}

QStringList RisLines(const QList<RecordEntry>& entries) {
    return TextLines(RisText(entries));
}

QStringList BibTeXKeys(const QList<RecordEntry>& entries) {
    QStringList keys;
    keys.reserve(entries.size());
    QSet<QString> used;
    QHash<QString, int> nextSuffix;
    for (const RecordEntry& e : entries) {
        const QString base = KeyBase(e);
        QString key = base;
        if (used.contains(key)) {
            int& n = nextSuffix[base];
            do key = base + Suffix(n++);
            while (used.contains(key));
        }
        used.insert(key);
        keys << key;
    }
    return keys;
}

QString BibTeXText(const QList<RecordEntry>& entries) {
    const QStringList keys = BibTeXKeys(entries);
    QString out;
    out.reserve(entries.size() * 900);
    const auto field = [&out](const char* name, const QString& value) {
        if (value.isEmpty()) return;
        out += QLatin1String("  ");
        out += QLatin1String(name);
        out += QLatin1String(" = {");
        out += value;
        out += QLatin1String("},\r\n");
    };
    for (int i = 0; i < entries.size(); ++i) {
        const RecordEntry& e = entries.at(i);
        const ArticleRecord& r = e.record;
        out += QLatin1String("@article{");
        out += keys.at(i);
        out += QLatin1String(",\r\n");
        QString authors;
        for (const QString& a : r.authors) {
            const PersonName n = SplitPersonName(OneLine(a));
            if (n.isSplit() || !n.literal.isEmpty()) {
                if (!authors.isEmpty()) authors += QLatin1String(" and ");
                authors += u'{';
                authors += TeXEscaped(n.isSplit() ? n.family : n.literal);
                authors += u'}';
            }
            if (n.isSplit()) {
                authors += QLatin1String(", {");
                authors += TeXEscaped(n.given);
                authors += u'}';
            }
        }
        field("author", authors);
        field("title", TeXEscaped(EntryTitle(e)));
        field("journal", TeXEscaped(r.journal));
        field("year", TeXEscaped(r.year));
        field("volume", TeXEscaped(r.volume));
        field("number", TeXEscaped(r.issue));
        field("pages", TeXEscaped(PageRange(r, QStringLiteral("--"))));
        field("doi", Verbatim(r.doi));
        field("url", Verbatim(r.articlePage));
        QString keywords;
        for (const QString& k : r.keywords) {
            const QString escaped = TeXEscaped(k);
            if (escaped.isEmpty()) continue;
            if (!keywords.isEmpty()) keywords += QLatin1String(", ");
            keywords += escaped;
        }
        field("keywords", keywords);
        field("abstract", TeXEscaped(r.abstract));
        field("language", TeXEscaped(r.language));
        if (!OneLine(e.filePath).isEmpty()) field("file", FileField(e.filePath));
        out += QLatin1String("}\r\n\r\n");
    }
    return out;
}

QStringList BibTeXLines(const QList<RecordEntry>& entries) {
    return TextLines(BibTeXText(entries));
}

} // namespace peldora
