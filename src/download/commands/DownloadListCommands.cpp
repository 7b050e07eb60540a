/*
 * Commands on the download list: shuffling, removing rows, deleting rows' files, cancelling
 * waiting rows, opening files or folders, exporting names and replacing text in addresses. The
 * shuffle, remove and cancel commands first ask a run-state guard; a refusal makes them return
 * false or -1. Selected row numbers become row ids before anything changes, so removals cannot
 * shift what they point at. All questions, messages and openings go through Dialogs and Shell.
 */
#include "download/commands/DownloadListCommands.h"
#include "download/list/RowKinds.h"
#include "common/FileHelpers.h"
#include "common/PathSeparator.h"
#include "common/TextFiles.h"
#include "common/Text.h"
#include "download/schedule/DownloadRunState.h"
#include "download/list/OwnFiles.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"

#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <numeric>

namespace peldora {

namespace {

// The identities of the selected rows that still exist, without repeats.
QList<RowId> IdsOf(const DownloadList& list, const QList<int>& rows) {
    QList<RowId> ids;
    QSet<RowId> seen;
    seen.reserve(rows.size());
    for (int r : rows) {
        const RowId id = list.idOfRow(r);
        // An id of 0 means the row number points at no row. For example, rows 2, 2 and 5 give two
        // ids, in selection order.
        if (id != 0 && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    return ids;
}

// Each matching row has its progress cleared before its file is deleted. The count is of rows
// matched, whatever the deletion returns.
int DeleteFilesWhere(DownloadList& list, const std::function<bool(int)>& take) {
    int taken = 0;
    for (int r = 0; r < list.count(); ++r) {
        if (!take(r)) continue;
        list.setProgress(r, RowProgress::Cleared());
        DeleteRowFileInFolder(list, r);
        ++taken;
    }
    return taken;
}

// For example, "a|b|c" holds 3 addresses.
int AddressCount(const QString& key) {
    return int(key.count(u'|')) + 1;
}

} // namespace

std::vector<int> ShuffleOrder(int rowCount, const std::function<int(int)>& draw) {
    std::vector<int> order;
    // A count of zero or less gives an empty order.
    if (rowCount <= 0) return order;
    // pool holds the rows not yet drawn, in list order; a drawn row is swapped with the last
    // of the pool, so the draw stays uniform and costs nothing to take out.
    std::vector<int> pool(rowCount);
    std::iota(pool.begin(), pool.end(), 0);
    std::vector<int> drawn;
    const int rounds = std::min(rowCount, kShuffleMaxRounds);
    drawn.reserve(rounds);
    std::vector<char> isDrawn(rowCount, 0);
    int left = rowCount;
    for (int round = 0; round < rounds; ++round) {
        // The supplied draw gets the pool size and should return an index below it. Without one,
        // QRandomGenerator::bounded gives that range.
        int k = draw ? draw(left) : int(QRandomGenerator::global()->bounded(left));
        // An out-of-range draw takes the first pooled row instead of indexing outside the pool.
        if (k < 0 || k >= left) k = 0;
        drawn.push_back(pool[k]);
        isDrawn[pool[k]] = 1;
        // For example, with four rows and draws 1 then 0, the pool goes 0,1,2,3 to 0,3,2,1 to
        // 2,3,0,1, and drawn becomes 1,0.
        std::swap(pool[k], pool[left - 1]);
        --left;
    }
    // The order is the undrawn rows in list order, then the drawn ones in draw order; two rounds
    // in the example above give 2,3,1,0. When rounds equals rowCount, every row is drawn and the
    // order is a full random permutation.
    order.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r)
        if (!isDrawn[r]) order.push_back(r);
    order.insert(order.end(), drawn.begin(), drawn.end());
    return order;
}

bool 随机排序列表(DownloadList& list, const DownloadRunState& state, Dialogs& dialogs,
                  const std::function<int(int)>& draw) {
    if (state.RefusedByBusyGuard(dialogs)) return false;
    list.PermuteRows(ShuffleOrder(list.count(), draw));
    dialogs.messageBox(kShuffleDoneMessage, MessageIcon::Information);
    return true;
}

int 清除选中项(DownloadList& list, const DownloadRunState& state, Dialogs& dialogs,
               const QList<int>& selectedRows) {
    if (state.RefusedByBusyGuard(dialogs)) return -1;
    const QList<RowId> ids = IdsOf(list, selectedRows);
    // An empty or stale selection returns 0 without touching the list.
    if (ids.isEmpty()) return 0;
    QSet<RowId> chosen(ids.begin(), ids.end());
    // Rows are matched by id inside the predicate, so the removal does not depend on row numbers
    // staying put.
    return list.RemoveRowsWhere([&](const DownloadListRow& row) { return chosen.contains(row.id); });
}

int 清除全部出错项(DownloadList& list, const DownloadRunState& state, Dialogs& dialogs) {
    if (state.RefusedByBusyGuard(dialogs)) return -1;
    return list.RemoveRowsWhere(
        [](const DownloadListRow& row) { return row.status == RowStatus::Failed; });
}

int 清除完成项(DownloadList& list, const DownloadRunState& state, Dialogs& dialogs) {
    if (state.RefusedByBusyGuard(dialogs)) return -1;
    return list.RemoveRowsWhere(
        [](const DownloadListRow& row) { return row.status == RowStatus::Completed; });
}

int 清空(DownloadList& list, const DownloadRunState& state, Dialogs& dialogs) {
    if (state.RefusedByBusyGuard(dialogs)) return -1;
    // Any answer but Yes returns 0, which stays distinct from the -1 of a guard refusal.
    if (dialogs.messageBox(kClearListQuestion, MessageIcon::Question, MessageButtons::YesNo) !=
        MessageAnswer::Yes)
        return 0;
    // The count is read before Clear empties the list, since that count is the result.
    const int n = list.count();
    list.Clear();
    return n;
}

bool DeleteRowFileInFolder(DownloadList& list, int row) {
    // Only the file this program wrote for the row, still as written: a file of the user's
    // under the row's name, or a link, is not the row's to delete.
    return DeleteOwnFile(list, row);
}

int 删除出错项(DownloadList& list) {
    return DeleteFilesWhere(list, [&](int r) { return list.status(r) == RowStatus::Failed; });
}

int 删除网页类型文件项(DownloadList& list) {
    return DeleteFilesWhere(list, [&](int r) {
        return IsWebPageType(list.type(r)) && IsFinished(list.status(r));
    });
}

int 取消下载选中项(DownloadList& list, const DownloadRunState& state, Dialogs& dialogs,
                   const QList<int>& selectedRows) {
    if (state.RefusedByRunFlagGuard(dialogs)) return -1;
    int changed = 0;
    for (RowId id : IdsOf(list, selectedRows)) {
        // Each id is turned back into its current row; a row that is gone (-1) is skipped. Only
        // Waiting rows become Failed, and other statuses are left alone.
        const int r = list.rowOfId(id);
        if (r < 0 || list.status(r) != RowStatus::Waiting) continue;
        list.setStatus(r, RowStatus::Failed);
        ++changed;
    }
    return changed;
}

QString OpenedFilePath(const DownloadList& list, int row) {
    if (!list.isValidRow(row)) return {};
    // For example, name "a" and type "pdf" give "a.pdf". The path is empty when the folder is
    // blank or NamesFileInFolder rejects the file name.
    const QString file = list.name(row) + u'.' + list.type(row);
    const QString folder = list.folder(row);
    if (TrimSpaces(folder).isEmpty() || !NamesFileInFolder(file)) return {};
    return LocalFilePath(WithTrailingSep(folder) + file);
}

void 打开下载文件(const DownloadList& list, int focusedRow, Shell& shell, Dialogs& dialogs) {
    if (!list.isValidRow(focusedRow)) return;
    const QString path = OpenedFilePath(list, focusedRow);
    if (!FileExists(path)) {
        dialogs.messageBox(kFileMissingMessage, MessageIcon::Critical);
        return;
    }
    shell.openFile(path);
}

void 打开文件所在文件夹(const DownloadList& list, int focusedRow, Shell& shell, Dialogs& dialogs) {
    if (!list.isValidRow(focusedRow)) return;
    const QString folder = list.folder(focusedRow);
    if (!FolderExists(folder)) {
        dialogs.messageBox(kFolderMissingMessage, MessageIcon::Critical);
        return;
    }
    const QString path = OpenedFilePath(list, focusedRow);
    // An existing file is shown selected in its folder; failing that, only the folder is opened.
    if (FileExists(path)) {
        if (!shell.showFileInFolder(path)) dialogs.messageBox(kOpenFailedMessage, MessageIcon::Critical);
        return;
    }
    shell.openFolder(folder);
}

void 用记事本打开文件(const DownloadList& list, int focusedRow, Shell& shell, Dialogs& dialogs) {
    if (!list.isValidRow(focusedRow)) return;
    const QString path = OpenedFilePath(list, focusedRow);
    if (!FileExists(path)) {
        dialogs.messageBox(kFileMissingMessage, MessageIcon::Critical);
        return;
    }
    // The file size is checked against kTextEditorLimitBytes before the editor is started.
    if (QFileInfo(path).size() > kTextEditorLimitBytes) {
        dialogs.messageBox(kFileTooLargeMessage, MessageIcon::Critical);
        return;
    }
    shell.openInTextEditor(path);
}

QStringList ExportedNames(const DownloadList& list, bool unfinishedOnly) {
    QStringList names;
    names.reserve(list.count());
    for (int r = 0; r < list.count(); ++r)
        if (!unfinishedOnly || list.status(r) != RowStatus::Completed)
            names << list.name(r);
    return names;
}

bool 导出名称(const DownloadList& list, bool unfinishedOnly, Dialogs& dialogs) {
    // An empty list, or a save dialog closed without a path, returns false with no message.
    if (list.count() == 0) return false;
    const QString path = dialogs.saveFile(QString(), QStringLiteral("*.txt|*.txt"), QString());
    if (path.isEmpty()) return false;
    const TextWriteResult written = WriteTextLines(path, ExportedNames(list, unfinishedOnly));
    if (!written.ok) {
        // When the writer gives no error text, the message names the path instead.
        dialogs.messageBox(written.error.isEmpty() ? QStringLiteral("无法写入文件：") + path
                                                   : written.error,
                           MessageIcon::Critical);
        return false;
    }
    return true;
}

UrlReplaceResult ReplaceInAddresses(DownloadList& list, const QString& find,
                                    const QString& replacement, bool allowSplit) {
    UrlReplaceResult result;
    // An empty find text returns an empty result and changes nothing.
    if (find.isEmpty()) return result;
    struct Change {
        RowId id;
        QString key;
    };
    std::vector<Change> changes;
    for (int r = 0; r < list.count(); ++r) {
        const QString& key = list.key(r);
        if (!key.contains(find, Qt::CaseInsensitive)) continue;
        QString newKey = key;
        newKey.replace(find, replacement, Qt::CaseInsensitive);
        // A replacement that reproduces the same text is no change and is skipped.
        if (newKey == key) continue;
        // A key that gains '|' splits into more addresses, as "a" to "a|b" goes from 1 to 2. The
        // row's name is collected for the question.
        if (AddressCount(newKey) > AddressCount(key)) result.splitKeys << list.name(r);
        changes.push_back({list.idOfRow(r), newKey});
    }
    // Returning here changes nothing, so the caller can ask and then run the whole replacement
    // again with splitting allowed.
    if (!result.splitKeys.isEmpty() && !allowSplit) return result;

    // A key another row holds may be given up by that row's own change, so refused changes are
    // tried again while any change succeeds; what is left keeps its key.
    for (bool progress = true; progress && !changes.empty();) {
        progress = false;
        std::vector<Change> refused;
        // For example, row A goes from "u1" to "u2" while row B, holding "u2", goes to "u3". If A
        // is refused on the first pass, B succeeds, and A succeeds on the next pass. The loop ends
        // on a pass with no success.
        for (const Change& c : changes) {
            const int r = list.rowOfId(c.id);
            if (r >= 0 && list.setKey(r, c.key)) {
                ++result.changedKeys;
                progress = true;
            } else {
                refused.push_back(c);
            }
        }
        changes = std::move(refused);
    }
    QList<int> keptRows;
    for (const Change& c : changes) keptRows << list.rowOfId(c.id);
    // Kept rows are reported in list order; an id no longer found gives -1, which sorts first and
    // is skipped.
    std::sort(keptRows.begin(), keptRows.end());
    for (int r : keptRows)
        if (r >= 0) result.keptKeys << list.name(r);

    // Tags are replaced on every matching row, whether or not that row's key changed.
    for (int r = 0; r < list.count(); ++r) {
        if (!list.tag(r).contains(find, Qt::CaseInsensitive)) continue;
        QString tag = list.tag(r);
        list.setTag(r, tag.replace(find, replacement, Qt::CaseInsensitive));
    }
    return result;
}

QString ReplaceDoneMessage(const UrlReplaceResult& result) {
    // For example, 12 kept keys give a count of 12, the first 10 names and then an ellipsis line.
    if (result.keptKeys.isEmpty()) return kReplaceDoneMessage;
    constexpr int kShown = 10;
    QString text = kReplaceDoneMessage +
                   QStringLiteral("\n\n以下%1项替换后的网址为空或与其他项相同，网址未作更改：")
                       .arg(result.keptKeys.size());
    for (int i = 0; i < result.keptKeys.size() && i < kShown; ++i)
        text += u'\n' + result.keptKeys.at(i);
    if (result.keptKeys.size() > kShown) text += QStringLiteral("\n……");
    return text;
}

QString SplitKeysQuestion(const QStringList& names) {
    return QStringLiteral("替换后，有%1项的网址会被“|”分成更多的下载地址（如：%2）。\n"
                          "确定要替换吗？")
        .arg(names.size())
        .arg(names.value(0));
}

bool 批量替换网址(DownloadList& list, const QString& find, const QString& replacement,
                  Dialogs& dialogs) {
    // A find text of only spaces is rejected with a message.
    if (TrimSpaces(find).isEmpty()) {
        dialogs.messageBox(kEnterTextMessage, MessageIcon::Critical);
        return false;
    }
    // This first pass either completes the replacement or, when any key would split, changes
    // nothing and returns the rows that would split. Only after a Yes does the second pass make
    // the changes.
    UrlReplaceResult result = ReplaceInAddresses(list, find, replacement, false);
    if (!result.splitKeys.isEmpty()) {
        if (dialogs.messageBox(SplitKeysQuestion(result.splitKeys), MessageIcon::Question,
                               MessageButtons::YesNo) != MessageAnswer::Yes)
            return false;
        result = ReplaceInAddresses(list, find, replacement, true);
    }
    dialogs.messageBox(ReplaceDoneMessage(result), MessageIcon::Information);
    return true;
}

} // namespace peldora
