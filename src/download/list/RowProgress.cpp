/*
 * Holds a row's progress as numbers and words, turns them into the text of the size, received and
 * percent cells, and reads such text back. The static makers and the with-methods each return a
 * new value for one moment of a transfer, while the read methods parse one cell each into the
 * current value. WholeCount and CellNumber decide what counts as a number in a cell; anything else
 * is kept as a word.
 */
#include "download/list/RowProgress.h"
#include "common/Text.h"
#include "download/list/RowTexts.h"
#include "net/HostPacer.h"

#include <cmath>

namespace peldora {

namespace {

// A whole, non-negative number that a cell shows as its digits.
std::optional<qint64> WholeCount(QStringView text) {
    // Plain digits, what the program writes, are read without copying the text.
    if (!text.isEmpty() && text.size() <= 15) {
        // At most 15 digits cannot overflow qint64, so they are summed directly: "00042" gives 42.
        qint64 v = 0;
        bool plain = true;
        for (const QChar c : text) {
            if (c < u'0' || c > u'9') {
                plain = false;
                break;
            }
            v = v * 10 + (c.unicode() - u'0');
        }
        if (plain) return v;
    }
    // Other text goes through CellNumber: "1,234" gives 1234, while "-3" and "2.5" give nothing,
    // and the 9e15 limit keeps the double exact before the cast.
    const auto v = CellNumber(text.toString());
    if (!v || *v < 0 || *v != std::floor(*v) || *v >= 9.0e15) return std::nullopt;
    return qint64(*v);
}

} // namespace

std::optional<double> CellNumber(const QString& cell) {
    QString t = TrimSpaces(cell);
    if (t.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    // A comma is skipped only after a digit: "1,2,3" reads as 123, while ",5" stops the scan early
    // and is refused by the check below.
    if (t.at(0) == u'-' || t.at(0) == u'+') ++i;
    bool digits = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if (c == u',' && digits)
            continue;
        else
            break;
    }
    if (i < t.size() && t.at(i) == u'.') {
        for (++i; i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9'; ++i) digits = true;
    }
    // Text left unread after the number, such as "12 KB", means the cell is not a number.
    if (!digits || i != t.size()) return std::nullopt;
    t.remove(u',');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

RowProgress RowProgress::Received(qint64 received, qint64 total) {
    RowProgress p;
    p.total = total;
    p.received = received;
    // Integer division rounds down: 512 of 2048 bytes gives 25. A total of 0 or less leaves the
    // percentage at -1.
    if (total > 0) p.percent = int(received * 100 / total);
    return p;
}

RowProgress RowProgress::Done(qint64 total, qint64 received) {
    RowProgress p;
    p.total = total;
    p.received = received;
    p.percent = 100;
    return p;
}

RowProgress RowProgress::Cleared(const QString& percentWord) {
    RowProgress p;
    p.percentWord = percentWord;
    return p;
}

RowProgress RowProgress::OnDisk(qint64 length, const QString& percentWord) {
    RowProgress p;
    p.total = length;
    p.received = length;
    p.percentWord = percentWord;
    return p;
}

RowProgress RowProgress::withAnnouncedLength(qint64 length) const {
    // A positive length clears any size word and sets the total. Otherwise the size cell says the
    // length is unknown, with the total at -1.
    RowProgress p = length > 0 ? withSizeWord({}) : withUnknownLength();
    if (length > 0) p.total = length;
    p.received = 0;
    return p;
}

RowProgress RowProgress::ServerWait(double secondsLeft) {
    return HostHold(HostPacer::WaitingWord(secondsLeft));
}

RowProgress RowProgress::HostHold(const QString& word) {
    RowProgress p;
    p.sizeWord = word;
    p.sizeNote = SizeNote::ServerWait;
    return p;
}

RowProgress RowProgress::withSizeWord(const QString& word) const {
    RowProgress p = *this;
    p.total = -1;
    p.sizeWord = word;
    p.sizeNote = SizeNote::None;
    return p;
}

RowProgress RowProgress::withUnknownLength() const {
    RowProgress p = withSizeWord(kUnknownSizeText);
    p.sizeNote = SizeNote::UnknownLength;
    return p;
}

RowProgress RowProgress::withPercentWord(const QString& word) const {
    RowProgress p = *this;
    p.percent = -1;
    p.percentWord = word;
    return p;
}

RowProgress RowProgress::withReceived(qint64 bytes) const {
    RowProgress p = *this;
    p.received = bytes;
    if (p.total > 0) {
        // The percentage replaces a percent word only when the length is known; otherwise the word
        // stays.
        p.percent = int(bytes * 100 / p.total);
        p.percentWord.clear();
    }
    return p;
}

RowProgress RowProgress::withLengthFromReceived() const {
    // Only a transfer marked as having an unknown length, with a received count, turns into Done,
    // with that count as the length.
    if (!lengthUnknown() || received < 0) return *this;
    return Done(received, received);
}

bool RowProgress::isEmpty() const {
    return total < 0 && received < 0 && percent < 0 && sizeWord.isEmpty() && percentWord.isEmpty();
}

QString RowProgress::sizeText() const {
    if (!sizeWord.isEmpty()) return sizeWord;
    return total >= 0 ? QString::number(total) : QString();
}

QString RowProgress::receivedText() const {
    return received >= 0 ? QString::number(received) : QString();
}

QString RowProgress::percentText() const {
    if (!percentWord.isEmpty()) return percentWord;
    return percent >= 0 ? QString::number(percent) + u'%' : QString();
}

RowProgress RowProgress::FromTexts(const QString& size, const QString& received,
                                   const QString& percent) {
    RowProgress p;
    p.readSizeText(size);
    p.readReceivedText(received);
    p.readPercentText(percent);
    return p;
}

void RowProgress::readSizeText(const QString& text) {
    total = -1;
    sizeWord.clear();
    sizeNote = SizeNote::None;
    if (const auto n = WholeCount(text)) {
        total = *n;
        return;
    }
    // Text that is not a whole number is kept as the size word. Its note is set only for the
    // unknown-length text or a host wait or pause prefix, so that waitsForServer and lengthUnknown
    // survive a restore.
    sizeWord = text;
    if (text == kUnknownSizeText)
        sizeNote = SizeNote::UnknownLength;
    else if (text.startsWith(HostPacer::WaitingPrefix()) || text.startsWith(HostPacer::PausedPrefix()))
        sizeNote = SizeNote::ServerWait;
}

void RowProgress::readReceivedText(const QString& text) {
    // The received cell never held anything but a count.
    const auto n = WholeCount(text);
    received = n ? *n : -1;
}

void RowProgress::readPercentText(const QString& text) {
    // "45%" gives 45 and no word. Text such as "skipped", or a count over 1000000, keeps percent
    // at -1 and stores the text as the word.
    const auto n = text.endsWith(u'%') ? WholeCount(QStringView(text).chopped(1)) : std::nullopt;
    percent = n && *n <= 1000000 ? int(*n) : -1;
    percentWord = percent < 0 ? text : QString();
}

} // namespace peldora
