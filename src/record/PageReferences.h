#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

namespace peldora {

// Character references are decoded by us, not by libxml2's HTML parser: it builds a parse error
// for every malformed one and reads each numeric one slowly, which on a page of millions of them
// is most of the time spent. Before the parser reads a page, every "&" is set aside as a stand-in
// byte the parser treats as any other character; the values read back are then decoded, each only
// as far as a record keeps it.
//
// The stand-in is DEL (0x7F): a character the parser takes as text like any other in names,
// values and text, and a control character no record keeps. A run of DEL the page holds itself
// becomes one U+0080, the next such character (the parser takes it the same way; a control
// character would not do, the parser skips those), so every DEL the parser hands back was an
// "&". One for a run, so that a page of DEL costs the parser no more than a page of letters; a
// record keeps neither character.
inline constexpr char kAmpersandStandIn = '\x7f';
inline constexpr QByteArrayView kPageDelStandIn = "\xC2\x80";

// The page with its "&" set aside. Only "&" and DEL change; no "<", ">" or quote is added or
// taken away, so the page's markup reads the same.
QByteArray WithAmpersandsSetAside(const QByteArray& page);

// Decodes the references of values read from a page set aside as above, as libxml2's HTML
// parser decodes them in attribute values, less its faults:
// - a named reference the parser's table knows, closed by ";" ("&hellip;", "&Eacute;"), is its
//   character; each distinct name is looked up once;
// - a numeric reference is its character, with or without its ";" ("&#233b" reads "éb");
// - a numeric reference to a character XML does not allow (a control character, a surrogate,
//   beyond U+10FFFF) is dropped;
// - every other "&" (before a name the table does not know, a name without ";", "&#;", "&#x;")
//   is the literal "&" it stands for. The parser read "&#;" and "&#x;" as a character 0 that cut
//   the value short.
class PageReferences {
public:
    // `value` decoded into UTF-8, stopping once at least `maxBytes` bytes are written (the rest
    // of a value no record keeps is never decoded).
    QByteArray decode(QByteArrayView value, qsizetype maxBytes);

private:
    int namedCode(QByteArrayView name);

    // Each name looked up, with the character it stands for (-1: a name the table lacks).
    QHash<QByteArray, int> m_codes;
};

} // namespace peldora
