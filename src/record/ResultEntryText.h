#pragma once
#include "record/ArticleRecord.h"

#include <QString>
#include <QStringList>

namespace peldora {

// Readers for the texts of a result entry's blocks. Each fills what it recognises and leaves
// the rest of the record as it was; text it does not recognise is ignored.

// The authors block's title attribute or visible text: names separated by commas (or "、"),
// with a trailing shortening mark ("...", "…", "et al.") and role marks ("transl.", "訳") left
// out.
QStringList AuthorsFromList(const QString& text);

// The additional-info block's rendered text, lines split at its line breaks: the journal name
// (the block's first line, unless that is a line of another kind), the volume line ("2019 Volume
// 12 Issue 3 Pages 1-10", "1988 Volume 79 Pages Cover1-" or "2019 年 12 巻 3 号 p. 1-10"; issue
// "0" means none) and the "Published:"/"発行日:" line for the date, in either interface's form
// ("September 25, 1988", "1988/09/25"). Release dates and "Article type:" lines are skipped.
void ReadAdditionalInfo(const QString& text, ArticleRecord& record);

// A DOI out of a doi.org address or a DOI block's text ("DOI https://doi.org/10.1/x",
// "10.1/x"); empty when there is none.
QString DoiFromText(const QString& text);

} // namespace peldora
