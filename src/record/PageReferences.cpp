#include "record/PageReferences.h"

#include <QByteArrayView>
#include <QStringView>
#include <algorithm>
#include <cstring>
#include <libxml/HTMLparser.h>

namespace peldora {

namespace {

// The longest name looked up; the parser's names are far shorter.
constexpr qsizetype kMaxNameBytes = 32;

// Numeric references to these characters are dropped: "&#1;" yields nothing, while "&#9;" yields a
// tab.
bool Forbidden(qint64 c) {
    return c < 0x20 ? c != 0x09 && c != 0x0A && c != 0x0D
                    : (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF;
}

bool AsciiLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendUtf8(QByteArray& out, char32_t c) {
    out += QStringView(QChar::fromUcs4(c)).toUtf8();
}

} // namespace

QByteArray WithAmpersandsSetAside(const QByteArray& page) {
    // With no DEL in the page, the output has the same length and maps byte for byte.
    if (!page.contains(kAmpersandStandIn)) {
        QByteArray out(page.size(), Qt::Uninitialized);
        char* to = out.data();
        // One pass the compiler makes wide.
        for (const char c : page) *to++ = c == '&' ? kAmpersandStandIn : c;
        return out;
    }
    // A page holding DEL itself: at most two bytes written for one read.
    QByteArray out(page.size() * 2, Qt::Uninitialized);
    char* to = out.data();
    bool inRun = false;
    for (const char c : page) {
        if (c == kAmpersandStandIn) {
            if (!inRun) to = std::copy(kPageDelStandIn.begin(), kPageDelStandIn.end(), to);
            inRun = true;
            continue;
        }
        inRun = false;
        *to++ = c == '&' ? kAmpersandStandIn : c;
    }
    out.truncate(to - out.data());
    return out;
}

int PageReferences::namedCode(QByteArrayView name) {
    // Copying into a QByteArray gives the name the terminating NUL that htmlEntityLookup needs.
    const QByteArray key = name.toByteArray();
    const auto found = m_codes.constFind(key);
    if (found != m_codes.constEnd()) return *found;
    const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(key.constData()));
    const int code = entity ? int(entity->value) : -1;
    // Misses are cached as -1 too, so an unknown name that repeats costs only one table lookup.
    m_codes.insert(key, code);
    return code;
}

QByteArray PageReferences::decode(QByteArrayView value, qsizetype maxBytes) {
    const char* const end = value.data() + value.size();
    const auto nextReference = [end](const char* from) {
        return static_cast<const char*>(std::memchr(from, kAmpersandStandIn, size_t(end - from)));
    };
    QByteArray out;
    const char* copied = value.data();
    // `copied` marks the first input byte not yet written. The loop stops once the output reaches
    // `maxBytes`.
    for (const char* amp = nextReference(copied); amp && out.size() < maxBytes; amp = nextReference(copied)) {
        out.append(copied, std::min<qsizetype>(amp - copied, maxBytes - out.size()));
        if (out.size() >= maxBytes) return out;
        const char* p = amp + 1;
        copied = p; // a literal "&": what follows it is copied as it is
        if (p < end && *p == '#') {
            const bool hex = p + 1 < end && (p[1] == 'x' || p[1] == 'X');
            const char* const digits = p + (hex ? 2 : 1);
            const char* q = digits;
            // The value as the parser read it: any number of digits, growing no further once
            // out of range.
            qint64 code = 0;
            // Digits keep being consumed after the value passes U+10FFFF, but the value stops
            // growing, so "&#99999999999;" is consumed whole, cannot overflow and is then dropped
            // as forbidden.
            for (int d; q < end && (d = DigitValue(*q, hex)) >= 0; ++q)
                if (code <= 0x10FFFF) code = code * (hex ? 16 : 10) + d;
            // At least one digit is needed. For "&#233b", `q` stops at "b", which is copied next.
            // "&#;" has no digits and so falls through to a literal "&", followed by "#;".
            if (q > digits) {
                copied = q < end && *q == ';' ? q + 1 : q;
                if (!Forbidden(code)) AppendUtf8(out, char32_t(code));
                continue;
            }
        } else {
            const char* q = p;
            while (q < end && q - p <= kMaxNameBytes && AsciiLetterOrDigit(*q)) ++q;
            if (q > p && q - p <= kMaxNameBytes && q < end && *q == ';') {
                const int code = namedCode(QByteArrayView(p, q - p));
                if (code >= 0) {
                    AppendUtf8(out, char32_t(code));
                    copied = q + 1;
                    continue;
                }
            }
        }
        // Output can end a few bytes past `maxBytes`: one UTF-8 character of up to four bytes, or
        // this "&".
        out += '&';
    }
    // Copies the text after the last reference, clipped to the room left.
    if (out.size() < maxBytes) out.append(copied, std::min<qsizetype>(end - copied, maxBytes - out.size()));
    return out;
}

} // namespace peldora
