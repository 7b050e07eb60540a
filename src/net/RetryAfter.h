#pragma once
#include <QByteArray>
#include <QDateTime>
#include <optional>

namespace peldora {

// The longest wait RetryAfterSeconds reports; anything longer reads as this (about 31 years),
// so callers never meet an overflow.
inline constexpr qint64 kRetryAfterCeiling = 1000000000;

// Reads the value of a Retry-After header: either a number of seconds ("120") or an HTTP date
// ("Sun, 06 Nov 1994 08:49:37 GMT", the older "Sunday, 06-Nov-94 08:49:37 GMT" or
// "Sun Nov  6 08:49:37 1994"), taken against nowUtc. Answers the seconds to wait (0 for a date
// in the past, at most kRetryAfterCeiling), or nothing when the value is absent or unreadable.
std::optional<qint64> RetryAfterSeconds(const QByteArray& value, const QDateTime& nowUtc);

// An HTTP date in one of the three forms above, as UTC; invalid when it is none of them.
QDateTime ParseHttpDate(const QByteArray& text);

} // namespace peldora
