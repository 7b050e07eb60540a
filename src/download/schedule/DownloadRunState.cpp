/*
 * Holds the three download timers and answers the window's guard questions from them, the run flag
 * and the transfers object given by setTransfers. The timers are made stopped, with only their
 * names and intervals set; others start them. Each Refused method shows its message and returns
 * true only when its guard holds.
 */
#include "download/schedule/DownloadRunState.h"
#include "download/list/DownloadList.h"
#include "download/schedule/TransferMethods.h"
#include "platform/Dialogs.h"

#include <QTimer>

namespace peldora {

namespace {
QTimer* MakeTimer(QObject* parent, const char* name, int intervalMs) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(intervalMs);
    return timer;
}
} // namespace

DownloadRunState::DownloadRunState(QObject* parent)
    : QObject(parent), m_timerDown(MakeTimer(this, "Timer_Down", 1000)),
      m_timer1(MakeTimer(this, "Timer1", 1000)), m_timer2(MakeTimer(this, "Timer2", 60000)) {
}

bool DownloadRunState::schedulerRunning() const {
    // Downloading counts as switched on exactly while Timer_Down runs.
    return m_timerDown->isActive();
}

bool DownloadRunState::singleTransferRunning() const {
    // Before setTransfers, or with it given null, this answers false and parallelInstances answers
    // 0.
    return m_transfers && m_transfers->singleExecuting();
}

int DownloadRunState::parallelInstances() const {
    return m_transfers ? m_transfers->instanceCount() : 0;
}

bool DownloadRunState::BusyGuardHolds() const {
    return schedulerRunning() || singleTransferRunning() || parallelInstances() > 0;
}

bool DownloadRunState::RefusedByBusyGuard(Dialogs& dialogs) const {
    if (!BusyGuardHolds()) return false;
    dialogs.messageBox(kBusyGuardMessage, MessageIcon::Information);
    return true;
}

bool DownloadRunState::RefusedByRunFlagGuard(Dialogs& dialogs) const {
    if (!RunFlagGuardHolds()) return false;
    dialogs.messageBox(kRunFlagGuardMessage, MessageIcon::Critical);
    return true;
}

bool DownloadRunState::RefusedSort(Dialogs& dialogs) const {
    // Unlike the busy guard, the run flag alone also refuses sorting.
    if (!schedulerRunning() && !downloadBusy) return false;
    dialogs.messageBox(kSortRefusedMessage, MessageIcon::Information);
    return true;
}

bool DownloadRunState::DownloadCountsAsRunning(const DownloadList& list) const {
    // An unfinished list counts as running even when nothing transfers, for example rows still
    // waiting while downloading is off.
    return parallelInstances() > 0 || !list.检测是否下载列表完毕() || singleTransferRunning() ||
           schedulerRunning();
}

} // namespace peldora
