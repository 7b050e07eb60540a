/*
 * Thin helpers that hand an address to the shell and pass selected sound cues to the player.
 */
#include "platform/ShellHelpers.h"
#include "platform/Shell.h"
#include "platform/Sound.h"

namespace peldora {

void OpenInSystemBrowser(Shell& shell, const QString& address, bool useBrowserWindow) {
    Q_UNUSED(useBrowserWindow);
    shell.openAddress(address);
}

void PlaySoundCue(SoundPlayer& sound, int cue) {
    // Only cues 101 through 103 reach the player; any other number is ignored.
    if (cue >= 101 && cue <= 103) sound.play(cue);
}

} // namespace peldora
