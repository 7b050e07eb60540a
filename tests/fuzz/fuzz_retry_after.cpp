// The Retry-After reader on any bytes: field 1 is the header value, field 2 (optional) moves
// "now" by a number of seconds.
#include "FuzzSupport.h"
#include "net/RetryAfter.h"

#include <QLocale>
#include <QTimeZone>

using namespace peldora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> fields = bytes.split('\xFF');
    const QByteArray value = fields.value(0);
    const qint64 shift = fields.size() > 1 ? qint64(fields.at(1).size()) * 86400 * 97 : 0;
    const QDateTime now =
        QDateTime(QDate(2026, 12, 12), QTime(10, 0), Qt::UTC).addSecs(shift);

    const auto seconds = RetryAfterSeconds(value, now);
    if (seconds) {
        FUZZ_CHECK(*seconds >= 0 && *seconds <= kRetryAfterCeiling);
        // Only digits or a date are read; anything else is refused.
        const QByteArray t = value.trimmed();
        bool digits = !t.isEmpty();
        for (char c : t) digits = digits && c >= '0' && c <= '9';
        FUZZ_CHECK(digits || ParseHttpDate(t).isValid());
    }
    const QDateTime date = ParseHttpDate(value);
    if (date.isValid()) {
        FUZZ_CHECK(date.timeSpec() == Qt::UTC);
        // The date written back in the preferred form reads as the same moment.
        const QByteArray again = QLocale::c()
                                     .toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
                                     .toLatin1() + " GMT";
        FUZZ_CHECK(ParseHttpDate(again) == date);
    }
    return 0;
}
