#include "download/schedule/DownloadScheduler.h"
#include "download/schedule/DownloadTarget.h"
#include "download/schedule/HostShare.h"
#include "download/list/RowKinds.h"
#include "context/AppContext.h"
#include "common/FileHelpers.h"
#include "common/PathSeparator.h"
#include "common/Text.h"
#include "download/list/RowReset.h"
#include "net/DownloadNetwork.h"
#include "net/HostPacer.h"
#include "download/schedule/ServerAnswer.h"
#include "download/schedule/DownloadRunState.h"
#include "download/schedule/SavedFileNaming.h"
#include "download/schedule/TransferMethods.h"
#include "platform/Clock.h"
#include "platform/Sound.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>

namespace peldora {

namespace {

constexpr int kMaxSlots = 6;
constexpr int kCueFinished = 102;

// The thread count as slots: a count that is not a number (0) starts nothing.
int SlotCount(int threadCount) {
    return std::clamp(threadCount, 0, kMaxSlots);
}

// Sets a flag for the length of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

DownloadScheduler::DownloadScheduler(AppContext& ctx, DownloadList& list,
                                     DownloadRunState& state, TransferMethods& transfers,
                                     QObject* parent)
    : QObject(parent), m_ctx(ctx), m_list(list), m_state(state), m_transfers(transfers) {}

DownloadScheduler::~DownloadScheduler() = default;

bool DownloadScheduler::downloading() const {
    return m_state.schedulerTimer()->isActive();
}

void DownloadScheduler::startDownloading() {
    setDownloading(true);
}

void DownloadScheduler::stopDownloading() {
    options.autoStart = false;
    options.autoRedownload = false;
    emit autoOptionsCleared();
    m_transfers.cancelSingle();
    setDownloading(false);
    m_state.downloadBusy = false;
    m_transfers.cancelSingle();
    m_transfers.unloadAll();
    for (int r = 0; r < m_list.count(); ++r)
        if (m_list.status(r) == RowStatus::Downloading) m_list.setStatus(r, RowStatus::Failed);
    m_state.downloadBusy = false;
    reportStatistics();
}

void DownloadScheduler::switchDownloadMethod() {
    const DownloadMethod method = m_ctx.state.downloadMethod == DownloadMethod::Parallel
                                      ? DownloadMethod::Single
                                      : DownloadMethod::Parallel;
    m_state.threadCount = 1;
    emit threadCountReset();
    setDownloadMethod(method);
}

void DownloadScheduler::setDownloadMethod(DownloadMethod method) {
    m_ctx.state.downloadMethod = method;
    emit downloadMethodChanged(int(method));
}

int DownloadScheduler::errorStopCount() const {
    int n = 0;
    for (int r = 0; r < m_list.count(); ++r)
        n += IsHtmType(m_list.type(r)) || m_list.status(r) == RowStatus::Failed;
    return n;
}

void DownloadScheduler::setDownloading(bool on) {
    QTimer* timer = m_state.schedulerTimer();
    if (on && !timer->isActive())
        timer->start();
    else if (!on)
        timer->stop();
    reportDownloading();
}

void DownloadScheduler::reportDownloading() {
    const bool on = downloading();
    if (on == m_reportedDownloading) return;
    m_reportedDownloading = on;
    emit downloadingChanged(on);
}

void DownloadScheduler::reportStatistics() {
    emit statisticsChanged(m_list.StatisticsLine());
}

void DownloadScheduler::playCue(int cue) {
    if (options.soundCues) m_ctx.sound.play(cue);
}

void DownloadScheduler::schedulerTick() {
    if (m_inTick) return;
    if (m_list.count() == 0) {
        setDownloading(false);
        return;
    }
    if (HostPacer* p = pacer()) p->setPauseBetweenRequests(m_state.pauseSeconds);
    // The pause runs on the steady clock: the time of day would end it early at midnight.
    const double elapsed = m_ctx.clock.elapsedSeconds() - m_state.lastFinishTime;
    if (!(elapsed > m_state.pauseSeconds)) return;
    if (m_ctx.state.downloadMethod == DownloadMethod::Single)
        runSingleTick();
    else
        runParallelTick();
}

void DownloadScheduler::runSingleTick() {
    // A method-1 download runs inside the tick that started it and pumps events, so later
    // ticks arrive while it runs; they start nothing.
    if (m_singleCalls > 0 || m_transfers.singleExecuting()) return;
    // The run flag also stays set while parallel downloaders run (after a switch from method
    // 2): those go on to their end, and method 1 takes the next row meanwhile. Any other set
    // flag is a single transfer still winding up.
    const bool flagOfDownloaders = m_transfers.instanceCount() > 0;
    if (m_state.downloadBusy && !flagOfDownloaders) return;
    int row;
    {
        FlagScope walking(m_inTick);
        row = nextRowToDownload(false, nullptr);
    }
    if (row < 0) {
        reportStatistics();
        return;
    }
    const RowId id = m_list.idOfRow(row);
    markStarted(row);
    m_state.slotTable[1] = id;
    reportStatistics();

    QPointer<DownloadScheduler> self(this);
    ++m_singleCalls;
    m_state.downloadBusy = false; // the single transfer refuses to start under a set flag
    m_transfers.Inet下载当前文件(id);
    if (!self) return; // the window went away while the file downloaded
    --m_singleCalls;
    reportStatistics();
}

void DownloadScheduler::runParallelTick() {
    FlagScope walking(m_inTick);
    m_state.takenNames.release(this);
    const int slotCount = SlotCount(m_state.threadCount);
    // With more than one slot, no host takes them all while another's rows wait.
    std::unique_ptr<HostShare> share;
    if (slotCount > 1)
        share = std::make_unique<HostShare>(m_list, pacer(), slotCount, m_ctx.clock.elapsedSeconds(),
                                            [this](int r) { return hostOfRow(r); });
    m_share = share.get();
    for (int slot = 1; slot <= slotCount; ++slot) {
        if (m_transfers.slotBusy(slot)) continue;
        QString target;
        const int row = nextRowToDownload(true, &target);
        if (row < 0) break; // no waiting row is left for the other slots either
        const RowId id = m_list.idOfRow(row);
        if (share) share->took(hostOfRow(row));
        markStarted(row);
        m_state.slotTable[slot] = id;
        // Held by the tick until the downloader holds it itself (or the row failed at once).
        m_state.takenNames.hold(target, this);
        m_transfers.多线程下载(slot, id, 选择url(m_list.key(row)), target);
    }
    m_share = nullptr;
    m_state.takenNames.release(this);
    reportStatistics();
}

int DownloadScheduler::nextRowToDownload(bool parallel, QString* targetPath) {
    for (int r = 0; r < m_list.count() && m_list.counts().waiting > 0; ++r) {
        if (m_list.status(r) != RowStatus::Waiting) continue;
        // A row of a host that waits stays as it is; rows of other hosts go on.
        if (!hostMayStart(r)) continue;
        if (m_share && !m_share->mayTake(hostOfRow(r))) continue;
        if (prepareRow(r, parallel, targetPath) == Prepared::Download) return r;
    }
    return -1;
}

HostPacer* DownloadScheduler::pacer() const {
    return m_ctx.network ? &m_ctx.network->pacer() : nullptr;
}

QString DownloadScheduler::hostOfRow(int row) const {
    const QString address = 选择url(m_list.key(row));
    auto it = m_hostOfAddress.constFind(address);
    if (it != m_hostOfAddress.constEnd()) return *it;
    if (m_hostOfAddress.size() > 100000) m_hostOfAddress.clear();
    return *m_hostOfAddress.insert(address, HostPacer::HostOf(address));
}

bool DownloadScheduler::hostMayStart(int row) const {
    const HostPacer* p = pacer();
    if (!p) return true;
    const double now = m_ctx.clock.elapsedSeconds();
    // Most ticks find no host held and no pause: no address needs reading then.
    if (!p->anyHeldBack(now)) return true;
    return p->mayStart(hostOfRow(row), now);
}

QString DownloadScheduler::RetriesSpentText() {
    return QStringLiteral("已自动重试%1次，不再重试").arg(kMaxAutoRetries);
}

void DownloadScheduler::refreshServerWaits() {
    HostPacer* p = pacer();
    if (!p) return;
    const double now = m_ctx.clock.elapsedSeconds();
    for (int r = 0; r < m_list.count(); ++r) {
        if (!ShowsServerWait(m_list, r)) continue;
        const QString host = hostOfRow(r);
        const double left = p->waitSecondsLeft(host, now);
        // A wait that is over leaves the row plainly waiting.
        m_list.setProgress(r, left > 0 ? RowProgress::HostHold(HostPacer::HoldWord(p->holdReason(host), left))
                                       : m_list.progress(r).withSizeWord(QString()));
    }
    const QString line = HostWaitLine(p->waitingHosts(now), now, m_ctx.clock.secondsSinceMidnight());
    if (line != m_hostWaitLine) {
        m_hostWaitLine = line;
        emit hostWaitChanged(line);
    }
}

int DownloadScheduler::resetForRetry() {
    const bool failedRows = options.redownloadChoice == 0 || options.redownloadChoice == 2;
    const bool pageRows = options.redownloadChoice == 1 || options.redownloadChoice == 2;
    const double now = m_ctx.clock.elapsedSeconds();
    const double first = std::max<double>(m_state.pauseSeconds, kFirstRetrySeconds);
    int reset = 0;
    for (int r = 0; r < m_list.count(); ++r) {
        const RowStatus status = m_list.status(r);
        const bool failed = failedRows && status == RowStatus::Failed;
        const bool page = pageRows && IsFinished(status) && IsWebPageType(m_list.type(r));
        if (!failed && !page) continue;
        Retry& retry = m_retries[m_list.idOfRow(r)];
        if (retry.attempts >= kMaxAutoRetries) {
            if (status == RowStatus::Failed)
                m_list.setProgress(r, m_list.progress(r).withPercentWord(RetriesSpentText()));
            continue;
        }
        if (retry.next < 0) retry.next = now + first * std::pow(2.0, retry.attempts);
        if (now < retry.next) continue;
        ++retry.attempts;
        retry.next = -1;
        // A failed row keeps its type; a web page's type becomes the placeholder.
        重置下载项(m_list, r, !failed);
        ++reset;
    }
    return reset;
}

DownloadScheduler::Prepared DownloadScheduler::prepareRow(int row, bool parallel,
                                                          QString* targetPath) {
    // A folder that cannot be made as asked fails the row. The status word tells the user; a
    // message box here would come back with every retry of the automatic re-download.
    if (!PrepareDownloadTarget(m_list, m_list.idOfRow(row)).usable()) {
        failRow(row, kFolderFailedText);
        return Prepared::Failed;
    }

    if (!确定是需要下载(m_list, row, m_state.sameNamePolicy)) return Prepared::Skipped;

    if (TrimSpaces(选择url(m_list.key(row))).isEmpty()) {
        failRow(row, kNoAddressText);
        return Prepared::Failed;
    }
    if (!parallel) return Prepared::Download;

    QString finalName;
    const QString path =
        freeTargetPath(m_list.folder(row), m_list.name(row), m_list.type(row), &finalName);
    if (path.isEmpty()) {
        failRow(row, kBadTargetText);
        return Prepared::Failed;
    }
    m_list.setName(row, finalName);
    *targetPath = path;
    return Prepared::Download;
}

QString DownloadScheduler::freeTargetPath(const QString& folder, const QString& name,
                                          const QString& type, QString* finalName) const {
    // A transfer of either method holds its name without a file on disk until it is
    // complete, and rows named earlier in this tick hold theirs: both count as taken.
    const SavePath target = 重命名保存路径(
        folder, name, type, m_state.sameNamePolicy,
        [this](const QString& path) {
            return m_state.takenNames.held(path) || m_transfers.isPathReserved(path);
        });
    *finalName = target.name;
    return target.path;
}

void DownloadScheduler::failRow(int row, const QString& word) {
    m_list.setStatus(row, RowStatus::Failed);
    m_list.setProgress(row, RowProgress::Cleared(word));
}

void DownloadScheduler::markStarted(int row) {
    m_list.setStatus(row, RowStatus::Downloading);
    if (m_state.autoLocate) emit locateRow(row);
    m_list.setProgress(row, RowProgress::Cleared());
}

void DownloadScheduler::supervisorTick() {
    // 1. A finished list switches downloading off; the start entry is on while downloading
    //    is off or the list is finished.
    const bool finished = m_list.检测是否下载列表完毕();
    if (finished && downloading()) {
        setDownloading(false);
        playCue(kCueFinished);
    }
    const bool entry = finished || !downloading();
    if (!m_startEntryKnown || entry != m_startEntryEnabled) {
        m_startEntryKnown = true;
        m_startEntryEnabled = entry;
        emit startEntryEnabledChanged(entry);
    }

    // 2. Shape1.
    reportDownloading();

    // 3. The run flag.
    if (m_ctx.state.downloadMethod == DownloadMethod::Single) {
        if (!m_transfers.singleExecuting() && !downloading()) m_state.downloadBusy = false;
    } else {
        const int slotCount = SlotCount(m_state.threadCount);
        for (int slot = 1; slot <= slotCount; ++slot)
            if (m_transfers.slotBusy(slot)) m_state.downloadBusy = true;
        if (!downloading()) m_state.downloadBusy = false;
    }

    // 4. Statistics, and the rows and hosts that wait for a server.
    reportStatistics();
    refreshServerWaits();

    // 5. Auto start.
    if (options.autoStart && m_list.统计未下载项数目() >= 1) setDownloading(true);

    // 6. Auto re-download, in every tick that finds downloading off.
    if (options.autoRedownload && !downloading()) {
        const int reset = resetForRetry();
        // Rows whose next attempt is not due yet leave downloading off: switching it on for
        // nothing would end it again, with the finish cue, at every tick of their wait.
        if (reset > 0 || !m_list.检测是否下载列表完毕()) setDownloading(true);
        if (reset > 0) reportStatistics();
    }

    // 7. Error stop.
    if (options.errorStop && downloading() && errorStopCount() >= 5) {
        setDownloading(false);
        playCue(kCueFinished);
    }
}

} // namespace peldora
