/*
 * Builds one window's download parts in member order (list, run state, transfers, scheduler), so
 * each gets references to the parts before it. It then links the state to the transfers and
 * forwards the transfers' signals as the session's own. Destruction undoes these links before the
 * members go: the kept list is dropped and the state's transfers pointer cleared. stopForClose
 * stops the state's three timers, then the scheduler, then the single transfer.
 */
#include "download/DownloadSession.h"
#include "common/KeptListStore.h"
#include "download/list/DownloadListFile.h"

#include <QTimer>

namespace peldora {

DownloadSession::DownloadSession(AppContext& ctx, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_list(this), m_state(this), m_transfers(ctx, m_list, m_state, this),
      m_scheduler(ctx, m_list, m_state, m_transfers, this) {
    m_state.setTransfers(&m_transfers);
    // Both transfer methods report finished files through one downloadFinished. Only the single
    // transfer reports starts and connection states.
    connect(&m_transfers.single(), &SingleTransfer::downloadStarted, this,
            &DownloadSession::downloadStarted);
    connect(&m_transfers.single(), &SingleTransfer::downloadFinished, this,
            &DownloadSession::downloadFinished);
    connect(&m_transfers.single(), &SingleTransfer::connectionStateChanged, this,
            &DownloadSession::connectionStateChanged);
    connect(&m_transfers.parallel(), &ParallelDownloads::downloadFinished, this,
            &DownloadSession::downloadFinished);
}

DownloadSession::~DownloadSession() {
    // The kept list listens to the list: it goes first.
    m_keptList.reset();
    m_state.setTransfers(nullptr);
}

bool DownloadSession::addRow(const NewDownloadRow& row) {
    return m_list.AddRow(row);
}

void DownloadSession::keepList() {
    // Assigning the unique_ptr destroys any kept list from an earlier call first.
    m_keptList = KeepDownloadList(m_ctx, m_list);
}

void DownloadSession::closeKeptList() {
    if (m_keptList) m_keptList->close();
}

bool DownloadSession::downloadCountsAsRunning() const {
    return m_state.DownloadCountsAsRunning(m_list);
}

void DownloadSession::stopForClose() {
    m_state.supervisorTimer()->stop();
    m_state.schedulerTimer()->stop();
    m_state.loginRefreshTimer()->stop();
    m_scheduler.stopDownloading();
    m_transfers.cancelSingle();
}

} // namespace peldora
