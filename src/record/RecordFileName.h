#pragma once
#include "record/ArticleRecord.h"

#include <QString>

namespace peldora {

// "第一作者_年份_标题": the first author's family name (the whole name when it cannot be split),
// the year and the title joined by "_". The title alone when the record lacks an author or a
// year. The caller cleans the result like any file name.
QString RecordBasedName(const ArticleRecord& record, const QString& title);

} // namespace peldora
