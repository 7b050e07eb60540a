/*
 * Converts between the program state and the options dialog's values, checks what was typed, and
 * on OK writes each choice to the state, the settings store and the browser emulation setting.
 */
#include "app/Options.h"
#include "context/AppContext.h"
#include "context/SettingsStore.h"
#include "common/Text.h"
#include "download/schedule/DownloadRunState.h"
#include "platform/Dialogs.h"
#include "system/BrowserEmulation.h"

#include <cmath>

namespace peldora {

QString EmulationLabel(int index) {
    static const QString labels[5] = {QStringLiteral("IE7"), QStringLiteral("IE8"),
                                      QStringLiteral("IE9"), QStringLiteral("IE10"),
                                      QStringLiteral("IE11")};
    // Any index outside 0–4, including kDefaultEmulationIndex (10), gives an empty label.
    return index >= 0 && index < 5 ? labels[index] : QString();
}

OptionValues LoadOptions(const ProgramState& state) {
    OptionValues v;
    // Only exactly 1 counts as enabled; the method shows as 2 only for Parallel, otherwise it
    // keeps the default 1.
    v.proxyEnabled = state.proxyEnabled == 1;
    v.proxyAddress = state.proxyAddress;
    v.proxyPort = state.proxyPort;
    if (state.downloadMethod == DownloadMethod::Parallel) v.method = 2;
    v.promptSaveFolder = state.promptSaveFolder == 1;
    v.keepLists = state.keepLists;
    v.nameByRecord = state.nameByRecord;
    v.maxFileSize = NumberText(state.maxFileSizeMB);
    // The labels differ from each other, so at most one matches. A level that matches none (empty,
    // or the default name) leaves kDefaultEmulationIndex.
    for (int i = 0; i < 5; ++i)
        if (state.browserEmulation == EmulationLabel(i)) v.emulationIndex = i;
    return v;
}

bool ProxyLooksValid(const QString& address, const QString& port) {
    bool ok = false;
    const uint number = TrimSpaces(port).toUInt(&ok);
    // " 8080 " passes; "0", "65536", a non-number or a blank address fail.
    return !TrimSpaces(address).isEmpty() && ok && number >= 1 && number <= 65535;
}

std::optional<double> MaxFileSizeNumber(const QString& text) {
    bool ok = false;
    const double value = TrimSpaces(text).toDouble(&ok);
    // "2.5" gives 2.5; "0", "-3", "abc" and infinite values give nullopt.
    if (!ok || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

bool ApplyOptions(AppContext& ctx, const OptionValues& values, const LoadedDownloadWindow& window) {
    ProgramState& state = ctx.state;
    SettingsStore& store = ctx.settings;
    const std::optional<double> maxSize = MaxFileSizeNumber(values.maxFileSize);
    if (!maxSize) {
        ctx.dialogs.messageBox(kMaxFileSizeRefused, MessageIcon::Critical);
        return false;
    }
    const DownloadMethod method = values.method == 2 ? DownloadMethod::Parallel : DownloadMethod::Single;
    // Blocked only when the method would change; choosing the same method while busy passes. Both
    // refusals come before any write, so nothing is stored partly.
    if (window.loaded && window.busy && method != state.downloadMethod) {
        ctx.dialogs.messageBox(kRunFlagGuardMessage, MessageIcon::Critical);
        return false;
    }

    state.downloadMethod = method;
    // The loaded download window is told before the method is written to the settings.
    if (window.loaded && window.methodChosen) window.methodChosen(method);
    store.WriteSetting(keys::kSettings, keys::kDownloadMethod, int(method));

    state.proxyEnabled = values.proxyEnabled ? 1 : 0;
    store.WriteSetting(keys::kSettings, keys::kProxyEnabled, state.proxyEnabled);
    state.proxyAddress = TrimSpaces(values.proxyAddress);
    store.WriteSetting(keys::kSettings, keys::kProxyAddress, state.proxyAddress);
    state.proxyPort = TrimSpaces(values.proxyPort);
    store.WriteSetting(keys::kSettings, keys::kProxyPort, state.proxyPort);
    // A bad proxy is warned about after it is stored and does not refuse the dialog.
    if (state.proxyEnabled == 1 && !ProxyLooksValid(state.proxyAddress, state.proxyPort))
        ctx.dialogs.messageBox(kProxyFormatWarning, MessageIcon::Critical);

    state.promptSaveFolder = values.promptSaveFolder ? 1 : 0;
    store.WriteSetting(keys::kSettings, keys::kPromptFolder, state.promptSaveFolder);
    state.nameByRecord = values.nameByRecord;
    store.WriteSetting(keys::kSettings, keys::kNameByRecord, state.nameByRecord ? 1 : 0);

    state.keepLists = values.keepLists;
    store.WriteSetting(keys::kSettings, keys::kKeepLists, state.keepLists ? 1 : 0);

    state.maxFileSizeMB = *maxSize;
    store.WriteSetting(keys::kSettings, keys::kMaxFileSize, NumberText(*maxSize));

    // The default index gives an empty level; WriteDefaultEmulationAtExit later writes IE11 for
    // it.
    state.browserEmulation = EmulationLabel(values.emulationIndex);
    BrowserEmulation(ctx.registry, ctx.executableName)
        .write(state.browserEmulation, 1, state.osBitness.toInt());
    return true;
}

} // namespace peldora
