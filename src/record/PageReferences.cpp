#include "record/PageReferences.h"

#include <QByteArrayView>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <libxml/HTMLparser.h>

namespace peldora {

namespace {

// The longest name looked up; the parser's names are far shorter.
constexpr qsizetype kMaxNameBytes = 32;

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

// The rewritten page, written straight into its bytes: appending to a QByteArray piece by piece
// costs more than the rest of the pass on a page of millions of references.
class Output {
public:
    explicit Output(qsizetype expected) : m_bytes(expected, Qt::Uninitialized) {}

    void append(const char* from, qsizetype n) {
        std::memcpy(room(n), from, size_t(n));
        m_used += n;
    }
    void appendNumeric(qint64 code) {
        char* const start = room(16);
        char digits[12];
        int count = 0;
        do digits[count++] = char('0' + code % 10);
        while ((code /= 10) > 0);
        char* p = start;
        *p++ = '&';
        *p++ = '#';
        while (count > 0) *p++ = digits[--count];
        *p++ = ';';
        m_used += p - start;
    }
    QByteArray take() {
        m_bytes.truncate(m_used);
        return std::move(m_bytes);
    }

private:
    char* room(qsizetype n) {
        if (m_used + n > m_bytes.size()) m_bytes.resize(std::max(m_bytes.size() * 2, m_used + n));
        return m_bytes.data() + m_used;
    }

    QByteArray m_bytes;
    qsizetype m_used = 0;
};

// The parser's own table, asked once per distinct name: it searches the table from the start
// for every name, which on a page of a million references is most of the time spent.
class NameCache {
public:
    // The character a name stands for, or -1 when the parser does not know it.
    int code(QByteArrayView name) {
        const auto found = m_codes.constFind(name);
        if (found != m_codes.constEnd()) return *found;
        char terminated[kMaxNameBytes + 1];
        std::memcpy(terminated, name.data(), size_t(name.size()));
        terminated[name.size()] = '\0';
        const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(terminated));
        const int code = entity ? int(entity->value) : -1;
        m_codes.insert(name, code);
        return code;
    }

private:
    // Keys view the page's bytes, which outlive the pass.
    QHash<QByteArrayView, int> m_codes;
};

} // namespace

QByteArray WithPlainReferences(const QByteArray& page) {
    const char* const begin = page.constData();
    const char* const end = begin + page.size();
    const auto nextAmpersand = [end](const char* from) {
        return static_cast<const char*>(std::memchr(from, '&', size_t(end - from)));
    };
    const char* amp = nextAmpersand(begin);
    if (!amp) return page;

    // At most five bytes are written for one read (a bare "&" becomes "&#38;"), so the room is
    // taken once; what is never written is never touched.
    Output out(page.size() * 5 + 16);
    NameCache names;
    const char* copied = begin;
    for (; amp; amp = nextAmpersand(copied)) {
        out.append(copied, amp - copied);
        const char* p = amp + 1;
        copied = p; // a bare "&": what follows it is copied as it is
        if (p < end && *p == '#') {
            const bool hex = p + 1 < end && (p[1] == 'x' || p[1] == 'X');
            const char* const digits = p + (hex ? 2 : 1);
            const char* q = digits;
            // The value as the parser reads it: any number of digits, growing no further once
            // out of range.
            qint64 value = 0;
            for (int d; q < end && (d = DigitValue(*q, hex)) >= 0; ++q)
                if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + d;
            if (q > digits) {
                const bool closed = q < end && *q == ';';
                copied = closed ? q + 1 : q;
                if (Forbidden(value)) continue;
                if (closed) out.append(amp, copied - amp);
                else out.appendNumeric(value);
                continue;
            }
        } else {
            const char* q = p;
            while (q < end && q - p <= kMaxNameBytes && AsciiLetterOrDigit(*q)) ++q;
            if (q > p && q - p <= kMaxNameBytes && q < end && *q == ';') {
                const int code = names.code(QByteArrayView(p, q - p));
                if (code >= 0) {
                    out.appendNumeric(code);
                    copied = q + 1;
                    continue;
                }
            }
        }
        out.append("&#38;", 5);
    }
    out.append(copied, end - copied);
    return out.take();
}

} // namespace peldora
