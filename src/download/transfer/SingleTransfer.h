#pragma once
#include "download/list/DownloadList.h"
#include "download/list/RowTexts.h"
#include "download/transfer/InetAnswer.h"

#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;

namespace peldora {

struct AppContext;
class DownloadNetwork;
class DownloadRunState;
class BodyDecoder;
class FolderFile;

// The single-connection download: one row at a time, inside the caller's event handler, pumping
// events while it waits and reads. The row is found again by its identity after every pump; a
// row that has gone ends the attempt quietly. The body is written to a temporary file beside
// the target, which replaces the target only when the file is complete.
class SingleTransfer : public QObject {
    Q_OBJECT
public:
    SingleTransfer(AppContext& ctx, DownloadList& list, DownloadRunState& state,
                   QObject* parent = nullptr);
    ~SingleTransfer() override;

    void setOptions(const TransferOptions& options) { m_options = options; }
    const TransferOptions& options() const { return m_options; }

    // Whether a download of this object is running (its request in flight or its loops busy).
    bool executing() const { return m_running; }

    // The scheduler's entry: refuses (row back to waiting, "等待重新下载") while a download runs
    // or the run flag is set; otherwise sets the run flag, downloads and clears it.
    void Inet下载当前文件(RowId row);
    // The download of one row; its outcome is written into the row.
    void Inet下载文件(RowId row);
    // Stops the request in flight; the running download ends as cancelled at its next look.
    void cancel();

    // How long the headers are waited for, and how long a transfer may go without growing.
    static constexpr double kHeaderWaitSeconds = 30;
    static constexpr double kStallSeconds = 120;

signals:
    // A file's attempt began ("正在下载:" and its name) or ended ("完成下载:" and its name).
    void downloadStarted(const QString& message);
    void downloadFinished(const QString& message);
    // The connection went through one of its states (the transfer control's state text).
    void connectionStateChanged(const QString& text);
    // A file's attempt ended, whatever the outcome (the window's pause clock is set already).
    void fileEnded(quint64 row);
    // The attempt ended with a web page and automatic login is on: the site wants a login.
    void webPageReceived(quint64 row);

private:
    enum class ReadEnd { Complete, Stopped, Stalled, TooSlow, Broken, TooLarge, RowGone, WriteFailed };
    struct Attempt;

    QNetworkReply* startRequest(const QNetworkRequest& request);
    void dropReply();
    ReadEnd receive(Attempt& a, FolderFile& file, qint64 size, bool fallback);
    // The plain second request; true when its server asked to wait (the row waits again).
    bool openUrlFallback(Attempt& a);
    // Pumps events until the reply's headers are in or the wait ends; a redirect that may be
    // followed is followed with a fresh request to its target, and waited for in turn.
    void waitForAnswer();
    // Reports the answer to the host's pacer; when the server asked to wait, the row waits
    // for its host (or fails), the attempt ends and the answer is true.
    bool heldByServer(Attempt& a, int row);
    void finishTransfer(Attempt& a);
    void endAttempt(Attempt& a);
    int rowOf(const Attempt& a) const;
    // The file at the target stays: the row fails with its length and "无法替换".
    void failCannotReplace(int row, const QString& target);
    void setState(int state);

    AppContext& m_ctx;
    DownloadList& m_list;
    DownloadRunState& m_state;
    DownloadNetwork* m_network;
    DownloadNetwork* m_ownNetwork = nullptr;
    TransferOptions m_options;
    QPointer<QNetworkReply> m_reply;
    QNetworkRequest m_request; // the request of m_reply as we made it (without the jar's cookies)
    bool m_running = false;
    bool m_cancelRequested = false;
};

} // namespace peldora
