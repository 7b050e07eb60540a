/*
 * Supplies the default UTC reading and the wait loop that pumps events until a condition holds or
 * a steady-clock limit passes.
 */
#include "platform/Clock.h"

#include <algorithm>

namespace peldora {

QDateTime Clock::currentUtc() const {
    return QDateTime::currentDateTimeUtc();
}

bool WaitUntil(const Clock& clock, EventPump& pump, double seconds,
               const std::function<bool()>& done) {
    const double start = clock.elapsedSeconds();
    for (;;) {
        if (done()) return true;
        // With seconds 2.5 the loop sleeps at most 1, 1 and then 0.5; done is asked before the
        // deadline check, so a condition that turns true at the deadline still counts.
        const double left = seconds - (clock.elapsedSeconds() - start);
        if (left <= 0) return false;
        pump.waitForEvents(std::min(left, kWaitGrainSeconds));
    }
}

} // namespace peldora
