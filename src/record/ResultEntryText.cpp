#include "record/ResultEntryText.h"
#include "record/RecordValueText.h"

#include <QRegularExpression>
#include <QUrl>

namespace peldora {

namespace {

QString Dated(const QString& text) {
    static const QRegularExpression date(QStringLiteral(R"((\d{4})\s*[/.\-年]\s*(\d{1,2})(?:\s*[/.\-月]\s*(\d{1,2}))?)"));
    static const QRegularExpression year(QStringLiteral(R"((?<!\d)(\d{4})(?!\d))"));
    const QRegularExpressionMatch m = date.match(text);
    if (m.hasMatch()) {
        const int month = m.captured(2).toInt();
        const int day = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        if (month < 1 || month > 12 || day > 31) return m.captured(1);
        QString out = m.captured(1) + QStringLiteral("/%1").arg(month, 2, 10, QLatin1Char('0'));
        if (day > 0) out += QStringLiteral("/%1").arg(day, 2, 10, QLatin1Char('0'));
        return out;
    }
    const QRegularExpressionMatch y = year.match(text);
    return y.hasMatch() ? y.captured(1) : QString();
}

void ReadPages(const QString& pages, ArticleRecord& record) {
    static const QRegularExpression range(QStringLiteral(R"(^(\S+?)\s*[-\x{2010}-\x{2015}\x{FF0D}]\s*(\S+)$)"));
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

} // namespace

QStringList AuthorsFromList(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[,，、]"));
    static const QRegularExpression breaks(QStringLiteral("\\s*[\r\n\t]\\s*"));
    QStringList out;
    for (const QString& part : text.split(separators)) {
        // Spelling kept, full-width spaces too; only line breaks and tabs become one space.
        const QString name = CleanRecordValue(QString(part).replace(breaks, QStringLiteral(" "))).trimmed();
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
    static const QRegularExpression label(QStringLiteral(R"(^([^:：]{1,24})\s*[:：]\s*(.*)$)"));
    QString journal;
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral(R"([\r\n\x{2028}\x{2029}])")))) {
        const QString line = CleanRecordValue(raw).simplified();
        if (line.isEmpty()) continue;
        if (ReadIssueLine(line, record)) continue;
        const QRegularExpressionMatch m = label.match(line);
        if (m.hasMatch()) {
            const QString name = m.captured(1).trimmed().toLower();
            if (name == QStringLiteral("published") || name == QStringLiteral("発行日")) {
                record.date = Dated(m.captured(2));
                continue;
            }
            if (name == QStringLiteral("released") || name == QStringLiteral("公開日") ||
                name.startsWith(QStringLiteral("advance online")) ||
                name == QStringLiteral("早期公開日") || name == QStringLiteral("受付日") ||
                name == QStringLiteral("received") || name == QStringLiteral("accepted"))
                continue;
        }
        if (journal.isEmpty()) journal = line;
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
