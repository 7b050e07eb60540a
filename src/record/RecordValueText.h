#pragma once
#include <QString>
#include <QStringView>

namespace peldora {

// What every value that goes into a record passes through, whichever reader found it (a result
// entry, an article page, a kept list): control characters (U+0000-U+001F, U+007F-U+009F) and
// format characters (bidi controls such as U+202E, U+FEFF, zero-width characters and the rest of
// Unicode's Cf) are dropped, so that no value carries a character the kept lists use as a
// separator, reverses the text around it in a window, or hides in an export. Tabs, line breaks,
// U+0085 and the line and paragraph separators U+2028 and U+2029 become a space instead, so the
// words they stood between stay apart. Everything else, spacing included, is kept as it is.
QString CleanRecordValue(QStringView text);

} // namespace peldora
