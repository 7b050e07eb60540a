#include "record/RecordExport.h"

#include <QHash>
#include <QSet>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstring>

namespace peldora {

namespace {

constexpr bool IsBlank(char16_t u) {
    return u <= 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// How a value is written: for each ASCII character, the text that replaces it (null: the
// character itself), and the text that stands for a run of blanks inside the value.
struct ValueStyle {
    std::array<QLatin1StringView, 0x80> replace{};
    QLatin1StringView space{" "};
    std::array<bool, 0x80> stops{}; // blanks and replaced characters: where a plain run ends
};

// The export's text, built as UTF-8 from the start. The buffer is sized ahead and filled through
// a cursor, so an append is a copy and a bounds check.
class Utf8Out {
public:
    explicit Utf8Out(qsizetype expected) { bytes_.resize(std::max<qsizetype>(expected, 64)); }
    Utf8Out& operator+=(QLatin1StringView s) {
        if (s.isEmpty()) return *this;
        std::memcpy(room(s.size()), s.data(), s.size());
        used_ += s.size();
        return *this;
    }
    Utf8Out& operator+=(QStringView s) {
        if (s.isEmpty()) return *this;
        used_ = encoder_.appendToBuffer(room(encoder_.requiredSpace(s.size())), s) - bytes_.constData();
        return *this;
    }
    // Appends a value as one line: line breaks, tabs and other control characters become single
    // spaces and the ends are trimmed; characters the style replaces are written as their
    // replacement.
    void appendOneLine(QStringView text, const ValueStyle& style);
    // Appends a value exactly as it is, blanks included; only the characters the style replaces
    // are written as their replacement. For file paths, which must reach the file.
    void appendExact(QStringView text, const ValueStyle& style);
    qsizetype size() const { return used_; }
    void truncate(qsizetype n) { used_ = std::min(used_, n); }
    QByteArray take() {
        bytes_.resize(used_);
        return std::move(bytes_);
    }

private:
    // Where the next `n` bytes go; grows the buffer when they would not fit.
    char* room(qsizetype n) {
        if (bytes_.size() - used_ < n) bytes_.resize(std::max(2 * bytes_.size(), used_ + n));
        return bytes_.data() + used_;
    }

    QByteArray bytes_;
    qsizetype used_ = 0;
    // Stateless: a lone surrogate at the end of a run is settled there, not carried into the
    // next run past the fixed text written between them.
    QStringEncoder encoder_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

void Utf8Out::appendOneLine(QStringView text, const ValueStyle& style) {
    const char16_t* const p = text.utf16();
    const qsizetype n = text.size();
    const bool plainSpace = style.space == QLatin1StringView(" ");
    const auto plainAscii = [&style](char16_t u) { return u < 0x80 && !style.stops[u]; };
    bool pending = false; // blanks since the last character written, with text before them
    bool any = false;
    for (qsizetype i = 0; i < n;) {
        const char16_t u = p[i];
        if (IsBlank(u)) {
            pending = any;
            ++i;
            continue;
        }
        if (pending) {
            *this += style.space;
            pending = false;
        }
        any = true;
        qsizetype end = i + 1;
        if (plainAscii(u)) {
            // A run of plain ASCII, lone spaces between words included, narrowed as it is copied.
            while (end < n && (plainAscii(p[end]) ||
                               (plainSpace && p[end] == u' ' && end + 1 < n && plainAscii(p[end + 1]))))
                ++end;
            char* to = room(end - i);
            for (qsizetype k = i; k < end; ++k) *to++ = char(p[k]);
            used_ += end - i;
        } else if (u < 0x80) {
            *this += style.replace[u];
        } else {
            while (end < n && p[end] >= 0x80 && !IsBlank(p[end])) ++end;
            *this += text.sliced(i, end - i);
        }
        i = end;
    }
}

void Utf8Out::appendExact(QStringView text, const ValueStyle& style) {
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x80 || style.replace[u].isNull()) continue;
        *this += text.sliced(from, i - from);
        *this += style.replace[u];
        from = i + 1;
    }
    *this += text.sliced(from);
}

// Whether a path can be written on one line exactly: nothing in it ends a line.
bool WritablePath(QStringView path) {
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == 0x85 || u == 0x2028 || u == 0x2029) return false;
    }
    return true;
}

// The month of a "YYYY/MM[/DD]" date, as a number without leading zero; empty without one.
QString MonthOf(const QString& date) {
    if (date.size() < 7 || date.at(4) != u'/') return {};
    const int month = QStringView(date).sliced(5, 2).toInt();
    return month >= 1 && month <= 12 ? QString::number(month) : QString();
}

constexpr ValueStyle StyleOf(std::initializer_list<std::pair<char, QLatin1StringView>> pairs,
                             QLatin1StringView space = QLatin1StringView(" ")) {
    ValueStyle style;
    for (const auto& [c, with] : pairs) {
        style.replace[std::size_t(c)] = with;
        style.stops[std::size_t(c)] = true;
    }
    for (char16_t u = 0; u < 0x80; ++u)
        if (IsBlank(u)) style.stops[u] = true;
    style.space = space;
    return style;
}

constexpr ValueStyle kPlain = StyleOf({});

// TeX's special characters as escapes or text commands, so braces always balance.
constexpr ValueStyle kTeX = StyleOf({
    {'\\', QLatin1StringView("\\textbackslash{}")},
    {'{', QLatin1StringView("\\textbraceleft{}")},
    {'}', QLatin1StringView("\\textbraceright{}")},
    {'~', QLatin1StringView("\\textasciitilde{}")},
    {'^', QLatin1StringView("\\textasciicircum{}")},
    {'%', QLatin1StringView("\\%")},
    {'&', QLatin1StringView("\\&")},
    {'#', QLatin1StringView("\\#")},
    {'_', QLatin1StringView("\\_")},
    {'$', QLatin1StringView("\\$")},
});

// Addresses and DOIs are read verbatim by most BibTeX readers: only the characters that would
// break the braces or the line are percent-encoded.
constexpr ValueStyle kVerbatim = StyleOf({
    {'{', QLatin1StringView("%7B")},
    {'}', QLatin1StringView("%7D")},
    {'\\', QLatin1StringView("%5C")},
}, QLatin1StringView("%20"));

// In the file field "\\", ":" and ";" are escaped by a backslash.
constexpr ValueStyle kFileField = StyleOf({
    {'\\', QLatin1StringView("\\\\")},
    {':', QLatin1StringView("\\:")},
    {';', QLatin1StringView("\\;")},
});

// Line breaks, tabs and other control characters as single spaces; ends trimmed.
QString OneLine(const QString& text) {
    // Most values are one clean line already: handed back shared.
    const auto blank = [&](qsizetype i) { return IsBlank(text[i].unicode()); };
    bool clean = text.isEmpty() || (!blank(0) && !blank(text.size() - 1));
    for (qsizetype i = 0; clean && i < text.size(); ++i)
        if (blank(i) && (text[i] != u' ' || blank(i + 1))) clean = false;
    if (clean) return text;
    Utf8Out out(text.size() * 3);
    out.appendOneLine(text, kPlain);
    return QString::fromUtf8(out.take());
}

const QString& EntryTitleText(const RecordEntry& e) {
    return e.record.title.isEmpty() ? e.title : e.record.title;
}

QString RisAuthor(const QString& name) {
    const PersonName n = SplitPersonName(OneLine(name));
    return n.isSplit() ? n.family + QStringLiteral(", ") + n.given : n.literal;
}

// Appends the letters and digits of a text, for keys.
void AppendKeyPart(QString& key, QStringView text) {
    for (const QChar c : text)
        if (c.isLetterOrNumber()) key += c;
}

// Appends the letters and digits of the first word that has any.
void AppendFirstWord(QString& key, QStringView text) {
    const qsizetype before = key.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsBlank(text[i].unicode())) continue;
        if (i > from) {
            AppendKeyPart(key, text.sliced(from, i - from));
            if (key.size() > before) return;
        }
        from = i + 1;
    }
}

QString KeyBase(const RecordEntry& e, const PersonName* firstAuthor) {
    QString base;
    base.reserve(32);
    if (firstAuthor) {
        if (firstAuthor->isSplit()) AppendKeyPart(base, firstAuthor->family);
        else AppendFirstWord(base, firstAuthor->literal);
    }
    AppendKeyPart(base, e.record.year);
    AppendFirstWord(base, EntryTitleText(e));
    return base.isEmpty() ? QStringLiteral("article") : base;
}

// A base with its n-th suffix: 0 -> "a", 25 -> "z", 26 -> "aa", ...
QString Suffixed(const QString& base, int n) {
    QString key = base;
    const qsizetype at = key.size();
    for (++n; n > 0; n = (n - 1) / 26) key.insert(at, QChar(u'a' + (n - 1) % 26));
    return key;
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
            do key = Suffixed(base, n++);
            while (used.contains(key));
        }
        used.insert(key);
        keys << key;
    }
    return keys;
}

// Every entry's authors, each split into family and given names where it can be.
QList<QList<PersonName>> AuthorsOf(const QList<RecordEntry>& entries) {
    QList<QList<PersonName>> all;
    all.reserve(entries.size());
    for (const RecordEntry& e : entries) {
        QList<PersonName>& names = all.emplace_back();
        names.reserve(e.record.authors.size());
        for (const QString& a : e.record.authors) names << SplitPersonName(OneLine(a));
    }
    return all;
}

// The entries' keys, from each one's first author (as split), year and title.
QStringList KeysOf(const QList<RecordEntry>& entries, const QList<QList<PersonName>>& authors) {
    QStringList bases;
    bases.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        bases << KeyBase(entries.at(i), authors.at(i).isEmpty() ? nullptr : &authors.at(i).first());
    return UniqueKeys(bases);
}

// The lines of a text with CR LF line ends, without the empty text after the last one.
QStringList TextLines(const QString& text) {
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Writes `head`, then what `body` appends; when the body appends nothing, the head is taken back.
template <typename Body>
void AppendUnlessEmpty(Utf8Out& out, QLatin1StringView head, QLatin1StringView tail, Body body) {
    const qsizetype mark = out.size();
    out += head;
    const qsizetype start = out.size();
    body();
    if (out.size() == start) out.truncate(mark);
    else out += tail;
}

} // namespace

QByteArray RisText(const QList<RecordEntry>& entries) {
    Utf8Out out(entries.size() * 800);
    const auto tag = [&out](const char* name, QStringView value, QLatin1StringView after) {
        AppendUnlessEmpty(out, QLatin1StringView(name), after, [&] { out.appendOneLine(value, kPlain); });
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
        // The file link exactly as the path is, or not at all.
        if (!e.filePath.isEmpty() && WritablePath(e.filePath)) {
            out += QLatin1StringView("L1  - ");
            out += QStringView(e.filePath);
            out += QLatin1StringView("\r\n");
        }
        out += QLatin1StringView("ER  - \r\n\r\n");
    }
    return out.take();
}

QStringList RisLines(const QList<RecordEntry>& entries) {
    return TextLines(QString::fromUtf8(RisText(entries)));
}

QStringList BibTeXKeys(const QList<RecordEntry>& entries) {
    return KeysOf(entries, AuthorsOf(entries));
}

QByteArray BibTeXText(const QList<RecordEntry>& entries) {
    // The names are split once: for the key and for the author field.
    const QList<QList<PersonName>> authors = AuthorsOf(entries);
    const QStringList keys = KeysOf(entries, authors);

    Utf8Out out(entries.size() * 1100);
    const auto field = [&out](const char* head, auto body) {
        AppendUnlessEmpty(out, QLatin1StringView(head), QLatin1StringView("},\r\n"), body);
    };
    const auto value = [&](const char* head, QStringView text, const ValueStyle& style) {
        field(head, [&] { out.appendOneLine(text, style); });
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
                out += QLatin1StringView("{");
                out.appendOneLine(n.isSplit() ? n.family : n.literal, kTeX);
                out += QLatin1StringView("}");
                if (n.isSplit()) {
                    out += QLatin1StringView(", {");
                    out.appendOneLine(n.given, kTeX);
                    out += QLatin1StringView("}");
                }
            }
        });
        value("  title = {", EntryTitleText(e), kTeX);
        value("  journal = {", r.journal, kTeX);
        value("  year = {", r.year, kTeX);
        value("  month = {", MonthOf(r.date), kTeX);
        value("  volume = {", r.volume, kTeX);
        value("  number = {", r.issue, kTeX);
        value("  pages = {", PageRange(r, QStringLiteral("--")), kTeX);
        value("  doi = {", r.doi, kVerbatim);
        value("  url = {", r.articlePage, kVerbatim);
        field("  keywords = {", [&] {
            bool first = true;
            for (const QString& k : r.keywords) {
                const qsizetype before = out.size();
                if (!first) out += QLatin1StringView(", ");
                const qsizetype at = out.size();
                out.appendOneLine(k, kTeX);
                if (out.size() == at) out.truncate(before);
                else first = false;
            }
        });
        value("  abstract = {", r.abstract, kTeX);
        value("  language = {", r.language, kTeX);
        // The file field is not TeX, so a brace in the path could not be written without
        // unbalancing the value: such a path is left out, as is one that a line break would cut.
        // Any other path is written exactly, so the reference manager finds the file.
        if (!e.filePath.isEmpty() && !e.filePath.contains(u'{') && !e.filePath.contains(u'}') &&
            WritablePath(e.filePath)) {
            out += QLatin1StringView("  file = {:");
            out.appendExact(e.filePath, kFileField);
            out += QLatin1StringView(":PDF},\r\n");
        }
        out += QLatin1StringView("}\r\n\r\n");
    }
    return out.take();
}

QStringList BibTeXLines(const QList<RecordEntry>& entries) {
    return TextLines(QString::fromUtf8(BibTeXText(entries)));
}

} // namespace peldora
