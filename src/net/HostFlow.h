#pragma once
#include <limits>

namespace peldora {

// How closely requests to one host may follow each other once its server has told us its pace
// (an answer 429, or 503 with Retry-After). Such an answer is flow control, not a failure: from
// then on the host gets one request at a time, the next no sooner than `spacing` after the one
// before, starting from the pace the server asked for. Every answer that is not a wait brings
// the spacing gently closer, but never down to a spacing that drew a wait, nor below
// kLeastSpacing; once it can come no closer, calm answers earn back one more request at a time,
// up to (never reaching) a number that drew a wait. A value type, told everything it knows.
class HostFlow {
public:
    // Every calm answer brings the spacing this much closer.
    static constexpr double kCloserFactor = 0.9;
    // A spacing that drew a wait is never come within this factor of again.
    static constexpr double kMarginFactor = 1.1;
    // The closest spacing ever kept while the flow is on: a host that has asked us to slow
    // down gets at most one request a second, whatever its answers since. Coming closer would
    // gain nothing on the scheduler's one-second tick, and against a server that allows
    // exactly one a second, a tick that comes a little early would draw a wait.
    static constexpr double kLeastSpacing = 1;
    // The widest spacing a pace starts from, whatever the server asked.
    static constexpr double kWidestSpacing = 600;
    // Calm answers at the closest spacing that earn one more request at a time.
    static constexpr int kCalmAnswersPerStep = 5;
    static constexpr int kUnlimited = std::numeric_limits<int>::max();

    // Whether the host has ever told us its pace (the flow is on for good from then).
    bool on() const { return m_on; }
    // Seconds between request starts (0 while the flow is off).
    double spacing() const { return m_on ? m_spacing : 0; }
    // How many of the host's transfers may run at once (kUnlimited while the flow is off).
    int parallel() const { return m_on ? m_parallel : kUnlimited; }
    // The closest spacing the flow may come to.
    double closestSpacing() const;

    // The server asked for `pace` seconds between requests; `drewAt` is the spacing after the
    // request before it at which the answered request was sent (negative: not known).
    void slowDown(double pace, double drewAt);
    // An answer that is not a wait.
    void calmAnswer();

private:
    bool m_on = false;
    double m_spacing = 0;
    double m_tooClose = -1; // the widest spacing that drew a wait
    int m_parallel = 1;
    int m_parallelCap = kUnlimited; // never again this many at once
    int m_calm = 0;
};

} // namespace peldora
