#pragma once
#include <QByteArray>
#include <zlib.h>

namespace peldora {

// A gzip stream of `leadingZeros` zero bytes followed by `text`, made a megabyte at a time so
// a body that inflates to gigabytes is built without holding them (1 GiB gives about 1 MB).
inline QByteArray GzipBytes(const QByteArray& text, qint64 leadingZeros = 0) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    const QByteArray block(1 << 20, '\0');
    char buffer[1 << 16];
    const auto pump = [&](const QByteArray& in, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = uInt(in.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
    };
    for (qint64 left = leadingZeros; left > 0; left -= block.size())
        pump(left >= block.size() ? block : block.left(left), Z_NO_FLUSH);
    pump(text, Z_FINISH);
    deflateEnd(&z);
    return out;
}

} // namespace peldora
