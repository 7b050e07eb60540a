/*
 * Reads and writes the download window's stored choices through the settings store. The load
 * copies the method, the proxy fields and the maximum file size into the program-wide state. The
 * thread index and the same-name policy are read when asked for, and the close writes the policy
 * caption, the method and the thread index back.
 */
#include "download/schedule/DownloadSettings.h"
#include "context/AppContext.h"
#include "context/SettingsStore.h"

namespace peldora {

void LoadDownloadSettings(AppContext& ctx) {
    const SettingsStore& s = ctx.settings;
    ProgramState& state = ctx.state;
    // Only the stored text "1" selects the single method; the default 2, or any other text, gives
    // parallel.
    state.downloadMethod = s.ReadSetting(keys::kSettings, keys::kDownloadMethod, 2) == "1"
                               ? DownloadMethod::Single
                               : DownloadMethod::Parallel;
    state.proxyAddress = s.ReadSetting(keys::kSettings, keys::kProxyAddress, QString());
    state.proxyPort = s.ReadSetting(keys::kSettings, keys::kProxyPort, QString());
    bool ok = false;
    const int enabled = s.ReadSetting(keys::kSettings, keys::kProxyEnabled, "0").toInt(&ok);
    // A switch value that is not a number turns the proxy off (0) instead of keeping the value the
    // program already had.
    state.proxyEnabled = ok ? enabled : 0;
    // A value that is not a number leaves the size the program already had.
    const double maxSize = s.ReadSetting(keys::kSettings, keys::kMaxFileSize, 10).toDouble(&ok);
    if (ok) state.maxFileSizeMB = maxSize;
}

int ReadThreadIndex(const SettingsStore& store) {
    bool ok = false;
    const int index = store.ReadSetting(keys::kDownload, keys::kThreads, 2).toInt(&ok);
    // Only the six entries 0 to 5 count. A non-number, a negative value or 6 and above all give
    // -1, so "7" gives -1.
    return ok && index >= 0 && index < 6 ? index : -1;
}

SameNamePolicy ReadSameNamePolicy(const SettingsStore& store) {
    return SameNamePolicyFromText(store.ReadSetting(keys::kPatentDownload, keys::kSameNamePolicy,
                                                    SameNamePolicyCaption(SameNamePolicy::Rename)));
}

void SaveDownloadChoices(AppContext& ctx, SameNamePolicy policy) {
    ctx.settings.WriteSetting(keys::kPatentDownload, keys::kSameNamePolicy,
                              SameNamePolicyCaption(policy));
    // The method is written as its enum's integer, and the load reads it back as single only when
    // that integer is 1.
    ctx.settings.WriteSetting(keys::kSettings, keys::kDownloadMethod,
                              QString::number(int(ctx.state.downloadMethod)));
}

void SaveThreadIndex(SettingsStore& store, int index) {
    store.WriteSetting(keys::kDownload, keys::kThreads, QString::number(index));
}

} // namespace peldora
