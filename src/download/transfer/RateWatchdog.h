#pragma once
#include <QtGlobal>
#include <deque>
#include <utility>

namespace peldora {

// Ends a transfer that trickles. The stall limits start again with every byte, so a server
// that sends a byte now and then would hold a transfer (and under method 1 the whole list) for
// ever; this one looks at the rate. Once the first bytes are in, a transfer that still brings
// bytes but fewer than kFloorBytes over a whole window of kWindowSeconds (under 1 KiB/s for a
// minute) is too slow; one that brings none is stalled, and left to the stall limits. Told the
// time and the bytes so far; never reads a clock.
class RateWatchdog {
public:
    static constexpr double kWindowSeconds = 60;
    static constexpr qint64 kFloorBytes = 60 * 1024;

    // Notes the bytes received so far at steady time `now`; true when the transfer has been
    // too slow for a whole window.
    bool tooSlow(double now, qint64 received);
    // Starts watching afresh (a new read).
    void reset() { m_samples.clear(); }

private:
    // (time, bytes) at most a second apart, the oldest at or before the window's start.
    std::deque<std::pair<double, qint64>> m_samples;
};

} // namespace peldora
