/*
 * Builds a file-name base from a record's first author and year, and falls back to the plain title
 * when either is missing.
 */
#include "record/RecordFileName.h"

namespace peldora {

QString RecordBasedName(const ArticleRecord& record, const QString& title) {
    const QString year = record.year.trimmed();
    // The year is trimmed before the check, so a year made only of blanks counts as missing.
    if (record.authors.isEmpty() || year.isEmpty()) return title;
    const PersonName first = SplitPersonName(record.authors.first());
    const QString author = first.isSplit() ? first.family : first.literal;
    if (author.isEmpty()) return title;
    return author + u'_' + year + u'_' + title;
}

} // namespace peldora
