#include "record/ResultEntryText.h"
#include "record/RecordValueText.h"

#include "record/PersonName.h"

#include <QDate>
#include <QRegularExpression>
#include <QUrl>

#include <utility>

namespace peldora {

namespace {

// "YYYY/MM/DD", "YYYY/MM" or "YYYY" from a date as either interface writes it: "2019/04/01",
// "1988 年 9 月 25 日", "September 25, 1988", "25 Sept. 1988", "September 1988". A month or day
// that cannot be is left out, keeping what is sure.
QString Dated(const QString& text) {
    static const QRegularExpression numeric(QStringLiteral(R"((\d{4})\s*[/.\-年]\s*(\d{1,2})(?:\s*[/.\-月]\s*(\d{1,2}))?)"));
    static const QRegularExpression named(
        QStringLiteral(R"((?:(?<!\d)(\d{1,2})\s+)?\b(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\.?\s*(?:(\d{1,2})(?!\d)\s*,?\s*)?(\d{4}))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression year(QStringLiteral(R"((?<!\d)(\d{4})(?!\d))"));
    static const QStringList months{"jan", "feb", "mar", "apr", "may", "jun",
                                    "jul", "aug", "sep", "oct", "nov", "dec"};
    int y = 0, m = 0, d = 0;
    if (const QRegularExpressionMatch n = numeric.match(text); n.hasMatch()) {
        y = n.captured(1).toInt();
        m = n.captured(2).toInt();
        d = n.captured(3).toInt();
    } else if (const QRegularExpressionMatch w = named.match(text); w.hasMatch()) {
        y = w.captured(4).toInt();
        m = int(months.indexOf(w.captured(2).toLower())) + 1;
        // "25 September 1988" or "September 25, 1988", not both.
        if (!w.captured(1).isEmpty() && !w.captured(3).isEmpty()) return w.captured(4);
        d = (w.captured(1).isEmpty() ? w.captured(3) : w.captured(1)).toInt();
    } else {
        const QRegularExpressionMatch only = year.match(text);
        return only.hasMatch() ? only.captured(1) : QString();
    }
    const QString yyyy = QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0'));
    if (m < 1 || m > 12) return yyyy;
    const QString mm = QStringLiteral("/%1").arg(m, 2, 10, QLatin1Char('0'));
    if (d == 0) return yyyy + mm;
    if (!QDate(y, m, d).isValid()) return yyyy + mm;
    return yyyy + mm + QStringLiteral("/%1").arg(d, 2, 10, QLatin1Char('0'));
}

// "451-460", "e123", "Cover1-" (a first page without a last one).
void ReadPages(const QString& pages, ArticleRecord& record) {
    static const QRegularExpression range(QStringLiteral(R"(^(\S*?)\s*[-\x{2010}-\x{2015}\x{FF0D}~～]\s*(\S*)$)"));
    const QString p = pages.simplified();
    if (p.isEmpty()) return;
    const QRegularExpressionMatch m = range.match(p);
    if (m.hasMatch()) {
        record.firstPage = m.captured(1);
        record.lastPage = m.captured(2);
    } else {
        record.firstPage = p;
    }
}

// "2019 Volume 12 Issue 3 Pages 1-10" / "2019 年 12 巻 3 号 p. 1-10"; true when it was one.
bool ReadIssueLine(const QString& line, ArticleRecord& record) {
    static const QRegularExpression en(
        QStringLiteral(R"(^(\d{4})\s+Volume\s+(\S+)(?:\s+Issue\s+(\S+))?(?:\s+Pages?\s+(.+))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ja(
        QStringLiteral(R"(^(\d{4})\s*年\s*(\S+?)\s*巻(?:\s*(\S+?)\s*号)?(?:\s*(?:p|pp)\.\s*(.+))?\s*$)"));
    QRegularExpressionMatch m = en.match(line);
    if (!m.hasMatch()) m = ja.match(line);
    if (!m.hasMatch()) return false;
    record.year = m.captured(1);
    record.volume = m.captured(2);
    const QString issue = m.captured(3);
    record.issue = issue == QStringLiteral("0") ? QString() : issue;
    ReadPages(m.captured(4), record);
    return true;
}

bool IsDateLabel(const QString& name) {
    return name == QStringLiteral("published") || name == QStringLiteral("発行日");
}

// The labelled lines of an entry that are never its journal: release and history dates, the
// article type.
bool IsOtherLabel(const QString& name) {
    static const QStringList starts{"released", "advance online", "received", "accepted",
                                    "revised", "article type", "記事種別", "論文種別"};
    for (const QString& s : starts)
        if (name.startsWith(s)) return true;
    return name == QStringLiteral("type") || name == QStringLiteral("種別") ||
           name.contains(QStringLiteral("公開日")) || name.contains(QStringLiteral("受付日")) ||
           name.contains(QStringLiteral("受理日"));
}

} // namespace

QStringList AuthorsFromList(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[,，、]"));
    static const QRegularExpression breaks(QStringLiteral("\\s*[\r\n\t]\\s*"));
    QStringList out;
    for (const QString& part : text.split(separators)) {
        // Spelling kept, full-width spaces too; only line breaks and tabs become one space.
        const QString name = WithoutRoleMark(CleanRecordValue(QString(part).replace(breaks, QStringLiteral(" "))));
        if (!name.isEmpty()) out << name;
    }
    while (!out.isEmpty()) {
        const QString last = out.last().toLower();
        if (last == QStringLiteral("...") || last == QStringLiteral("…") ||
            last == QStringLiteral("et al.") || last == QStringLiteral("et al") ||
            last == QStringLiteral("ほか") || last == QStringLiteral("他"))
            out.removeLast();
        else
            break;
    }
    if (!out.isEmpty()) {
        // A shortened visible list ends its last name with the mark itself.
        QString& last = out.last();
        for (const QString& mark : {QStringLiteral("..."), QStringLiteral("…")})
            if (last.endsWith(mark)) last = last.chopped(mark.size()).trimmed();
        if (last.isEmpty()) out.removeLast();
    }
    return out;
}

void ReadAdditionalInfo(const QString& text, ArticleRecord& record) {
    static const QRegularExpression label(QStringLiteral(R"(^([^:：]{1,32}?)\s*[:：]\s*(.*)$)"));
    QString journal;
    bool first = true;
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral(R"([\r\n\x{2028}\x{2029}])")))) {
        const QString line = CleanRecordValue(raw).simplified();
        if (line.isEmpty()) continue;
        const bool wasFirst = std::exchange(first, false);
        if (ReadIssueLine(line, record)) continue;
        if (const QRegularExpressionMatch m = label.match(line); m.hasMatch()) {
            const QString name = m.captured(1).trimmed().toLower();
            if (IsDateLabel(name)) {
                record.date = Dated(m.captured(2));
                continue;
            }
            if (IsOtherLabel(name)) continue;
        }
        // The journal's line is the block's first; any other line is something else ("Article
        // type: ..." on a contents page, whose entries carry no journal line at all).
        if (wasFirst) journal = line;
    }
    if (!journal.isEmpty()) record.journal = journal;
    if (record.year.isEmpty() && record.date.size() >= 4) record.year = record.date.left(4);
}

QString DoiFromText(const QString& text) {
    static const QRegularExpression doi(QStringLiteral(R"((10\.\d{3,9}/\S+))"));
    QString t = text.simplified();
    const int at = t.indexOf(QStringLiteral("doi.org/"), 0, Qt::CaseInsensitive);
    if (at >= 0) t = QUrl::fromPercentEncoding(t.mid(at + 8).toUtf8());
    t = CleanRecordValue(t);
    const QRegularExpressionMatch m = doi.match(t);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace peldora
