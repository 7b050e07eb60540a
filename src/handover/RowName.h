#pragma once
#include "common/FileHelpers.h"
#include "common/Text.h"

#include <QString>

namespace peldora {

// The name a download row starts with, from the article title or the server's file name: the
// text made safe as a file name; a text with nothing left but spaces (a title of dots, an
// address ending in "...") would save as a hidden ".pdf" or a name of blanks, and is named
// kUnnamedRowName instead.
inline const QString kUnnamedRowName = QStringLiteral("未命名");
inline QString RowNameFrom(const QString& source) {
    const QString name = SanitizeFileName(source);
    return TrimSpaces(name).isEmpty() ? kUnnamedRowName : name;
}

} // namespace peldora
