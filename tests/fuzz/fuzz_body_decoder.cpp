// The body decoder on any bytes, fed in pieces whose sizes the input chooses: the first byte
// picks the encoding and the piece size, the rest is the body. Decoded bytes come out in
// bounded blocks, the same whatever the piece sizes, and a sink that says stop is obeyed.
#include "FuzzSupport.h"
#include "net/BodyDecoder.h"

using namespace peldora;

namespace {

struct Outcome {
    QByteArray out;
    bool valid = true;
    bool finished = false;
};

Outcome Decode(const QByteArray& encoding, const QByteArray& body, qsizetype piece, qsizetype limit) {
    BodyDecoder decoder(encoding);
    Outcome o;
    for (qsizetype at = 0; at < body.size() && o.valid; at += piece) {
        const BodyDecoder::Fed fed = decoder.feed(body.mid(at, piece), [&](const char* d, qsizetype n) {
            FUZZ_CHECK(n > 0 && n <= BodyDecoder::kBlockBytes);
            if (o.out.size() + n > limit) return false;
            o.out.append(d, n);
            return true;
        });
        if (fed == BodyDecoder::Fed::Stopped) {
            FUZZ_CHECK(o.out.size() <= limit);
            return o;
        }
        o.valid = fed == BodyDecoder::Fed::Ok;
    }
    o.finished = decoder.finished();
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const QByteArray encodings[] = {"gzip", "deflate", "identity", "br"};
    const QByteArray encoding = encodings[data[0] % 4];
    const qsizetype piece = 1 + (data[0] >> 2) * 37;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype unlimited = qsizetype(1) << 26;

    const Outcome whole = Decode(encoding, body, qMax<qsizetype>(body.size(), 1), unlimited);
    const Outcome pieces = Decode(encoding, body, piece, unlimited);
    if (whole.out.size() < unlimited && pieces.out.size() < unlimited) {
        FUZZ_CHECK(whole.valid == pieces.valid);
        if (whole.valid) {
            FUZZ_CHECK(whole.out == pieces.out);
            FUZZ_CHECK(whole.finished == pieces.finished);
        }
    }
    // A limit stops the output there, never after.
    const Outcome small = Decode(encoding, body, piece, 1000);
    FUZZ_CHECK(small.out.size() <= 1000);
    FUZZ_CHECK(pieces.out.startsWith(small.out));
    return 0;
}
