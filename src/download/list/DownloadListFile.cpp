#include "download/list/DownloadListFile.h"
#include "context/AppContext.h"
#include "context/KeepList.h"
#include "common/FileHelpers.h"
#include "common/FolderFile.h"
#include "common/PathSeparator.h"
#include "download/list/OwnFiles.h"
#include "record/RecordKeptFields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace peldora {

namespace {

QString StatusName(RowStatus s) {
    switch (s) {
    case RowStatus::Waiting: return QStringLiteral("waiting");
    case RowStatus::Downloading: return QStringLiteral("downloading");
    case RowStatus::Completed: return QStringLiteral("completed");
    case RowStatus::Failed: return QStringLiteral("failed");
    }
    return QStringLiteral("waiting");
}

RowStatus StatusOf(const QString& name) {
    if (name == u"downloading") return RowStatus::Downloading;
    if (name == u"completed") return RowStatus::Completed;
    if (name == u"failed") return RowStatus::Failed;
    return RowStatus::Waiting;
}

using Row = DownloadListRow;
#define TEXT(field, member)                                                                   \
    KeptField<Row> {                                                                           \
        field, [](const Row& r) { return r.member; },                                          \
            [](Row& r, const QString& v) { r.member = v; }                                     \
    }
// The three progress cells keep the texts they showed.
#define PROGRESS(field, text, read)                                                            \
    KeptField<Row> {                                                                           \
        field, [](const Row& r) { return r.progress.text(); },                                 \
            [](Row& r, const QString& v) { r.progress.read(v); }                               \
    }

} // namespace

const std::vector<KeptField<DownloadListRow>>& DownloadRowFields() {
    static const std::vector<KeptField<Row>> fields = [] {
        std::vector<KeptField<Row>> f = {
        {"key", [](const Row& r) { return r.key; }, [](Row& r, const QString& v) { r.key = v; }},
        TEXT("name", name),
        TEXT("type", type),
        PROGRESS("size", sizeText, readSizeText),
        PROGRESS("received", receivedText, readReceivedText),
        PROGRESS("percent", percentText, readPercentText),
        TEXT("folder", folder),
        {"tag", [](const Row& r) { return r.tag; }, [](Row& r, const QString& v) { r.tag = v; }},
        {"status", [](const Row& r) { return StatusName(r.status); },
         [](Row& r, const QString& v) { r.status = StatusOf(v); }},
        // The file this program put in place for the row, so a reset after a restart still
        // deletes only that file.
        {"writtenPath", [](const Row& r) { return r.writtenPath; },
         [](Row& r, const QString& v) { r.writtenPath = v; }},
        {"writtenSize",
         [](const Row& r) { return r.writtenPath.isEmpty() ? QString() : QString::number(r.writtenSize); },
         [](Row& r, const QString& v) { r.writtenSize = v.toLongLong(); }},
        {"writtenModified",
         [](const Row& r) {
             return r.writtenPath.isEmpty() ? QString()
                                            : r.writtenModified.toUTC().toString(Qt::ISODateWithMs);
         },
         [](Row& r, const QString& v) { r.writtenModified = QDateTime::fromString(v, Qt::ISODateWithMs); }},
        };
        AppendRecordFields(f);
        return f;
    }();
    return fields;
}

#undef TEXT
#undef PROGRESS

QByteArray EncodeDownloadList(const std::vector<DownloadListRow>& rows, const KeptExtras& extras) {
    return EncodeKeptList(QStringLiteral("download"), rows, DownloadRowFields(), extras);
}

std::optional<KeptListContents<DownloadListRow>> DecodeDownloadList(const QByteArray& bytes,
                                                                    KeptRefusal* refusal) {
    return DecodeKeptList<DownloadListRow>(bytes, QStringLiteral("download"), DownloadRowFields(),
                                           refusal);
}

namespace {

// Removes what killed transfers left in a folder a restored row names: only files of the
// temporary name our transfers write under, only plain files (a link of that name is left, and
// so is what it points at), and only in a folder reached without passing a link. A kept list is
// read back as it was written, and whoever wrote it could name any folder.
void RemoveLeftovers(const QString& folder) {
    const QString path = LocalFilePath(folder);
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return;
    const QString clean = QDir::cleanPath(path);
    const QFileInfo info(clean);
    if (info.isSymLink() || !info.isDir() || info.canonicalFilePath() != clean) return;
    const QDir dir(clean);
    for (const QString& entry : dir.entryList({QStringLiteral(".peldora-*.part")},
                                              QDir::Files | QDir::Hidden | QDir::System)) {
        if (!IsFolderFileLeftover(entry)) continue;
        const QFileInfo file(dir.filePath(entry));
        if (file.isSymLink() || !file.isFile()) continue;
        QFile::remove(file.filePath());
    }
}

} // namespace

void PrepareRestoredRows(std::vector<DownloadListRow>& rows) {
    QSet<QString> cleaned;
    for (DownloadListRow& row : rows) {
        if (row.status != RowStatus::Downloading) continue;
        row.status = RowStatus::Waiting;
        row.progress = {};
        // A transfer writes under a temporary name in the row's folder and renames the file only
        // when it is complete; what a killed transfer left there is removed.
        const QString folder = row.folder;
        if (folder.isEmpty() || cleaned.contains(folder)) continue;
        cleaned.insert(folder);
        RemoveLeftovers(folder);
    }
}

QString DownloadListFilePath(const AppContext& ctx) {
    return WithTrailingSep(ctx.dataFolder) + QStringLiteral("download-list.json");
}

std::unique_ptr<KeptListStore> KeepDownloadList(AppContext& ctx, DownloadList& list) {
    return KeepList(
        ctx, &list, DownloadListFilePath(ctx), QStringLiteral("下载列表"),
        [](const QByteArray& bytes) { return DecodeDownloadList(bytes); },
        [&list](std::vector<DownloadListRow> rows) {
            PrepareRestoredRows(rows);
            list.RestoreRows(std::move(rows));
            ForgetForeignWrittenFiles(list);
        },
        [&list] { return list.SnapshotRows(); }, EncodeDownloadList);
}

} // namespace peldora
