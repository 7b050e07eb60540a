/*
 * Puts chosen rows back for another download by calling 重置下载项 on each one, after choosing them
 * with a test on status, type or size. ResetWhere runs one test over every row in list order and
 * counts the rows it reset. The selected-rows command works through row identities, so a row
 * listed twice is reset once. The size command first asks for a number and leaves everything alone
 * when the answer is not one.
 */
#include "download/commands/RedownloadCommands.h"
#include "download/list/RowKinds.h"
#include "common/FileHelpers.h"
#include "common/Text.h"
#include "download/list/DownloadList.h"
#include "download/list/RowReset.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <QStringList>
#include <cmath>
#include <functional>
#include <optional>

namespace peldora {

namespace {

// Leading and trailing spaces are trimmed before parsing. Infinities and NaN count as no number,
// so " 1024 " gives 1024, while "abc" or "inf" gives nothing.
std::optional<double> Number(const QString& text) {
    bool ok = false;
    const double v = TrimSpaces(text).toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// The third argument is passed straight to 重置下载项. The list's count is read again on every pass.
int ResetWhere(DownloadList& list, const std::function<bool(int)>& take,
               bool anyTypeToPlaceholder = false) {
    int reset = 0;
    for (int r = 0; r < list.count(); ++r) {
        if (!take(r)) continue;
        重置下载项(list, r, anyTypeToPlaceholder);
        ++reset;
    }
    return reset;
}

} // namespace

int 重新下载选中项(DownloadList& list, const QList<int>& selectedRows) {
    // Row numbers are taken as identities first, so a row listed twice is reset once.
    QList<RowId> ids;
    for (int r : selectedRows)
        if (list.isValidRow(r) && !ids.contains(list.idOfRow(r))) ids << list.idOfRow(r);
    int reset = 0;
    for (RowId id : ids) {
        // The row number is looked up again from the identity. A negative answer means the
        // identity no longer names a row, and it is skipped.
        const int r = list.rowOfId(id);
        if (r < 0 || !IsFinished(list.status(r))) continue;
        重置下载项(list, r);
        ++reset;
    }
    return reset;
}

int 重新下载出错项(DownloadList& list) {
    return ResetWhere(list, [&](int r) { return list.status(r) == RowStatus::Failed; });
}

int 重新下载文件类型为HTM和HTML项(DownloadList& list) {
    return ResetWhere(
        list,
        [&](int r) { return IsWebPageType(list.type(r)) && IsFinished(list.status(r)); },
        true);
}

int 重新下载出错项和网页项(DownloadList& list) {
    return ResetWhere(list, [&](int r) {
        return list.status(r) == RowStatus::Failed ||
               (IsHtmType(list.type(r)) && IsFinished(list.status(r)));
    });
}

int 重新下载文件大小小于指定数字的项(DownloadList& list, Dialogs& dialogs) {
    const auto answer = dialogs.inputBox(kAskNumberPrompt, QString(), QString());
    const auto limit = Number(answer.value_or(QString()));
    // A cancelled box and an answer that is not a number both end here with 0 rows reset.
    if (!limit) return 0;
    // Sizes are compared as 64-bit-exact numbers, so files above 16 MB are told apart by
    // every byte.
    return ResetWhere(list, [&](int r) {
        if (!IsFinished(list.status(r))) return false;
        const RowProgress& p = list.progress(r);
        // Only rows with a known total that equals what was received count as received whole. With
        // the answer 1000, a 999-byte row is reset and a 1000-byte row is not.
        return p.total >= 0 && p.received == p.total && *limit > double(p.total);
    });
}

} // namespace peldora
