/*
 * Runs up to six parallel transfers, one `ParallelTransfer` per slot, each tied to the row id it
 * was started for. `多线程下载` first checks the address, the target path and the host's pause. It then
 * creates or reuses the slot's instance, reserves the target name in the run state's taken names,
 * and starts the read. Each outcome handler first resolves the slot's row, then unloads the
 * instance. It then updates the row, records the finish time and emits `fileEnded`. Unloading
 * releases the name, cuts the signals and defers the deletion, so a handler may unload the
 * instance whose signal is calling it.
 */
#include "download/transfer/ParallelDownloads.h"
#include "download/list/RowKinds.h"
#include "context/AppContext.h"
#include "common/FileHelpers.h"
#include "common/Text.h"
#include "net/DownloadNetwork.h"
#include "download/schedule/DownloadRunState.h"
#include "download/transfer/DecodedBodyCheck.h"
#include "download/transfer/ParallelTransfer.h"
#include "net/ResponseChecks.h"
#include "download/transfer/FileTypeCheck.h"
#include "download/list/OwnFiles.h"
#include "download/schedule/ServerAnswer.h"
#include "platform/Clock.h"
#include "platform/Sound.h"

#include <QDir>
#include <QFileInfo>

namespace peldora {

ParallelDownloads::ParallelDownloads(AppContext& ctx, DownloadList& list,
                                     DownloadRunState& state, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_list(list), m_state(state), m_network(ctx.network) {
    // Without a shared network from the context, an own `DownloadNetwork` is made and owned as a
    // child of this object.
    if (!m_network) m_network = new DownloadNetwork(this);
}

ParallelDownloads::~ParallelDownloads() {
    // Cancels every running transfer, so no uncommitted file or reserved name outlives this
    // object.
    unloadAll();
}

ParallelTransfer* ParallelDownloads::instance(int slot) const {
    // Index 0 of both arrays is unused, and slots outside 1 to 6 give null.
    return slot >= 1 && slot <= kSlots ? m_instances[slot].data() : nullptr;
}

bool ParallelDownloads::slotBusy(int slot) const {
    return instance(slot) != nullptr;
}

int ParallelDownloads::instanceCount() const {
    int n = 0;
    for (int s = 1; s <= kSlots; ++s)
        if (m_instances[s]) ++n;
    return n;
}

bool ParallelDownloads::isPathReserved(const QString& path) const {
    // A blank path is never reported as reserved.
    if (TrimSpaces(path).isEmpty()) return false;
    return m_state.takenNames.held(path);
}

void ParallelDownloads::unload(int slot) {
    ParallelTransfer* d = instance(slot);
    if (!d) return;
    // The slot and its row are cleared first, so any later lookup of this slot finds nothing.
    m_instances[slot] = nullptr;
    m_rows[slot] = 0;
    m_state.takenNames.release(d);
    // Disconnecting before the cancel guarantees that no signal of this instance reaches a handler
    // here again.
    d->disconnect(this);
    d->CancelAsyncRead();
    // Deletion is deferred because unload is called from handlers that run inside this instance's
    // own signal.
    d->deleteLater();
}

void ParallelDownloads::unloadAll() {
    for (int s = 1; s <= kSlots; ++s) unload(s);
}

int ParallelDownloads::rowOfSlot(int slot) const {
    // The row the downloader itself was started for: the window's slot table may name another
    // row by now (a single-connection transfer after a method switch also counts as slot 1).
    if (slot < 1 || slot > kSlots) return -1;
    const RowId id = m_rows[slot];
    // A zero id means the slot has no row, and a row removed from the list also gives -1.
    return id ? m_list.rowOfId(id) : -1;
}

void ParallelDownloads::多线程下载(int slot, RowId id, const QString& address, const QString& path) {
    if (slot < 1 || slot > kSlots) return;
    const int r = m_list.rowOfId(id);
    if (r < 0) return;
    // The slot table, busy flag, status and cleared progress are set before the checks, so a
    // refused row shows only its refusal word.
    m_state.slotTable[slot] = id;
    m_state.downloadBusy = true;
    m_list.setStatus(r, RowStatus::Downloading);
    m_list.setProgress(r, RowProgress::Cleared());

    // Nothing is started that would read from nowhere or write outside a folder of its own.
    QString refusal;
    const QString target = LocalFilePath(path);
    const QFileInfo info(target);
    if (TrimSpaces(address).isEmpty())
        refusal = kNoAddressText;
    else if (target.isEmpty() || !info.isAbsolute() || !NamesFileInFolder(info.fileName()) ||
             info.absoluteDir().isRoot())
        refusal = kBadTargetText;
    else if (!FolderExists(info.absolutePath()))
        refusal = kFolderFailedText;
    if (!refusal.isEmpty()) {
        // Any instance left on the slot from an earlier row is unloaded, so the slot is free for
        // the next one.
        unload(slot);
        m_list.setProgress(r, m_list.progress(r).withPercentWord(refusal));
        m_list.setStatus(r, RowStatus::Failed);
        fileEndedOn(id);
        return;
    }

    // A host that is waiting gets no request from any path.
    const ServerAnswer held = HostHold(m_network->pacer(), HostPacer::HostOf(TrimSpaces(address)),
                                       m_ctx.clock.elapsedSeconds());
    // A host still in its pause gets no request. The row is held with the pacer's answer and
    // counts as ended.
    if (held.asksToWait()) {
        unload(slot);
        HoldRowForServer(m_list, r, held);
        fileEndedOn(id);
        return;
    }

    ParallelTransfer* d = instance(slot);
    if (!d) {
        // A new instance gets its connections once. Each lambda captures the slot, so a reused
        // instance keeps reporting to the same slot.
        d = new ParallelTransfer(*m_network, m_ctx.clock, this);
        d->setObjectName(QStringLiteral("Downloader1"));
        m_instances[slot] = d;
        connect(d, &ParallelTransfer::DownloadProgress, this,
                [this, slot](qint64 received, qint64 total, const QString&) {
                    onProgress(slot, received, total);
                });
        connect(d, &ParallelTransfer::DownloadComplete, this,
                [this, slot](qint64 received, qint64 total, const QString&) {
                    onComplete(slot, received, total);
                });
        connect(d, &ParallelTransfer::DownloadTooLarge, this,
                [this, slot](const QString&) { skipTooLarge(slot); });
        connect(d, &ParallelTransfer::DownloadError, this,
                [this, slot](const QString& message, const QString&) { onError(slot, message); });
        connect(d, &ParallelTransfer::ServerAskedToWait, this,
                [this, slot](bool giveUp, double seconds, const QString&) {
                    onServerWait(slot, giveUp, seconds);
                });
    }
    m_rows[slot] = id;
    // The instance's earlier reservation is released before the new target is held, so a reused
    // instance reserves only one name.
    m_state.takenNames.release(d);
    m_state.takenNames.hold(target, d);
    d->setReplaceExisting(m_state.sameNamePolicy == SameNamePolicy::Overwrite);
    d->setWatchdogIntervalMs(m_watchdogMs);
    // The limit in megabytes becomes bytes, e.g. 2.5 MB gives 2621440.
    d->setMaxBytes(qint64(m_ctx.state.maxFileSizeMB * 1024.0 * 1024.0));
    d->BeginDownload(address, target, m_list.tag(r));
}

void ParallelDownloads::onProgress(int slot, qint64 received, qint64 total) {
    const int r = rowOfSlot(slot);
    if (r < 0) return;
    const double max = m_ctx.state.maxFileSizeMB;
    // Progress is recorded only when a length was announced and has not been passed.
    if (total > 0 && total >= received) m_list.setProgress(r, RowProgress::Received(received, total));
    // Too large by what was announced, or by what has arrived when nothing was announced:
    // the transfer is abandoned and nothing of it is kept.
    if (double(std::max(total, received)) / 1024.0 / 1024.0 > max) skipTooLarge(slot);
}

void ParallelDownloads::skipTooLarge(int slot) {
    // The row is read before unload, because unload clears the slot's row id.
    const int r = rowOfSlot(slot);
    unload(slot);
    m_state.lastFinishTime = m_ctx.clock.elapsedSeconds();
    if (r < 0) return;
    m_list.setStatus(r, RowStatus::Completed);
    m_list.setProgress(r, m_list.progress(r).withPercentWord(kLargeFileSkippedText));
    // A skipped file counts as Completed, with the skipped word in place of a percentage.
    emit fileEnded(m_list.idOfRow(r));
}

void ParallelDownloads::onComplete(int slot, qint64 received, qint64 total) {
    int r = rowOfSlot(slot);
    if (r < 0) {
        unload(slot);
        return;
    }
    const RowId id = m_list.idOfRow(r);
    if (total > 0 && total >= received) m_list.setProgress(r, RowProgress::Received(received, total));
    // Complete when every announced byte arrived, as the last progress said.
    m_list.setStatus(r, m_list.progress(r).percent == 100 ? RowStatus::Completed
                                                          : RowStatus::Failed);
    // The decoded flag and the save path are taken before unload, while the slot still points at
    // the instance.
    const bool decoded = instance(slot) && instance(slot)->decoded();
    if (ParallelTransfer* d = instance(slot)) RecordWrittenFile(m_list, r, d->savePath());
    unload(slot);
    // CorrectRowType runs after unload, so this transfer's own reservation no longer counts as a
    // taken name.
    CorrectRowType(m_list, r, &m_state.takenNames);
    if (decoded) RefuseDecodedNonPdf(m_list, r);
    emit downloadFinished(kFinishedPrefix + m_list.name(r));
    const QString type = m_list.type(r);
    if (m_options.soundCues) {
        if (IsHtmType(type)) m_ctx.sound.play(kCueWebPage);
        if (m_list.status(r) == RowStatus::Failed) m_ctx.sound.play(kCueFailed);
    }
    if (m_options.autoLogin && IsHtmType(type)) emit webPageReceived(id);
    m_state.lastFinishTime = m_ctx.clock.elapsedSeconds();
    emit fileEnded(id);
}

void ParallelDownloads::onError(int slot, const QString& message) {
    const int r = rowOfSlot(slot);
    unload(slot);
    m_state.lastFinishTime = m_ctx.clock.elapsedSeconds();
    if (r < 0) return;
    // An answer refused for what it is says so in the row; other failures leave the progress as it was.
    if (message == kBadResponseText || message == kRefusedRedirectText || message == kTooSlowText)
        m_list.setProgress(r, m_list.progress(r).withPercentWord(message));
    m_list.setStatus(r, RowStatus::Failed);
    emit fileEnded(m_list.idOfRow(r));
}

void ParallelDownloads::onServerWait(int slot, bool giveUp, double seconds) {
    const int r = rowOfSlot(slot);
    unload(slot);
    m_state.lastFinishTime = m_ctx.clock.elapsedSeconds();
    if (r < 0) return;
    ServerAnswer answer;
    // A give-up becomes TooLong and anything else becomes Wait, each with the pacer's seconds.
    answer.answer = giveUp ? HostPacer::Answer::TooLong : HostPacer::Answer::Wait;
    answer.seconds = seconds;
    HoldRowForServer(m_list, r, answer);
    if (giveUp && m_options.soundCues) m_ctx.sound.play(kCueFailed);
    emit fileEnded(m_list.idOfRow(r));
}

void ParallelDownloads::fileEndedOn(RowId id) {
    m_state.lastFinishTime = m_ctx.clock.elapsedSeconds();
    emit fileEnded(id);
}

} // namespace peldora
