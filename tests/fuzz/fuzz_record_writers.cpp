// The RIS and BibTeX writers on records made of any text. RIS: every line is a tag line
// ("XX  - value") or the blank line after an entry, each entry runs from "TY  - JOUR" to
// "ER  - ", and a one-valued field reads back as the text written with its line breaks made
// spaces. BibTeX: each field sits on one line with balanced braces that never close early, no
// TeX special character is left bare, and the keys are unique.
#include "FuzzSupport.h"
#include "record/RecordExport.h"

#include <QRegularExpression>
#include <QSet>

using namespace peldora;
using namespace peldora::fuzz;

namespace {

QString OneLine(const QString& text) {
    QString out;
    bool space = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029 || u == u' ') {
            space = !out.isEmpty();
            continue;
        }
        if (space) out += u' ';
        space = false;
        out += c;
    }
    return out;
}

// A text as the UTF-8 file holds it: a lone surrogate is written as U+FFFD.
QString AsWritten(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        else if (text[i].isSurrogate()) text[i] = QChar(QChar::ReplacementCharacter);
    }
    return text;
}

// A BibTeX value in braces: depth never below one inside, specials always escaped.
bool SafeTeXValue(QStringView v) {
    static const QString commands[] = {QStringLiteral("textbackslash{}"), QStringLiteral("textbraceleft{}"),
                                       QStringLiteral("textbraceright{}"), QStringLiteral("textasciitilde{}"),
                                       QStringLiteral("textasciicircum{}")};
    int depth = 0;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c == u'\\') {
            if (i + 1 >= v.size()) return false;
            if (QStringLiteral("%&#_$").contains(v[i + 1])) {
                ++i;
                continue;
            }
            bool known = false;
            for (const QString& cmd : commands)
                if (v.mid(i + 1).startsWith(cmd)) {
                    i += cmd.size();
                    known = true;
                    break;
                }
            if (!known) return false;
            continue;
        }
        if (QStringLiteral("%&#_$~^").contains(c)) return false;
        if (c == u'{') ++depth;
        if (c == u'}' && --depth < 0) return false;
    }
    return depth == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QString> f = Fields(data, size);
    const auto field = [&](int i) { return i < f.size() ? f.at(i) : QString(); };
    QList<RecordEntry> entries;
    for (int e = 0; e < 2; ++e) {
        const int o = e * 8;
        RecordEntry entry;
        entry.title = field(o + 0);
        entry.record.authors = field(o + 1).split(u';');
        entry.record.journal = field(o + 2);
        entry.record.year = field(o + 3);
        entry.record.firstPage = field(o + 4);
        entry.record.abstract = field(o + 5);
        entry.record.keywords = field(o + 6).split(u';');
        entry.filePath = field(o + 7);
        entries << entry;
    }

    const QStringList ris = RisLines(entries);
    static const QRegularExpression tagLine(QStringLiteral("^[A-Z][A-Z0-9]  - "));
    QStringList titles, journals;
    for (const QString& line : ris) {
        FUZZ_CHECK(!line.contains(u'\n') && !line.contains(u'\r'));
        FUZZ_CHECK(line.isEmpty() || tagLine.match(line).hasMatch());
        if (line.startsWith(QStringLiteral("TI  - "))) titles << line.mid(6);
        if (line.startsWith(QStringLiteral("T2  - "))) journals << line.mid(6);
    }
    FUZZ_CHECK(ris.count(QStringLiteral("TY  - JOUR")) == 2 && ris.count(QStringLiteral("ER  - ")) == 2);
    QStringList wantTitles, wantJournals;
    for (const RecordEntry& e : entries) {
        if (!OneLine(e.title).isEmpty()) wantTitles << AsWritten(OneLine(e.title));
        if (!OneLine(e.record.journal).isEmpty()) wantJournals << AsWritten(OneLine(e.record.journal));
    }
    FUZZ_CHECK(titles == wantTitles && journals == wantJournals);

    static const QRegularExpression fieldLine(QStringLiteral("^  ([a-z]+) = \\{(.*)\\},$"));
    QSet<QString> keys;
    for (const QString& line : BibTeXLines(entries)) {
        FUZZ_CHECK(!line.contains(u'\n') && !line.contains(u'\r'));
        if (line.isEmpty() || line == QStringLiteral("}")) continue;
        if (line.startsWith(QStringLiteral("@article{"))) {
            const QString key = line.mid(9, line.size() - 10);
            FUZZ_CHECK(line.endsWith(u',') && !key.isEmpty() && !keys.contains(key));
            for (const QChar c : key) FUZZ_CHECK(c.isLetterOrNumber());
            keys.insert(key);
            continue;
        }
        const QRegularExpressionMatch m = fieldLine.match(line);
        FUZZ_CHECK(m.hasMatch());
        const QString name = m.captured(1), value = m.captured(2);
        if (name == QStringLiteral("file"))
            FUZZ_CHECK(!value.contains(u'{') && !value.contains(u'}'));
        else
            FUZZ_CHECK(SafeTeXValue(value));
    }
    return 0;
}
