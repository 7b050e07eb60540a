/*
 * Counts the downloading and waiting rows per host once for each parallel tick. It then answers
 * whether one more row of a host may start, and records each start so later answers in the same
 * tick see it.
 */
#include "download/schedule/HostShare.h"
#include "download/list/DownloadList.h"
#include "net/HostPacer.h"

#include <algorithm>

namespace peldora {

HostShare::HostShare(const DownloadList& list, const HostPacer* pacer, int slotCount, double now,
                     const std::function<QString(int row)>& hostOfRow)
    : m_pacer(pacer), m_slots(slotCount), m_now(now) {
    for (int r = 0; r < list.count(); ++r) {
        const RowStatus status = list.status(r);
        if (status == RowStatus::Downloading)
            ++m_running[hostOfRow(r)];
        else if (status == RowStatus::Waiting)
            ++m_waiting[hostOfRow(r)];
    }
    if (!m_pacer) return;
    // Hosts the pacer still holds for a wait leave the waiting set, so they neither claim a share
    // nor halve another host's slots.
    for (auto it = m_waiting.begin(); it != m_waiting.end();)
        it = m_pacer->waitSecondsLeft(it.key(), m_now) > 0 ? m_waiting.erase(it) : std::next(it);
}

bool HostShare::anotherHostWaits(const QString& host) const {
    for (auto it = m_waiting.constBegin(); it != m_waiting.constEnd(); ++it)
        if (it.value() > 0 && it.key() != host) return true;
    return false;
}

bool HostShare::mayTake(const QString& host) const {
    // With 6 slots and another host waiting, a host may run 3. With 3 slots, HalfOf gives 1. The
    // pacer's limit can lower either further.
    int most = anotherHostWaits(host) ? HalfOf(m_slots) : m_slots;
    if (m_pacer) most = std::min(most, m_pacer->parallelAllowed(host));
    return m_running.value(host) < most;
}

void HostShare::took(const QString& host) {
    ++m_running[host];
    auto it = m_waiting.find(host);
    // Once a host's last waiting row starts, it leaves the waiting set, so the other hosts get
    // their full slot count back.
    if (it != m_waiting.end() && --it.value() <= 0) m_waiting.erase(it);
}

} // namespace peldora
