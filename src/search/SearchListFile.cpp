#include "search/SearchListFile.h"
#include "record/RecordKeptFields.h"
#include "app/AppContext.h"
#include "common/KeptListStore.h"
#include "common/PathSeparator.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QFile>

namespace peldora {

namespace {
using Row = SearchListRow;
#define FIELD(name, member)                                                                    \
    KeptField<Row> {                                                                           \
        name, [](const Row& r) { return r.member; }, [](Row& r, const QString& v) { r.member = v; } \
    }
} // namespace

const std::vector<KeptField<SearchListRow>>& SearchRowFields() {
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
        AppendRecordFields(f);
        return f;
    }();
    return fields;
}

#undef FIELD

QByteArray EncodeSearchList(const std::vector<SearchListRow>& rows, const KeptExtras& extras) {
    return EncodeKeptList(QStringLiteral("search"), rows, SearchRowFields(), extras);
}

std::optional<KeptListContents<SearchListRow>> DecodeSearchList(const QByteArray& bytes,
                                                                KeptRefusal* refusal) {
    return DecodeKeptList<SearchListRow>(bytes, QStringLiteral("search"), SearchRowFields(), refusal);
}

QString SearchListFilePath(const AppContext& ctx) {
    return WithTrailingSep(ctx.dataFolder) + QStringLiteral("search-list.json");
}

std::unique_ptr<KeptListStore> KeepSearchList(AppContext& ctx, SearchList& list) {
    const QString path = SearchListFilePath(ctx);
    auto extras = std::make_shared<KeptExtras>();
    QFile file(path);
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        file.close();
        if (auto contents = DecodeSearchList(bytes)) {
            list.restoreRows(contents->rows);
            *extras = std::move(contents->extras);
        } else {
            const QString aside = KeptListStore::SetAside(path, ctx.clock.currentUtc().toLocalTime());
            ctx.dialogs.messageBox(KeptListStore::SetAsideMessage(QStringLiteral("搜索列表"), aside),
                                   MessageIcon::Exclamation);
        }
    }
    auto store = std::make_unique<KeptListStore>(&list, path, [&list, extras] {
        std::vector<SearchListRow> rows(list.rows().begin(), list.rows().end());
        return std::function<QByteArray()>([rows = std::move(rows), extras] {
            return EncodeSearchList(rows, *extras);
        });
    });
    AppContext* c = &ctx;
    store->enabled = [c] { return c->state.keepLists; };
    return store;
}

} // namespace peldora
