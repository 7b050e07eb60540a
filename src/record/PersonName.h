#pragma once
#include <QString>

namespace peldora {

// A name split into family and given names, or kept whole as a literal.
struct PersonName {
    QString family;
    QString given;
    QString literal; // set when the name could not be split; family and given are then empty
    bool isSplit() const { return literal.isEmpty(); }
    bool operator==(const PersonName&) const = default;
};

// Splits an author's name as a citation needs it.
//  - Japanese "姓 名" (two parts of Han or kana, one space, half or full width): as written.
//  - Romanised names, whatever their case: a run of words in capitals is the family name
//    ("Taikan OKI", "OKI Taikan"); failing that, "Family, Given" gives it before the comma;
//    failing that, the last word is the family name ("K. Kimura", "Satoshi Kato"). Particles
//    in small letters just before it go with it ("Vincent van Gogh").
//  - A family name written in capitals comes out in title case ("Oki", "De La Fontaine",
//    "O'Neil"), as reference managers print it; everything else keeps its spelling.
//  - A role mark after the name ("transl.", "訳") is not part of it.
// Anything else (one word, digits, signs, small-letter words that are not particles, mixed
// scripts, names of bodies such as "Study Group") is kept whole.
PersonName SplitPersonName(const QString& name);

// The name without a role mark written after it ("K. Kimura transl.", "山田 太郎（訳）"); the
// empty text when the text is only a mark. Spaces at the ends are trimmed.
QString WithoutRoleMark(const QString& name);

} // namespace peldora
