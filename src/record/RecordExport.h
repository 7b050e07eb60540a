#pragma once
#include "record/ArticleRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace peldora {

// One row as the record exports see it.
struct RecordEntry {
    QString title;     // the row's title; the record's own title wins when it has one
    ArticleRecord record;
    QString filePath;  // absolute path of the row's file when it is on disk, else empty
};

// RIS lines (without line ends; the file is written with CR LF): one "TY  - JOUR" ... "ER  - "
// block per entry. Line breaks and control characters inside a value become spaces, so every
// value stays on its tag's line. The file link (L1) is the one value written exactly as it is,
// blanks included, so it reaches the file; a path that a line break would cut is left out.
QStringList RisLines(const QList<RecordEntry>& entries);
// The same as one UTF-8 text, every line ended by CR LF: what the export writes.
QByteArray RisText(const QList<RecordEntry>& entries);

// BibTeX lines: one @article per entry, keyed by BibTeXKeys. Every TeX special character of a
// value is escaped or written as a text command, so braces always balance. The date gives
// year and month (as a number); the file field holds the path exactly, as JabRef writes it.
QStringList BibTeXLines(const QList<RecordEntry>& entries);
QByteArray BibTeXText(const QList<RecordEntry>& entries); // UTF-8, CR LF

// Keys for the entries: family name of the first author, year, first word of the title (letters
// and digits only), then "a", "b", ... on the second and later holders of a key. Stable: the
// same entries in the same order get the same keys.
QStringList BibTeXKeys(const QList<RecordEntry>& entries);

} // namespace peldora
