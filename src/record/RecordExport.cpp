#include "record/RecordExport.h"

#include <QHash>
#include <QSet>

namespace peldora {

namespace {

// Line breaks, tabs and other control characters as single spaces; ends trimmed.
QString OneLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool space = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool blank = u < 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029 ||
                           u == u' ';
        if (blank) {
            space = !out.isEmpty();
            continue;
        }
        if (space) out += u' ';
        space = false;
        out += c;
    }
    return out;
}

QString EntryTitle(const RecordEntry& e) {
    return OneLine(e.record.title.isEmpty() ? e.title : e.record.title);
}

void Ris(QStringList& lines, const char* tag, const QString& value) {
    const QString v = OneLine(value);
    if (!v.isEmpty()) lines << QLatin1String(tag) + QStringLiteral("  - ") + v;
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
    QString out;
    for (const QChar c : OneLine(text)) {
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
    QString out;
    for (const QChar c : OneLine(path)) {
        if (c == u'\\' || c == u':' || c == u';') out += u'\\';
        out += c;
    }
    return u':' + out + QStringLiteral(":PDF");
}

} // namespace

QString TeXEscaped(const QString& text) {
    QString out;
    const QString one = OneLine(text);
    out.reserve(one.size() + 8);
    for (const QChar c : one) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\textbackslash{}"); break;
        case u'{': out += QStringLiteral("\\textbraceleft{}"); break;
        case u'}': out += QStringLiteral("\\textbraceright{}"); break;
        case u'~': out += QStringLiteral("\\textasciitilde{}"); break;
        case u'^': out += QStringLiteral("\\textasciicircum{}"); break;
        case u'%': case u'&': case u'#': case u'_': case u'$':
            out += u'\\';
            out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

QStringList RisLines(const QList<RecordEntry>& entries) {
    QStringList lines;
    lines.reserve(entries.size() * 16);
    for (const RecordEntry& e : entries) {
        const ArticleRecord& r = e.record;
        lines << QStringLiteral("TY  - JOUR");
        for (const QString& a : r.authors) Ris(lines, "AU", RisAuthor(a));
        Ris(lines, "TI", EntryTitle(e));
        Ris(lines, "T2", r.journal);
        Ris(lines, "PY", r.year);
        if (!OneLine(r.date).isEmpty()) Ris(lines, "DA", OneLine(r.date) + u'/');
        Ris(lines, "VL", r.volume);
        Ris(lines, "IS", r.issue);
        Ris(lines, "SP", r.firstPage);
        Ris(lines, "EP", r.lastPage);
        Ris(lines, "DO", r.doi);
        Ris(lines, "UR", r.articlePage);
        for (const QString& k : r.keywords) Ris(lines, "KW", k);
        Ris(lines, "AB", r.abstract);
        Ris(lines, "LA", r.language);
        Ris(lines, "L1", e.filePath);
        lines << QStringLiteral("ER  - ") << QString();
    }
    return lines;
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

QStringList BibTeXLines(const QList<RecordEntry>& entries) {
    const QStringList keys = BibTeXKeys(entries);
    QStringList lines;
    lines.reserve(entries.size() * 16);
    for (int i = 0; i < entries.size(); ++i) {
        const RecordEntry& e = entries.at(i);
        const ArticleRecord& r = e.record;
        lines << QStringLiteral("@article{") + keys.at(i) + u',';
        const auto field = [&lines](const char* name, const QString& value) {
            if (!value.isEmpty())
                lines << QStringLiteral("  ") + QLatin1String(name) + QStringLiteral(" = {") +
                             value + QStringLiteral("},");
        };
        QStringList authors;
        for (const QString& a : r.authors) {
            const PersonName n = SplitPersonName(OneLine(a));
            if (n.isSplit())
                authors << u'{' + TeXEscaped(n.family) + QStringLiteral("}, {") +
                               TeXEscaped(n.given) + u'}';
            else if (!n.literal.isEmpty())
                authors << u'{' + TeXEscaped(n.literal) + u'}';
        }
        field("author", authors.join(QStringLiteral(" and ")));
        field("title", TeXEscaped(EntryTitle(e)));
        field("journal", TeXEscaped(r.journal));
        field("year", TeXEscaped(r.year));
        field("volume", TeXEscaped(r.volume));
        field("number", TeXEscaped(r.issue));
        field("pages", TeXEscaped(PageRange(r, QStringLiteral("--"))));
        field("doi", Verbatim(r.doi));
        field("url", Verbatim(r.articlePage));
        QStringList keywords;
        for (const QString& k : r.keywords)
            if (!OneLine(k).isEmpty()) keywords << TeXEscaped(k);
        field("keywords", keywords.join(QStringLiteral(", ")));
        field("abstract", TeXEscaped(r.abstract));
        field("language", TeXEscaped(r.language));
        if (!OneLine(e.filePath).isEmpty()) field("file", FileField(e.filePath));
        lines << QStringLiteral("}") << QString();
    }
    return lines;
}

} // namespace peldora
