#pragma once
#include <QByteArray>
#include <functional>
#include <memory>

namespace peldora {

// Undoes a Content-Encoding of gzip or deflate that a server applied although the program asked
// for the body as it is; any other encoding passes through unchanged.
class BodyDecoder {
public:
    explicit BodyDecoder(const QByteArray& contentEncoding = {});
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder&) = delete;
    BodyDecoder& operator=(const BodyDecoder&) = delete;

    // Takes decoded bytes as they come out; false stops the decoding (the file is full, the body
    // is too large, a write failed).
    using Sink = std::function<bool(const char* data, qsizetype size)>;
    enum class Fed { Ok, Invalid, Stopped };

    bool decoding() const { return bool(m_z); }
    // Decodes the next piece of the body and hands the result to the sink in blocks of at most
    // kBlockBytes, so a small piece that inflates to gigabytes never sits in memory whole.
    Fed feed(const QByteArray& piece, const Sink& sink);
    // The decoded bytes of the next piece; false when the data is not valid. For pieces whose
    // decoded size the caller bounds otherwise.
    bool feed(const QByteArray& piece, QByteArray* out);
    // Whether the compressed stream ended properly (always true when not decoding).
    bool finished() const;

    static constexpr qsizetype kBlockBytes = 16384;

private:
    struct Z;
    std::unique_ptr<Z> m_z;
};

} // namespace peldora
