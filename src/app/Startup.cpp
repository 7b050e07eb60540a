/*
 * Fills the program state at start and writes the emulation level at exit. The bitness is found
 * first, because the registry, the Windows description and the emulation read all use it.
 */
#include "app/Startup.h"
#include "context/AppContext.h"
#include "context/SettingsStore.h"
#include "common/DefaultFolders.h"
#include "system/BrowserEmulation.h"
#include "system/Registry.h"
#include "system/WindowsDescription.h"

namespace peldora {

void LoadStartupState(AppContext& ctx) {
    ProgramState& s = ctx.state;
    s.osBitness = DetermineBitness(ctx.system);
    ctx.registry.setSystemBitness(s.osBitness);
    s.windowsDescription = WindowsDescription(ctx.registry, ctx.system) + u'[' + s.osBitness +
                           QStringLiteral("位]");
    // Only the level is kept from the read result.
    s.browserEmulation =
        BrowserEmulation(ctx.registry, ctx.executableName).read(s.osBitness.toInt()).first;
    bool ok = false;
    const double maxSize =
        ctx.settings.ReadSetting(keys::kSettings, keys::kMaxFileSize, QStringLiteral("10"))
            .toDouble(&ok);
    // A stored text that is not a number falls back to 10 MB.
    s.maxFileSizeMB = ok ? maxSize : 10;
    s.saveFolder = ctx.settings.ReadSetting(keys::kSettings, keys::kSaveFolder,
                                            DefaultSaveFolder());
    // Any nonzero stored value keeps the lists, but only exactly 1 turns on naming by record.
    s.keepLists = ctx.settings.ReadSetting(keys::kSettings, keys::kKeepLists, 1).toInt() != 0;
    s.nameByRecord = ctx.settings.ReadSetting(keys::kSettings, keys::kNameByRecord, 0).toInt() == 1;
}

void WriteDefaultEmulationAtExit(AppContext& ctx) {
    const QString& level = ctx.state.browserEmulation;
    // An empty level, or the default name, is written out as IE11 when the program exits.
    if (level.isEmpty() || level == kDefaultEmulationName)
        BrowserEmulation(ctx.registry, ctx.executableName)
            .write(QStringLiteral("IE11"), 1, ctx.state.osBitness.toInt());
}

} // namespace peldora
