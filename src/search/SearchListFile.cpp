/*
 * Writes search-list rows to the kept list file and reads them back. One table of named fields,
 * each with a getter and a setter, drives both directions under the list kind "search", so the two
 * sides stay in the same field order. KeepSearchList joins that codec to the file in the data
 * folder and to the live SearchList: it restores rows into the list and takes a copy of the rows
 * when writing.
 */
#include "search/SearchListFile.h"
#include "context/AppContext.h"
#include "context/KeepList.h"
#include "common/PathSeparator.h"
#include "record/RecordKeptFields.h"

namespace peldora {

namespace {
using Row = SearchListRow;
// Each field reads its member out as a string and assigns the string back to the same member, so
// one line covers both encoding and decoding.
#define FIELD(name, member)                                                                    \
    KeptField<Row> {                                                                           \
        name, [](const Row& r) { return r.member; }, [](Row& r, const QString& v) { r.member = v; } \
    }
} // namespace

const std::vector<KeptField<SearchListRow>>& SearchRowFields() {
    // Built once, on the first call, and shared by every later call; the lambda runs only that
    // once.
    static const std::vector<KeptField<Row>> fields = [] {
        std::vector<KeptField<Row>> f = {
        FIELD("key", key),
        FIELD("title", title),
        FIELD("type", type),
        FIELD("status", status),
        FIELD("folder", saveFolder),
        FIELD("marker", marker),
        FIELD("tag", tag),
        };
        // The record fields follow the seven row fields in the table.
        AppendRecordFields(f);
        return f;
    }();
    return fields;
}

#undef FIELD

QByteArray EncodeSearchList(const std::vector<SearchListRow>& rows, const KeptExtras& extras) {
    // Uses the same kind name and field table as DecodeSearchList, so a written list reads back
    // into the same members.
    return EncodeKeptList(QStringLiteral("search"), rows, SearchRowFields(), extras);
}

std::optional<KeptListContents<SearchListRow>> DecodeSearchList(const QByteArray& bytes,
                                                                KeptRefusal* refusal) {
    return DecodeKeptList<SearchListRow>(bytes, QStringLiteral("search"), SearchRowFields(), refusal);
}

QString SearchListFilePath(const AppContext& ctx) {
    return WithTrailingSep(ctx.dataFolder) + QStringLiteral("search-list.json");
}

// The restore and snapshot lambdas hold the list by reference, which is why the caller must
// destroy the store before the list.
std::unique_ptr<KeptListStore> KeepSearchList(AppContext& ctx, SearchList& list) {
    return KeepList(
        ctx, &list, SearchListFilePath(ctx), QStringLiteral("搜索列表"),
        [](const QByteArray& bytes) { return DecodeSearchList(bytes); },
        [&list](const std::vector<SearchListRow>& rows) { list.restoreRows(rows); },
        [&list] { return std::vector<SearchListRow>(list.rows().begin(), list.rows().end()); },
        EncodeSearchList);
}

} // namespace peldora
