#pragma once
#include "context/AppContext.h"
#include "common/KeptListFormat.h"
#include "common/KeptListStore.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <memory>
#include <utility>

namespace peldora {

// Opens a list's kept file and keeps the list on disk from then on. The file's rows go to
// `restore`; a file that cannot be read is set aside and the user is told once (`listTitle`
// names the list). The store takes the rows with `takeRows` and writes `encode(rows, extras)`,
// the extras being what the file held that this version does not know, so they survive. It
// writes only while the options keep lists.
template <class Decode, class Restore, class TakeRows, class Encode>
std::unique_ptr<KeptListStore> KeepList(AppContext& ctx, QAbstractItemModel* model, const QString& path,
                                        const QString& listTitle, Decode decode, Restore restore,
                                        TakeRows takeRows, Encode encode) {
    auto extras = std::make_shared<KeptExtras>();
    QFile file(path);
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        file.close();
        if (auto contents = decode(bytes)) {
            restore(std::move(contents->rows));
            *extras = std::move(contents->extras);
        } else {
            const QString aside = KeptListStore::SetAside(path, ctx.clock.currentUtc().toLocalTime());
            ctx.dialogs.messageBox(KeptListStore::SetAsideMessage(listTitle, aside),
                                   MessageIcon::Exclamation);
        }
    }
    auto store = std::make_unique<KeptListStore>(model, path, [takeRows, encode, extras] {
        return std::function<QByteArray()>(
            [rows = takeRows(), encode, extras] { return encode(rows, *extras); });
    });
    AppContext* c = &ctx;
    store->enabled = [c] { return c->state.keepLists; };
    return store;
}

} // namespace peldora
