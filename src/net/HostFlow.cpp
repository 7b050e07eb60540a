#include "net/HostFlow.h"

#include <algorithm>

namespace peldora {

double HostFlow::closestSpacing() const {
    return std::max(kLeastSpacing, m_tooClose * kMarginFactor);
}

void HostFlow::slowDown(double pace, double drewAt) {
    // A wait that came while more than one request was allowed caps that number for good;
    // the first one (before any flow) tells nothing about how many at once the server takes.
    if (m_on && m_parallel > 1) m_parallelCap = m_parallel;
    m_on = true;
    m_tooClose = std::max(m_tooClose, drewAt);
    m_spacing = std::max(std::min(pace, kWidestSpacing), closestSpacing());
    m_parallel = 1;
    m_calm = 0;
}

void HostFlow::calmAnswer() {
    if (!m_on) return;
    const double closest = closestSpacing();
    if (m_spacing > closest) {
        m_spacing = std::max(closest, m_spacing * kCloserFactor);
        return;
    }
    if (++m_calm < kCalmAnswersPerStep) return;
    m_calm = 0;
    if (m_parallel + 1 < m_parallelCap) ++m_parallel;
}

} // namespace peldora
