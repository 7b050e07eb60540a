#include "net/BodyDecoder.h"

#include <algorithm>
#include <zlib.h>

namespace peldora {

struct BodyDecoder::Z {
    z_stream stream{};
    bool ended = false;
    bool failed = false;
    bool initialised = false;
};

BodyDecoder::BodyDecoder(const QByteArray& contentEncoding) {
    const QByteArray e = contentEncoding.trimmed().toLower();
    int windowBits = 0;
    if (e == "gzip" || e == "x-gzip")
        windowBits = 15 + 16;
    else if (e == "deflate")
        windowBits = 15 + 32; // zlib wrapper or gzip, told from the first bytes
    else
        return;
    m_z = std::make_unique<Z>();
    m_z->initialised = inflateInit2(&m_z->stream, windowBits) == Z_OK;
    m_z->failed = !m_z->initialised;
}

BodyDecoder::~BodyDecoder() {
    // A stream that failed on bad data still holds zlib's state.
    if (m_z && m_z->initialised) inflateEnd(&m_z->stream);
}

BodyDecoder::Fed BodyDecoder::feed(const QByteArray& piece, const Sink& sink) {
    if (!m_z) {
        for (qsizetype at = 0; at < piece.size(); at += kBlockBytes)
            if (!sink(piece.constData() + at, std::min(kBlockBytes, piece.size() - at)))
                return Fed::Stopped;
        return Fed::Ok;
    }
    if (m_z->failed) return Fed::Invalid;
    if (m_z->ended) return piece.isEmpty() ? Fed::Ok : Fed::Invalid;
    z_stream& s = m_z->stream;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.constData()));
    s.avail_in = uInt(piece.size());
    char buffer[kBlockBytes];
    // Goes on while input is left, and while the last call filled the whole buffer: zlib may
    // hold more output for input it has already taken (a run of zeros inflates a lot).
    bool full = false;
    while ((s.avail_in > 0 || full) && !m_z->ended) {
        s.next_out = reinterpret_cast<Bytef*>(buffer);
        s.avail_out = sizeof buffer;
        const int rc = inflate(&s, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(sizeof buffer - s.avail_out);
        full = s.avail_out == 0;
        if (produced > 0 && !sink(buffer, produced)) return Fed::Stopped;
        if (rc == Z_STREAM_END) {
            m_z->ended = true;
            // Bytes after the end of the compressed body are not body: however the pieces fall.
            if (s.avail_in > 0) return Fed::Invalid;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            m_z->failed = true;
            return Fed::Invalid;
        } else if (rc == Z_BUF_ERROR && s.avail_out != 0) {
            break;
        }
    }
    return Fed::Ok;
}

bool BodyDecoder::feed(const QByteArray& piece, QByteArray* out) {
    out->clear();
    return feed(piece, [out](const char* data, qsizetype size) {
               out->append(data, size);
               return true;
           }) == Fed::Ok;
}

bool BodyDecoder::finished() const {
    return !m_z || m_z->ended;
}

} // namespace peldora
