/*
 * Places the registry file beside the settings file and fills a registry with what the system
 * provides: the emulation key in both views, then the version description.
 */
#include "system/SystemRegistry.h"
#include "context/SettingsStore.h"
#include "system/BrowserEmulation.h"
#include "system/Registry.h"
#include "system/WindowsDescription.h"

#include <QFileInfo>

namespace peldora {

QString DefaultRegistryPath() {
    return QFileInfo(SettingsStore::DefaultPath()).absolutePath() + QStringLiteral("/registry.json");
}

void PrepareSystemRegistry(Registry& registry, const SystemFacts& facts) {
    registry.ensureKey(kEmulationKey, QStringLiteral("32"));
    registry.ensureKey(kEmulationKey, QStringLiteral("64"));
    PublishSystemVersion(registry, facts);
}

} // namespace peldora
