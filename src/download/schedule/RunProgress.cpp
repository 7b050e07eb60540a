/*
 * Tracks one download run for the statistics line. It watches the list's data changes to count the
 * bytes received and the files completed since the run started. It keeps timed byte samples to get
 * a rate and estimates the time left from that rate. setDownloading starts and ends runs, sample
 * adds a point each time it is called, and line builds the text from the list's counts and the
 * estimate.
 */
#include "download/schedule/RunProgress.h"
#include "net/HostPacer.h"

#include <algorithm>
#include <cmath>

namespace peldora {

RunProgress::RunProgress(const DownloadList& list, QObject* parent)
    : QObject(parent), m_list(list) {
    connect(&list, &QAbstractItemModel::dataChanged, this, &RunProgress::onDataChanged);
}

// Seeds the samples with a zero-byte point at the run's start, so the first later sample already
// gives a rate.
void RunProgress::startRun(double now) {
    m_running = true;
    m_bytes = 0;
    m_filesDone = 0;
    m_doneBytes = 0;
    m_received.clear();
    m_status.clear();
    m_samples.clear();
    m_samples.emplace_back(now, 0);
}

void RunProgress::setDownloading(bool on, double now) {
    if (on && !m_running) startRun(now);
    // A run ends when downloading goes off with nothing left to do; the automatic re-download
    // switching it on again right away continues the same run.
    if (!on && m_list.检测是否下载列表完毕()) m_running = false;
}

void RunProgress::onDataChanged(const QModelIndex& from, const QModelIndex& to) {
    if (!m_running) return;
    for (int r = from.row(); r <= to.row(); ++r) {
        if (!m_list.isValidRow(r)) continue;
        const RowId id = m_list.idOfRow(r);
        const RowStatus status = m_list.status(r);
        // A row not yet seen in this run counts as waiting, so a row first seen already completed
        // is not counted as a finished file.
        const RowStatus before = m_status.value(id, RowStatus::Waiting);
        if (status != before) {
            m_status.insert(id, status);
            if (status == RowStatus::Completed && before == RowStatus::Downloading) {
                ++m_filesDone;
                // Takes the larger of the last counted bytes and the row's current count, which
                // covers a file that completed before its growth was seen.
                m_doneBytes += std::max<qint64>(m_received.value(id, 0),
                                                m_list.progress(r).receivedBytes());
            }
            // Giving a row that starts downloading a count of 0 makes its bytes count from zero in
            // this run; rows never given a count are skipped below.
            if (status == RowStatus::Downloading) m_received.insert(id, 0);
        }
        if (status != RowStatus::Downloading && status != RowStatus::Completed) continue;
        const qint64 received = m_list.progress(r).receivedBytes();
        const qint64 seen = m_received.value(id, -1);
        if (seen < 0) continue; // not started in this run
        // Only growth is added, so a counter that drops adds nothing until it passes the last
        // counted value.
        if (received > seen) {
            m_bytes += received - seen;
            m_received.insert(id, received);
        }
    }
}

void RunProgress::sample(double now) {
    if (!m_running) return;
    m_samples.emplace_back(now, m_bytes);
    // Points older than kWindowSeconds are dropped, but two are always kept, so the rate always
    // has two ends.
    while (m_samples.size() > 2 && now - m_samples.front().first > kWindowSeconds)
        m_samples.pop_front();
}

double RunProgress::secondsLeft() const {
    // There is no estimate (-1) until a file has finished, since the average file size needs one.
    if (m_samples.size() < 2 || m_filesDone < 1) return -1;
    const auto& [t0, b0] = m_samples.front();
    const auto& [t1, b1] = m_samples.back();
    if (t1 - t0 < kMinimumSeconds || b1 <= b0) return -1;
    const double rate = double(b1 - b0) / (t1 - t0);
    // What is left: the rest of the files under way, and the waiting files at the run's
    // average file size.
    const double average = double(m_doneBytes) / m_filesDone;
    double left = 0;
    for (int r = 0; r < m_list.count(); ++r) {
        const RowStatus s = m_list.status(r);
        if (s == RowStatus::Waiting) {
            left += average;
        } else if (s == RowStatus::Downloading) {
            const qint64 size = m_list.progress(r).totalBytes();
            const qint64 got = m_list.progress(r).receivedBytes();
            // A downloading row with no known size, or one already past its size, counts as an
            // average file.
            left += size > got ? double(size - got) : average;
        }
    }
    // 3 MB left at 100 KB per second gives about 31 seconds.
    return left / rate;
}

QString RunProgress::Bytes(qint64 bytes) {
    // Uses 1024-based units, so 1536 bytes gives "1.5 KB".
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1024 * 1024) return QString::number(bytes / 1024.0, 'f', 1) + QStringLiteral(" KB");
    if (bytes < 1024LL * 1024 * 1024)
        return QString::number(bytes / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(bytes / 1073741824.0, 'f', 2) + QStringLiteral(" GB");
}

QString RunProgress::line() const {
    // The line stays empty until something was received or a file finished.
    if (m_bytes <= 0 && m_filesDone == 0) return {};
    const StatusCounts c = m_list.counts();
    QString text = QStringLiteral("本次已下载 %1，文件 %2/%3")
                       .arg(Bytes(m_bytes))
                       .arg(m_filesDone)
                       .arg(m_filesDone + c.waiting + c.downloading);
    const double left = secondsLeft();
    if (left >= 0) text += QStringLiteral("，预计剩余 ") + HostPacer::Duration(left);
    return text;
}

} // namespace peldora
