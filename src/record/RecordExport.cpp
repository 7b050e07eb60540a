#include "record/RecordExport.h"

#include <QHash>
#include <QSet>

namespace peldora {

namespace {

bool IsBlank(char16_t u) {
    return u <= 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Appends a value as one line: line breaks, tabs and other control characters become single
// spaces (written as `space`) and the ends are trimmed. A character for which `replace` gives a
// text is written as that text; runs of other characters are copied whole, so a clean value
// costs one copy and no allocation of its own.
template <typename Replace>
void AppendOneLine(QString& out, QStringView text, Replace replace, QLatin1StringView space = QLatin1StringView(" ")) {
    const bool plainSpace = space == QLatin1StringView(" ");
    const qsizetype n = text.size();
    qsizetype run = 0;  // first character not yet copied
    bool pending = false; // blanks since the last character written, with text before them
    bool any = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (IsBlank(u)) {
            // A lone space between two characters stays in the run.
            if (plainSpace && u == u' ' && i > 0 && i + 1 < n && !IsBlank(text[i - 1].unicode()) &&
                !IsBlank(text[i + 1].unicode()))
                continue;
            out += text.mid(run, i - run);
            run = i + 1;
            pending = any;
            continue;
        }
        if (pending) {
            out += space;
            pending = false;
        }
        any = true;
        const QLatin1StringView with = replace(u);
        if (with.isNull()) continue;
        out += text.mid(run, i - run);
        out += with;
        run = i + 1;
    }
    out += text.mid(run);
}

constexpr auto Plain = [](char16_t) { return QLatin1StringView(); };

// TeX's special characters as escapes or text commands, so braces always balance.
constexpr auto TeXReplacement = [](char16_t u) -> QLatin1StringView {
    switch (u) {
    case u'\\': return QLatin1StringView("\\textbackslash{}");
    case u'{': return QLatin1StringView("\\textbraceleft{}");
    case u'}': return QLatin1StringView("\\textbraceright{}");
    case u'~': return QLatin1StringView("\\textasciitilde{}");
    case u'^': return QLatin1StringView("\\textasciicircum{}");
    case u'%': return QLatin1StringView("\\%");
    case u'&': return QLatin1StringView("\\&");
    case u'#': return QLatin1StringView("\\#");
    case u'_': return QLatin1StringView("\\_");
    case u'$': return QLatin1StringView("\\$");
    default: return {};
    }
};

// Addresses and DOIs are read verbatim by most BibTeX readers: only the characters that would
// break the braces or the line are percent-encoded.
constexpr auto VerbatimReplacement = [](char16_t u) -> QLatin1StringView {
    switch (u) {
    case u'{': return QLatin1StringView("%7B");
    case u'}': return QLatin1StringView("%7D");
    case u'\\': return QLatin1StringView("%5C");
    default: return {};
    }
};

// In the file field "\\", ":" and ";" are escaped by a backslash.
constexpr auto FileFieldReplacement = [](char16_t u) -> QLatin1StringView {
    switch (u) {
    case u'\\': return QLatin1StringView("\\\\");
    case u':': return QLatin1StringView("\\:");
    case u';': return QLatin1StringView("\\;");
    default: return {};
    }
};

void AppendTeX(QString& out, QStringView text) { AppendOneLine(out, text, TeXReplacement); }

// Line breaks, tabs and other control characters as single spaces; ends trimmed.
QString OneLine(QStringView text) {
    QString out;
    AppendOneLine(out, text, Plain);
    return out;
}

const QString& EntryTitleText(const RecordEntry& e) {
    return e.record.title.isEmpty() ? e.title : e.record.title;
}

QString RisAuthor(const QString& name) {
    const PersonName n = SplitPersonName(OneLine(name));
    return n.isSplit() ? n.family + QStringLiteral(", ") + n.given : n.literal;
}

// Letters and digits of a text, for keys.
QString KeyPart(QStringView text) {
    QString out;
    for (const QChar c : text)
        if (c.isLetterOrNumber()) out += c;
    return out;
}

// The letters and digits of the first word that has any.
QString FirstWord(QStringView text) {
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsBlank(text[i].unicode())) continue;
        if (i > from) {
            QString part = KeyPart(text.mid(from, i - from));
            if (!part.isEmpty()) return part;
        }
        from = i + 1;
    }
    return {};
}

QString KeyBase(const RecordEntry& e, const PersonName* firstAuthor) {
    QString family;
    if (firstAuthor) family = firstAuthor->isSplit() ? KeyPart(firstAuthor->family) : FirstWord(firstAuthor->literal);
    const QString base = family + KeyPart(e.record.year) + FirstWord(EntryTitleText(e));
    return base.isEmpty() ? QStringLiteral("article") : base;
}

QString Suffix(int n) { // 0 -> "a", 25 -> "z", 26 -> "aa", ...
    QString s;
    for (++n; n > 0; n = (n - 1) / 26) s.prepend(QChar(u'a' + (n - 1) % 26));
    return s;
}

// Keys from each entry's key base, made unique in order.
QStringList UniqueKeys(const QStringList& bases) {
    QStringList keys;
    keys.reserve(bases.size());
    QSet<QString> used;
    used.reserve(bases.size());
    QHash<QString, int> nextSuffix;
    for (const QString& base : bases) {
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

QList<PersonName> SplitAuthors(const QStringList& authors) {
    QList<PersonName> names;
    names.reserve(authors.size());
    for (const QString& a : authors) names << SplitPersonName(OneLine(a));
    return names;
}

// The lines of a text with CR LF line ends, without the empty text after the last one.
QStringList TextLines(const QString& text) {
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Writes `head`, then what `body` appends; when the body appends nothing, the head is taken back.
template <typename Body>
void AppendUnlessEmpty(QString& out, QLatin1StringView head, QLatin1StringView tail, Body body) {
    const qsizetype mark = out.size();
    out += head;
    const qsizetype start = out.size();
    body();
    if (out.size() == start) out.truncate(mark);
    else out += tail;
}

} // namespace

QString TeXEscaped(const QString& text) {
    QString out;
    AppendTeX(out, text);
    return out;
}

QString RisText(const QList<RecordEntry>& entries) {
    QString out;
    out.reserve(entries.size() * 700);
    const auto tag = [&out](const char* name, QStringView value, QLatin1StringView after = {}) {
        AppendUnlessEmpty(out, QLatin1StringView(name), after, [&] { AppendOneLine(out, value, Plain); });
    };
    for (const RecordEntry& e : entries) {
        const ArticleRecord& r = e.record;
        out += QLatin1StringView("TY  - JOUR\r\n");
        for (const QString& a : r.authors) tag("AU  - ", RisAuthor(a), QLatin1StringView("\r\n"));
        const auto line = [&](const char* name, const QString& value) { tag(name, value, QLatin1StringView("\r\n")); };
        line("TI  - ", EntryTitleText(e));
        line("T2  - ", r.journal);
        line("PY  - ", r.year);
        tag("DA  - ", r.date, QLatin1StringView("/\r\n"));
        line("VL  - ", r.volume);
        line("IS  - ", r.issue);
        line("SP  - ", r.firstPage);
        line("EP  - ", r.lastPage);
        line("DO  - ", r.doi);
        line("UR  - ", r.articlePage);
        for (const QString& k : r.keywords) line("KW  - ", k);
        line("AB  - ", r.abstract);
        line("LA  - ", r.language);
        line("L1  - ", e.filePath);
        out += QLatin1StringView("ER  - \r\n\r\n");
    }
    return out;
}

QStringList RisLines(const QList<RecordEntry>& entries) {
    return TextLines(RisText(entries));
}

QStringList BibTeXKeys(const QList<RecordEntry>& entries) {
    QStringList bases;
    bases.reserve(entries.size());
    for (const RecordEntry& e : entries) {
        if (e.record.authors.isEmpty()) {
            bases << KeyBase(e, nullptr);
        } else {
            const PersonName first = SplitPersonName(OneLine(e.record.authors.first()));
            bases << KeyBase(e, &first);
        }
    }
    return UniqueKeys(bases);
}

QString BibTeXText(const QList<RecordEntry>& entries) {
    // The names are split once: for the key and for the author field.
    QList<QList<PersonName>> authors;
    authors.reserve(entries.size());
    QStringList bases;
    bases.reserve(entries.size());
    for (const RecordEntry& e : entries) {
        authors << SplitAuthors(e.record.authors);
        bases << KeyBase(e, authors.last().isEmpty() ? nullptr : &authors.last().first());
    }
    const QStringList keys = UniqueKeys(bases);

    QString out;
    out.reserve(entries.size() * 1000);
    const auto field = [&out](const char* head, auto body) {
        AppendUnlessEmpty(out, QLatin1StringView(head), QLatin1StringView("},\r\n"), body);
    };
    const auto tex = [&out](const char* head, QStringView value) {
        AppendUnlessEmpty(out, QLatin1StringView(head), QLatin1StringView("},\r\n"), [&] { AppendTeX(out, value); });
    };
    const auto verbatim = [&out](const char* head, QStringView value) {
        AppendUnlessEmpty(out, QLatin1StringView(head), QLatin1StringView("},\r\n"),
                          [&] { AppendOneLine(out, value, VerbatimReplacement, QLatin1StringView("%20")); });
    };
    for (int i = 0; i < entries.size(); ++i) {
        const RecordEntry& e = entries.at(i);
        const ArticleRecord& r = e.record;
        out += QLatin1StringView("@article{");
        out += keys.at(i);
        out += QLatin1StringView(",\r\n");
        field("  author = {", [&] {
            bool first = true;
            for (const PersonName& n : authors.at(i)) {
                if (!n.isSplit() && n.literal.isEmpty()) continue;
                if (!first) out += QLatin1StringView(" and ");
                first = false;
                out += u'{';
                AppendTeX(out, n.isSplit() ? n.family : n.literal);
                out += u'}';
                if (n.isSplit()) {
                    out += QLatin1StringView(", {");
                    AppendTeX(out, n.given);
                    out += u'}';
                }
            }
        });
        tex("  title = {", EntryTitleText(e));
        tex("  journal = {", r.journal);
        tex("  year = {", r.year);
        tex("  volume = {", r.volume);
        tex("  number = {", r.issue);
        tex("  pages = {", PageRange(r, QStringLiteral("--")));
        verbatim("  doi = {", r.doi);
        verbatim("  url = {", r.articlePage);
        field("  keywords = {", [&] {
            bool first = true;
            for (const QString& k : r.keywords) {
                const qsizetype before = out.size();
                if (!first) out += QLatin1StringView(", ");
                const qsizetype at = out.size();
                AppendTeX(out, k);
                if (out.size() == at) out.truncate(before);
                else first = false;
            }
        });
        tex("  abstract = {", r.abstract);
        tex("  language = {", r.language);
        // The file field is not TeX, so a brace in the path could not be written without
        // unbalancing the value: such a path is left out.
        if (!e.filePath.contains(u'{') && !e.filePath.contains(u'}')) {
            field("  file = {", [&] {
                const qsizetype at = out.size();
                out += u':';
                AppendOneLine(out, e.filePath, FileFieldReplacement);
                if (out.size() == at + 1) out.truncate(at);
                else out += QLatin1StringView(":PDF");
            });
        }
        out += QLatin1StringView("}\r\n\r\n");
    }
    return out;
}

QStringList BibTeXLines(const QList<RecordEntry>& entries) {
    return TextLines(BibTeXText(entries));
}

} // namespace peldora
