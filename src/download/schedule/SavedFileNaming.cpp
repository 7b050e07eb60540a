#include "download/schedule/SavedFileNaming.h"
#include "common/FileHelpers.h"
#include "common/FolderFile.h"
#include "common/PathSeparator.h"
#include "common/Text.h"
#include "download/list/DownloadList.h"

#include <QFileInfo>

namespace peldora {

namespace {

QString DotType(const QString& type) {
    return type.isEmpty() ? QString() : u'.' + type;
}

// Digits enough for any counter a folder can reach, few enough that counting on never
// overflows.
constexpr qsizetype kMaxCounterDigits = 18;

// "[7]" style counters: the text between the brackets, trimmed, made of digits only.
bool ReadCounter(const QString& text, qint64* value) {
    const QString t = TrimSpaces(text);
    if (t.isEmpty() || t.size() > kMaxCounterDigits) return false;
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return false;
    bool ok = false;
    *value = t.toLongLong(&ok);
    return ok;
}

QString Counter(qint64 n) {
    return QStringLiteral("[%1]").arg(n, 3, 10, QChar(u'0'));
}

} // namespace

bool 确定是需要下载(DownloadList& list, int row, SameNamePolicy policy) {
    if (!list.isValidRow(row)) return true;
    const QString path = list.RowFilePath(row);
    // A link under the row's name counts as the file being there, even when it points nowhere.
    if (policy != SameNamePolicy::Skip || path.isEmpty() || !NameTaken(LocalFilePath(path)))
        return true;
    list.setStatus(row, RowStatus::Completed);
    list.setProgress(row, RowProgress::OnDisk(QFileInfo(path).size(), QStringLiteral("已存在，跳过")));
    return false;
}

SavePath 重命名保存路径(const QString& folder, const QString& name, const QString& type,
                        SameNamePolicy policy, const std::function<bool(const QString&)>& taken) {
    // A name is taken by anything on disk, a link too (even one that points nowhere), and by
    // what `taken` holds (a transfer still writing it).
    const auto held = [&taken](const QString& path) { return taken && taken(path); };
    const auto FileExists = [&held](const QString& path) {
        return NameTaken(LocalFilePath(path)) || held(path);
    };
    const QString dir = WithTrailingSep(folder);
    const QString dotType = DotType(type);
    QString base = SanitizeFileName(name);
    // No folder, or nothing that names a file inside it: no target, so nothing is written to
    // the root or beside the folder.
    if (TrimSpaces(folder).isEmpty() || !NamesFileInFolder(base + dotType)) return {QString(), base};
    // Overwrite replaces what is on disk, but never a file another row's transfer is writing.
    if (policy == SameNamePolicy::Overwrite ? !held(dir + base + dotType)
                                            : !FileExists(dir + base + dotType))
        return {dir + base + dotType, base};

    // A counter counts only where it ends the name: "report [12] draft" is a name, not
    // "report" with a counter.
    qint64 n = 0;
    const qsizetype open = base.lastIndexOf(u'[');
    const qsizetype close = base.size() - 1;
    const bool counted = open >= 0 && base.endsWith(u']') &&
                         ReadCounter(base.mid(open + 1, close - open - 1), &n);
    if (counted)
        base.truncate(open);
    else
        n = 0;
    base.replace(u'[', u'『').replace(u']', u'』');

    // A name that was only a counter keeps one: an empty name would be the folder itself or
    // a hidden ".type".
    QString finalName = n != 0 || (counted && base.isEmpty()) ? base + Counter(n) : base;
    while (FileExists(dir + finalName + dotType)) finalName = base + Counter(++n);
    return {dir + finalName + dotType, finalName};
}

} // namespace peldora
