// The kept-list reader on any bytes: a file it accepts is written back and read again to the
// same rows and the same unknown fields; no input crashes it.
#include "FuzzSupport.h"
#include "download/list/DownloadListFile.h"
#include "search/SearchListFile.h"

using namespace peldora;

namespace {

template <class Row, class Fields>
void RoundTrip(const KeptListContents<Row>& first, const Fields& fields,
               QByteArray (*encode)(const std::vector<Row>&, const KeptExtras&),
               std::optional<KeptListContents<Row>> (*decode)(const QByteArray&, KeptRefusal*)) {
    const auto again = decode(encode(first.rows, first.extras), nullptr);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->rows.size() == first.rows.size());
    for (size_t i = 0; i < first.rows.size(); ++i)
        for (const auto& f : fields) FUZZ_CHECK(f.get(again->rows[i]) == f.get(first.rows[i]));
    FUZZ_CHECK(again->extras.top == first.extras.top);
    FUZZ_CHECK(again->extras.rows == first.extras.rows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    KeptRefusal why = KeptRefusal::None;
    if (const auto d = DecodeDownloadList(bytes, &why)) {
        FUZZ_CHECK(why == KeptRefusal::None);
        RoundTrip(*d, DownloadRowFields(), &EncodeDownloadList, &DecodeDownloadList);
    } else {
        FUZZ_CHECK(why != KeptRefusal::None);
    }
    if (const auto s = DecodeSearchList(bytes))
        RoundTrip(*s, SearchRowFields(), &EncodeSearchList, &DecodeSearchList);
    return 0;
}
