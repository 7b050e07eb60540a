/*
 * Cleans record text in one pass. A first scan finds the earliest character that needs work, and a
 * new string is built only from that point on. Line-breaking characters become a space, control
 * and format characters are dropped, and surrogate pairs are judged as whole code points.
 */
#include "record/RecordValueText.h"

namespace peldora {

namespace {

bool BreaksWords(char32_t c) {
    return c == u'\t' || c == u'\n' || c == 0x0B || c == 0x0C || c == u'\r' || c == 0x85 ||
           c == 0x2028 || c == 0x2029;
}

bool Dropped(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || QChar::category(c) == QChar::Other_Format;
}

} // namespace

QString CleanRecordValue(QStringView text) {
    // Most values hold none of these: they come back as they are.
    qsizetype first = 0;
    for (; first < text.size(); ++first) {
        const QChar c = text[first];
        // A high surrogate also stops the scan, because a format character outside the BMP can
        // only be judged once the pair is combined.
        if (c.isHighSurrogate() || BreaksWords(c.unicode()) || Dropped(c.unicode())) break;
    }
    if (first == text.size()) return text.toString();
    QString out = text.left(first).toString();
    out.reserve(text.size());
    for (qsizetype i = first; i < text.size(); ++i) {
        const QChar c = text[i];
        char32_t code = c.unicode();
        // An unpaired surrogate is judged by its own code unit, which is neither a control nor a
        // Cf character, so it is kept.
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair) code = QChar::surrogateToUcs4(c, text[i + 1]);
        if (BreaksWords(code)) {
            out += u' ';
        } else if (!Dropped(code)) {
            out += c;
            if (pair) out += text[i + 1];
        }
        if (pair) ++i;
    }
    return out;
}

} // namespace peldora
