#pragma once
#include <QString>
#include <optional>

namespace peldora {

// How far a row's download has come: the one value behind the size, received and percent
// cells. Each cell holds a number or a word (never both) or nothing; the list model alone turns
// the value into cell text (sizeText, receivedText, percentText), and the transfers, the
// scheduler and the commands read and write the numbers, never the text.
struct RowProgress {
    // What a word in the size cell stands for, where something depends on it.
    enum class SizeNote : quint8 {
        None,
        UnknownLength, // the server announced no length ("未知")
        ServerWait,    // the row waits for its host (the server's wait or our own pause); the
                       // word says who asked and counts the time down
    };

    qint64 total = -1;    // the file's length in bytes, or -1
    qint64 received = -1; // bytes received, or -1
    int percent = -1;     // shown with a "%", or -1
    QString sizeWord;     // shown in the size cell instead of a length
    QString percentWord;  // shown in the percent cell instead of a percentage
    SizeNote sizeNote = SizeNote::None;

    // Bytes received of a total: all three cells, the percentage from the two.
    static RowProgress Received(qint64 received, qint64 total);
    // A file that is all there: its length, the bytes received for it, and 100%.
    static RowProgress Done(qint64 total, qint64 received);
    // Empty cells, with a word in the percent cell when one is given.
    static RowProgress Cleared(const QString& percentWord = {});
    // A file found on disk (skipped, or one that could not be replaced): its length in the
    // size and received cells and the word in the percent cell.
    static RowProgress OnDisk(qint64 length, const QString& percentWord);
    // Waiting for the server for this long, in the size cell.
    static RowProgress ServerWait(double secondsLeft);
    // Waiting for the row's host, with the word that says who asked and for how long.
    static RowProgress HostHold(const QString& word);

    // The same with one cell changed; the others stay as they are.
    RowProgress withSizeWord(const QString& word) const;
    RowProgress withUnknownLength() const;
    RowProgress withPercentWord(const QString& word) const;
    // A transfer begins: the announced length (or "未知" without one) and nothing received yet.
    RowProgress withAnnouncedLength(qint64 length) const;
    // More bytes received; the percentage follows when the length is known.
    RowProgress withReceived(qint64 received) const;
    // A transfer of unknown length that ended: what arrived is the length, and it is 100%.
    RowProgress withLengthFromReceived() const;

    bool isEmpty() const; // all three cells empty
    bool waitsForServer() const { return sizeNote == SizeNote::ServerWait; }
    bool lengthUnknown() const { return sizeNote == SizeNote::UnknownLength; }
    // Positive byte counts, 0 for none or a word.
    qint64 totalBytes() const { return total > 0 ? total : 0; }
    qint64 receivedBytes() const { return received > 0 ? received : 0; }

    QString sizeText() const;
    QString receivedText() const;
    QString percentText() const;
    // The value the three cells' texts stand for, as a kept list holds them: whole numbers
    // (grouped with "," or zero-padded too) become numbers, anything else stays a word.
    static RowProgress FromTexts(const QString& size, const QString& received,
                                 const QString& percent);
    // One cell at a time, the same way.
    void readSizeText(const QString& text);
    void readReceivedText(const QString& text);
    void readPercentText(const QString& text);

    bool operator==(const RowProgress&) const = default;
};

// A cell's text as a number: spaces around, an optional sign, digits that may be grouped with
// ",", an optional fraction. Words and empty cells are not numbers.
std::optional<double> CellNumber(const QString& cell);

} // namespace peldora
