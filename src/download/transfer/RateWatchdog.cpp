#include "download/transfer/RateWatchdog.h"

namespace peldora {

bool RateWatchdog::tooSlow(double now, qint64 received) {
    if (received <= 0) return false; // the window opens with the first bytes
    if (m_samples.empty() || now - m_samples.back().first >= 1) m_samples.emplace_back(now, received);
    const double windowStart = now - kWindowSeconds;
    while (m_samples.size() > 1 && m_samples[1].first <= windowStart) m_samples.pop_front();
    const auto& [since, bytes] = m_samples.front();
    // Nothing at all over the window is a stall, which the transfers' stall limits end in their
    // own words; this is for the bytes that keep those limits from ever running out.
    return since <= windowStart && received > bytes && received - bytes < kFloorBytes;
}

} // namespace peldora
