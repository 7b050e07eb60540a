/*
 * Registers an article record's fields as KeptField entries for any row type. Each entry has a
 * getter that turns the record member into one string and a setter that reads it back. Text fields
 * pass through CleanRecordValue when read; list fields are joined with U+001E and split again; the
 * free-access flag is stored as "1" or empty. Both macros exist only inside this function.
 */
#pragma once
#include "common/KeptListFormat.h"
#include "record/ArticleRecord.h"
#include "record/RecordValueText.h"

#include <vector>

namespace peldora {

// The record's fields as the kept lists store them, for any row type with a `record` member.
// Lists are one string with their entries apart by U+001E (names and keywords never hold it:
// every value read into a record, from a kept file too, drops control characters).
template <class Row>
void AppendRecordFields(std::vector<KeptField<Row>>& fields) {
// Reading a text field cleans the stored value, so a kept file cannot bring control or format
// characters into the record.
#define RECORD_TEXT(name, member)                                                                  \
    KeptField<Row> {                                                                               \
        name, [](const Row& r) { return r.record.member; },                                        \
            [](Row& r, const QString& v) { r.record.member = CleanRecordValue(v); }                \
    }
// Reading replaces the whole list. Empty parts, and parts that clean down to nothing, are skipped.
// For example, "a", "" and "b" joined by U+001E read back as [a, b], and an empty string reads
// back as no entries.
#define RECORD_LIST(name, member)                                                                  \
    KeptField<Row> {                                                                               \
        name, [](const Row& r) { return r.record.member.join(QChar(0x1E)); },                      \
            [](Row& r, const QString& v) {                                                         \
                r.record.member.clear();                                                           \
                for (const QString& entry : v.split(QChar(0x1E), Qt::SkipEmptyParts))              \
                    if (QString clean = CleanRecordValue(entry); !clean.isEmpty())                 \
                        r.record.member << clean;                                                  \
            }                                                                                      \
    }
    // The fields are appended after any already in the vector, in the order listed here.
    fields.insert(fields.end(),
                  {RECORD_TEXT("record.title", title), RECORD_LIST("record.authors", authors),
                   RECORD_TEXT("record.journal", journal), RECORD_TEXT("record.volume", volume),
                   RECORD_TEXT("record.issue", issue), RECORD_TEXT("record.firstPage", firstPage),
                   RECORD_TEXT("record.lastPage", lastPage), RECORD_TEXT("record.year", year),
                   RECORD_TEXT("record.date", date), RECORD_TEXT("record.doi", doi),
                   RECORD_TEXT("record.articlePage", articlePage),
                   RECORD_TEXT("record.pdfAddress", pdfAddress),
                   RECORD_LIST("record.keywords", keywords),
                   RECORD_TEXT("record.abstract", abstract),
                   RECORD_TEXT("record.language", language),
                   KeptField<Row>{"record.freeAccess",
                                  [](const Row& r) {
                                      // Only true is written, as "1". On reading, any value other
                                      // than exactly "1" gives false, so an empty value clears the
                                      // flag.
                                      return r.record.freeAccess ? QStringLiteral("1") : QString();
                                  },
                                  [](Row& r, const QString& v) { r.record.freeAccess = v == u"1"; }}});
#undef RECORD_TEXT
#undef RECORD_LIST
}

} // namespace peldora
