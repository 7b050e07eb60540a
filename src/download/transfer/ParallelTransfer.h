#pragma once
#include "download/transfer/RateWatchdog.h"
#include "net/HostPacer.h"

#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QNetworkReply;
class QTimer;

namespace peldora {

class Clock;
class DownloadNetwork;
class BodyDecoder;
class FolderFile;

// One parallel transfer: reads an address into a temporary file beside the save path, watches
// it for stalls, and on completion puts the file in place of the save path. A read that ends
// without any byte is fetched once more in one plain request. Progress counts every byte
// received, whether or not the server announced a total.
class ParallelTransfer : public QObject {
    Q_OBJECT
public:
    ParallelTransfer(DownloadNetwork& network, const Clock& clock, QObject* parent = nullptr);
    ~ParallelTransfer() override;

    // Starts the transfer. The referrer is the row's tag; the parallel method sends none.
    void BeginDownload(const QString& address, const QString& savePath, const QString& referrer);
    // Stops every read of the instance and keeps nothing; no event comes afterwards.
    void CancelAsyncRead();

    QString savePath() const { return m_savePath; }
    QString address() const { return m_address; }
    bool running() const { return m_running; }
    qint64 bytesReceived() const { return m_lastReceived; }
    // Whether the last read came with a Content-Encoding that was undone.
    bool decoded() const { return m_wasDecoded; }

    // The most bytes the file may take (after any Content-Encoding is undone); -1: no limit.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }

    // Whether the finished file replaces what is under the save path ("覆盖"); otherwise the
    // transfer fails rather than replace anything. A link there is replaced as the link,
    // never written through.
    void setReplaceExisting(bool replace) { m_replaceExisting = replace; }

    // The stall watchdog's period and limit.
    void setWatchdogIntervalMs(int ms);
    static constexpr double kStallSeconds = 300;

signals:
    // Bytes received so far and the announced total (-1 when none was announced).
    void DownloadProgress(qint64 received, qint64 total, const QString& path);
    // The file is in place at the save path.
    void DownloadComplete(qint64 received, qint64 total, const QString& path);
    // The body passed the maximum size while it was written: the transfer has stopped and
    // nothing of it is kept.
    void DownloadTooLarge(const QString& path);
    // The transfer ended without a file: "超时", "速度过慢，已放弃", "无法下载", or the
    // network's failure.
    void DownloadError(const QString& message, const QString& path);
    // The server answered 429 or 503: nothing was kept, the transfer has ended. giveUp when it
    // asked for a wait longer than the pacer honours; seconds is the wait it asked for.
    void ServerAskedToWait(bool giveUp, double seconds, const QString& path);

private:
    void startRead(bool fallback);
    void sendRequest(const QNetworkRequest& request);
    // Once the answer's headers are in: a redirect that may be followed is followed with a
    // fresh request to its target, one that may not fails the transfer. True for either.
    bool tookRedirect();
    // Tells the pacer the answer once its headers are in; false when the server asked to wait
    // and the transfer has ended.
    bool reportAnswer();
    void onReadyRead();
    void onFinished();
    void onWatchdog();
    void fail(const QString& message);
    void stopReading();

    DownloadNetwork& m_network;
    const Clock& m_clock;
    QTimer* m_watchdog;
    QPointer<QNetworkReply> m_reply;
    QNetworkRequest m_request; // the request of m_reply as we made it (without the jar's cookies)
    int m_hops = 0;
    std::unique_ptr<FolderFile> m_file;
    std::unique_ptr<BodyDecoder> m_decoder;
    QString m_savePath;
    QString m_address;
    QString m_host;
    HostPacer::Ticket m_ticket; // the pacer's note of the request in flight
    bool m_answerReported = false;
    double m_stallClock = 0;
    RateWatchdog m_rate; // of the read under way
    qint64 m_lastTotal = -1;
    qint64 m_lastReceived = 0;
    qint64 m_receivedAtLastCheck = 0;
    qint64 m_written = 0;
    qint64 m_maxBytes = -1;
    bool m_wasDecoded = false;
    bool m_fallback = false;
    bool m_running = false;
    bool m_replaceExisting = true;
};

} // namespace peldora
