#pragma once
#include <QHash>
#include <QString>
#include <functional>

namespace peldora {

class DownloadList;
class HostPacer;

// How the parallel slots are shared between hosts in one tick of the scheduler. A host holds
// no more than half of the slots (at least one) while another host has rows waiting to start,
// so one slow or paced server never keeps every other server's rows waiting; and no more at
// once than its pacer allows. A host held by a wait has no rows that could start, so it claims
// no share.
class HostShare {
public:
    // Reads the list once: the rows downloading and waiting, per host (hostOfRow names a row's
    // host).
    HostShare(const DownloadList& list, const HostPacer* pacer, int slotCount, double now,
              const std::function<QString(int row)>& hostOfRow);

    // Whether one more row of the host may start now.
    bool mayTake(const QString& host) const;
    // A row of the host has started.
    void took(const QString& host);

    // The most slots one host may hold while another host's rows wait.
    static int HalfOf(int slotCount) { return slotCount / 2 > 1 ? slotCount / 2 : 1; }

private:
    bool anotherHostWaits(const QString& host) const;

    const HostPacer* m_pacer;
    int m_slots;
    double m_now;
    QHash<QString, int> m_running;
    QHash<QString, int> m_waiting; // hosts that could start a waiting row now
};

} // namespace peldora
