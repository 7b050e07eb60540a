/*
 * Parses Retry-After values into a wait in seconds relative to a caller-supplied UTC time. A value
 * is either an all-digit count of seconds or one of three HTTP date forms, which are told apart by
 * their word count and by whether the first word ends in a comma. The helpers check fixed-width
 * digit fields and build UTC times, and they return 0, false or invalid values rather than failing
 * loudly, so any unreadable field makes the whole value unreadable. Results are clamped to the
 * range 0 to kRetryAfterCeiling.
 */
#include "net/RetryAfter.h"

#include <QList>
#include <QTimeZone>
#include <algorithm>

namespace peldora {

namespace {

// Matches the three-letter name case-insensitively; 0 means unknown, and every caller treats 0 as
// a parse failure.
int MonthOf(const QByteArray& name) {
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    const QByteArray lower = name.toLower();
    for (int i = 0; i < 12; ++i)
        if (lower == months[i]) return i + 1;
    return 0;
}

// A run of 1 to `maxDigits` decimal digits, nothing else.
bool Digits(const QByteArray& text, int maxDigits, int* value) {
    // Callers pass at most 4 digits, so v cannot overflow int; signs and spaces are rejected.
    if (text.isEmpty() || text.size() > maxDigits) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// "08:49:37"
bool TimeOfDay(const QByteArray& text, QTime* time) {
    const QList<QByteArray> parts = text.split(':');
    int h = 0, m = 0, s = 0;
    // Each field must be exactly two digits, so "8:49:37" is rejected.
    if (parts.size() != 3 || parts[0].size() != 2 || parts[1].size() != 2 || parts[2].size() != 2 ||
        !Digits(parts[0], 2, &h) || !Digits(parts[1], 2, &m) || !Digits(parts[2], 2, &s))
        return false;
    // A leap second (":60") is read as the last second of its minute.
    if (s == 60) s = 59;
    *time = QTime(h, m, s);
    // An out-of-range hour or minute such as 24 or 60 makes the QTime invalid and the parse fail.
    return time->isValid();
}

QDateTime Utc(int year, int month, int day, const QTime& time) {
    const QDate date(year, month, day);
    // An impossible date such as 31 Feb gives an invalid result rather than a rolled-over one.
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time, Qt::UTC);
}

QList<QByteArray> Words(const QByteArray& text) {
    QList<QByteArray> words;
    // simplified collapses whitespace runs, so "Sun Nov  6 08:49:37 1994" splits into five words
    // despite the double space.
    for (const QByteArray& w : text.simplified().split(' '))
        if (!w.isEmpty()) words << w;
    return words;
}

} // namespace

QDateTime ParseHttpDate(const QByteArray& text) {
    const QList<QByteArray> w = Words(text);
    QTime time;
    int day = 0, year = 0;
    if (w.size() == 6 && w[0].endsWith(',') && w[5].toUpper() == "GMT") {
        // Sun, 06 Nov 1994 08:49:37 GMT
        const int month = MonthOf(w[2]);
        // The four-digit size check rejects a year written with fewer digits, such as "994".
        if (!month || !Digits(w[1], 2, &day) || w[3].size() != 4 || !Digits(w[3], 4, &year) ||
            !TimeOfDay(w[4], &time))
            return {};
        return Utc(year, month, day, time);
    }
    if (w.size() == 4 && w[0].endsWith(',') && w[3].toUpper() == "GMT") {
        // Sunday, 06-Nov-94 08:49:37 GMT
        const QList<QByteArray> d = w[1].split('-');
        if (d.size() != 3) return {};
        const int month = MonthOf(d[1]);
        if (!month || !Digits(d[0], 2, &day) || d[2].size() != 2 || !Digits(d[2], 2, &year) ||
            !TimeOfDay(w[2], &time))
            return {};
        // Two-digit years: 70 to 99 are the 1900s, the rest this century.
        year += year >= 70 ? 1900 : 2000;
        return Utc(year, month, day, time);
    }
    // The asctime form has no comma after the weekday, and its day may be a single digit such as
    // "6".
    if (w.size() == 5 && !w[0].endsWith(',')) {
        // Sun Nov  6 08:49:37 1994
        const int month = MonthOf(w[1]);
        if (!month || !Digits(w[2], 2, &day) || w[4].size() != 4 || !Digits(w[4], 4, &year) ||
            !TimeOfDay(w[3], &time))
            return {};
        return Utc(year, month, day, time);
    }
    return {};
}

std::optional<qint64> RetryAfterSeconds(const QByteArray& value, const QDateTime& nowUtc) {
    const QByteArray text = value.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        qint64 seconds = 0;
        for (char c : text) {
            seconds = seconds * 10 + (c - '0');
            // The cap is checked after each digit, so a 20-digit value stops at the ceiling by its
            // tenth digit instead of overflowing qint64.
            if (seconds >= kRetryAfterCeiling) return kRetryAfterCeiling;
        }
        return seconds;
    }
    const QDateTime when = ParseHttpDate(text);
    // An invalid now gives no answer rather than a wait measured from nothing.
    if (!when.isValid() || !nowUtc.isValid()) return std::nullopt;
    const qint64 seconds = nowUtc.secsTo(when);
    // With now at 08:49:00 and a date of 08:49:37 the same day, the answer is 37; a date in the
    // past gives 0.
    return std::clamp<qint64>(seconds, 0, kRetryAfterCeiling);
}

} // namespace peldora
