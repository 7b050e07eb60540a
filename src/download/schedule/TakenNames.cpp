/*
 * Answers from the disk first, then from one map of recorded path to holder. Both hold and held
 * key the map by RecordedPath.
 */
#include "download/schedule/TakenNames.h"
#include "common/FileHelpers.h"
#include "common/FolderFile.h"
#include "download/list/OwnFiles.h"

#include <iterator>

namespace peldora {

bool TakenNames::taken(const QString& path) const {
    return NameTaken(LocalFilePath(path)) || held(path);
}

bool TakenNames::held(const QString& path) const {
    return !m_held.isEmpty() && m_held.contains(RecordedPath(path));
}

void TakenNames::hold(const QString& path, const void* holder) {
    const QString key = RecordedPath(path);
    // A path whose recorded form is empty is never held.
    if (!key.isEmpty()) m_held.insert(key, holder);
}

void TakenNames::release(const void* holder) {
    // erase returns the next entry, so the loop steps on by itself only past entries it keeps.
    for (auto it = m_held.begin(); it != m_held.end();)
        it = it.value() == holder ? m_held.erase(it) : std::next(it);
}

} // namespace peldora
