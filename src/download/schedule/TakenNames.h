#pragma once
#include <QHash>
#include <QString>

namespace peldora {

// The one answer to "is this name taken?" for every name the download window gives a file: a
// name is taken when anything is on disk under it (a link too, even a dangling one), or when a
// running transfer of either method holds it (transfers write aside and leave nothing under
// the name until they are complete), or when the scheduler gave it to a row earlier in the
// same tick. The scheduler's naming, the single-connection transfer's naming and the type
// check's renaming all ask here, so no two rows are ever given one name.
class TakenNames {
public:
    // Whether the path is taken on disk or held.
    bool taken(const QString& path) const;
    // Whether a transfer or the running tick holds the path (disk not asked).
    bool held(const QString& path) const;
    // The holder (a transfer, a tick) holds the path until it releases it. Holding a path
    // another holder has passes it on (the tick hands its names to the downloaders it starts).
    void hold(const QString& path, const void* holder);
    // Releases every path of the holder.
    void release(const void* holder);

private:
    QHash<QString, const void*> m_held;
};

} // namespace peldora
