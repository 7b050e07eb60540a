#pragma once
#include "download/list/DownloadList.h"

#include <QHash>
#include <QString>
#include <deque>

namespace peldora {

// The figures of one download run for the status bar: bytes received and files ended since
// downloading was switched on, and the time left, estimated from the bytes received over the
// last minute. It follows the list through its signals and is sampled once a second.
class RunProgress : public QObject {
    Q_OBJECT
public:
    static constexpr double kWindowSeconds = 60;
    // An estimate needs this much of the window and at least one finished file.
    static constexpr double kMinimumSeconds = 10;

    explicit RunProgress(const DownloadList& list, QObject* parent = nullptr);

    // Downloading switched on (a new run starts unless one is under way) or off.
    void setDownloading(bool on, double now);
    // Once a second: records the bytes so far for the rate.
    void sample(double now);

    qint64 bytes() const { return m_bytes; }
    int filesDone() const { return m_filesDone; }
    // Seconds left, or a negative number while there is nothing meaningful to say.
    double secondsLeft() const;
    // "本次已下载 12.3 MB，文件 5/20，预计剩余 3:20"; empty before the first byte of a run.
    QString line() const;

    // "999 B", "12.3 KB", "12.3 MB", "1.20 GB"
    static QString Bytes(qint64 bytes);

private:
    void onDataChanged(const QModelIndex& from, const QModelIndex& to);
    void startRun(double now);

    const DownloadList& m_list;
    bool m_running = false;
    qint64 m_bytes = 0;
    int m_filesDone = 0;
    qint64 m_doneBytes = 0; // bytes of the files that ended well, for their average size
    QHash<RowId, qint64> m_received; // last received count seen per row in this run
    QHash<RowId, RowStatus> m_status;
    std::deque<std::pair<double, qint64>> m_samples; // (steady time, bytes)
};

} // namespace peldora
