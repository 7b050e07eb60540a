#pragma once
#include "download/list/DownloadList.h"
#include "download/schedule/DownloadRunState.h"
#include "download/schedule/DownloadScheduler.h"
#include "download/transfer/DownloadTransfers.h"

#include <QObject>
#include <memory>

namespace peldora {

struct AppContext;
class KeptListStore;

// One download window's downloads: the list, the run state, the two transfer methods, the
// scheduler over them and the kept list, owned together and wired to each other here. A view
// asks the session and listens to it; it never starts a transfer itself (a start is a request
// to the scheduler).
class DownloadSession : public QObject {
    Q_OBJECT
public:
    explicit DownloadSession(AppContext& ctx, QObject* parent = nullptr);
    ~DownloadSession() override;

    DownloadList& list() { return m_list; }
    const DownloadList& list() const { return m_list; }
    DownloadRunState& state() { return m_state; }
    const DownloadRunState& state() const { return m_state; }
    DownloadTransfers& transfers() { return m_transfers; }
    DownloadScheduler& scheduler() { return m_scheduler; }

    // A row from the hand-over; false when its key is empty or already in the list.
    bool addRow(const NewDownloadRow& row);

    // Opens the kept list of the data folder into the list and keeps the list there from now on.
    void keepList();
    // Writes the kept list as it is now (when keeping is on) and stops keeping it.
    void closeKeptList();

    // Whether closing would cut a download short: a transfer running, rows left to download, or
    // downloading switched on.
    bool downloadCountsAsRunning() const;
    // The close's end of the downloads: the timers stop, the stop command runs and the single
    // transfer is cancelled.
    void stopForClose();

signals:
    // A file's download began or ended, with the message that says so ("正在下载:name",
    // "完成下载:name"); the connection of the single transfer went through a state.
    void downloadStarted(const QString& message);
    void downloadFinished(const QString& message);
    void connectionStateChanged(const QString& text);

private:
    AppContext& m_ctx;
    DownloadList m_list;
    DownloadRunState m_state;
    // After the list and the state, which they work on; destroyed before them.
    DownloadTransfers m_transfers;
    DownloadScheduler m_scheduler;
    // Keeps the list in the data folder; goes before the list.
    std::unique_ptr<KeptListStore> m_keptList;
};

} // namespace peldora
