#pragma once
#include <QByteArray>

namespace peldora {

// A page's character references rewritten, in one pass over its bytes, into the only forms
// libxml2's HTML parser reads without a parse error and without searching its table of names,
// and that it decodes to the same text as it did before:
// - a named reference the parser knows ("&hellip;", "&amp;") becomes its numeric form
//   ("&#8230;", "&#38;"); each distinct name is looked up once per page;
// - a numeric reference without its ";" ("&#233b") gets one, as "&#233;b";
// - a numeric reference to a character XML does not allow (a control character, a surrogate,
//   beyond U+10FFFF) is taken out: the parser would cut an attribute value short there;
// - every other "&" (one before a name the parser does not know, a name without ";", "&#;",
//   "&#x;") is written "&#38;", so it reads as the literal "&" it stands for. "&#;" and "&#x;",
//   which the parser would read as a character 0 that cuts a value short, become text too.
// Only bytes from an "&" up to the end of its reference change; no "<", ">" or quote is added
// or taken away, so the page's markup stays the same.
QByteArray WithPlainReferences(const QByteArray& page);

} // namespace peldora
