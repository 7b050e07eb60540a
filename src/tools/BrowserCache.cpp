/*
 * Lists, copies and deletes browser cache files. ReadCacheEntryFile parses one entry file of the
 * simple cache for its address and body range. That feeds the rows GetCacheURLList shows and the
 * CopySource that CacheCopySource builds to copy only the body. listAllUsers instead walks the
 * same cache folder in every profile beside the home folder, using the prefix and suffix that
 * MakeCacheLayout splits off. Deletions go through deleteRow, which checks each path against the
 * folders of the latest listing, then prune empty folders and relist the same view, so a listing
 * must run before any deletion.
 */
#include "tools/BrowserCache.h"
#include "context/AppContext.h"
#include "common/FileHelpers.h"
#include "common/PathSeparator.h"
#include "common/Text.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QtEndian>
#include <algorithm>

namespace peldora {

namespace {

// The framing of an entry file (Chromium's simple cache): a 24-byte header (magic, version,
// key length, key hash, padding) and the key; then the body, closed by a 24-byte end record; then the
// stored response headers, optionally the key's SHA-256, and their end record, whose last
// field is the headers' length.
constexpr quint64 kInitialMagic = 0xfcfb6d1ba7725c30ULL;
constexpr quint64 kFinalMagic = 0xf4fa6f45970d41d8ULL;
constexpr qint64 kHeaderSize = 24;
constexpr qint64 kEndSize = 24;
// This flag bit of the final end record (the field at offset 8) says that a 32-byte key hash sits
// before that record.
constexpr quint32 kFlagKeySha256 = 2;
// These bounds cap the lengths read from the file, so a damaged length field cannot ask for a huge
// read.
constexpr qint64 kMaxKeyLength = 64 * 1024;
constexpr qint64 kMaxHeadersLength = 1024 * 1024;

const QString kUserPrefix = QStringLiteral("用户:");

// Callers pass buffers from ReadAt, which are exactly 24 bytes long for headers and end records,
// so every offset used stays inside them.
quint64 U64(const QByteArray& b, int at) { return qFromLittleEndian<quint64>(b.constData() + at); }
quint32 U32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }

QByteArray ReadAt(QFile& f, qint64 at, qint64 length) {
    // Any range outside the file, a failed seek, a short read or a zero length yields an empty
    // array, and callers treat that as failure.
    if (at < 0 || length < 0 || at + length > f.size() || !f.seek(at)) return {};
    const QByteArray bytes = f.read(length);
    return bytes.size() == length ? bytes : QByteArray();
}

// The value of one header in the stored response headers ("Name: value" pieces between NULs).
QByteArray StoredHeader(const QByteArray& headers, const QByteArray& name) {
    const QByteArray lower = headers.toLower();
    // The leading NUL anchors the match at the start of a piece, so "x-content-encoding" cannot
    // match "content-encoding". The search runs in a lower-cased copy whose offsets equal the
    // original's, because byte case mapping keeps the length.
    const QByteArray needle = '\0' + name.toLower() + ':';
    const qsizetype at = lower.indexOf(needle);
    if (at < 0) return {};
    const qsizetype start = at + needle.size();
    qsizetype end = headers.indexOf('\0', start);
    if (end < 0) end = headers.size();
    return headers.mid(start, end - start).trimmed();
}

QString CacheCountText(const QString& prefix, qsizetype count) {
    // For example, prefix "共有" and count 3 give "共有3 个文件".
    return prefix + QString::number(count) + QStringLiteral(" 个文件");
}

bool IsSymLink(const QString& path) { return QFileInfo(path).isSymLink(); }

void Walk(const QString& path, QStringList& out, bool descend, bool files) {
    if (!QDir::isAbsolutePath(path) || IsSymLink(path)) return;
    const QString folder = WithTrailingSep(path);
    QDir dir(folder);
    if (!dir.exists()) return;
    const bool root = QDir(folder).isRoot();
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDir::Name);
    QStringList folders;
    for (const QString& name : names) {
        // pagefile.sys is skipped at every depth, but RECYCLER only directly under a filesystem
        // root.
        if (EqualsNoCase(name, QStringLiteral("pagefile.sys"))) continue;
        if (root && name.toUpper() == QStringLiteral("RECYCLER")) continue;
        const QFileInfo info(folder + name);
        if (info.isSymLink()) continue; // never followed, never listed
        if (info.isDir()) {
            // Each level's folders are listed before any of them is entered, so a folder always
            // appears before its subfolders; 删除空文件夹 relies on this order.
            if (!files) out << folder + name;
            folders << folder + name;
        } else if (files && info.exists()) {
            out << folder + name;
        }
    }
    if (descend)
        for (const QString& sub : folders) Walk(sub, out, true, files);
}

} // namespace

std::optional<CacheEntryFile> ReadCacheEntryFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray header = ReadAt(f, 0, kHeaderSize);
    if (header.isEmpty() || U64(header, 0) != kInitialMagic) return std::nullopt;
    const qint64 keyLength = U32(header, 12);
    if (keyLength <= 0 || keyLength > kMaxKeyLength) return std::nullopt;
    const QByteArray key = ReadAt(f, kHeaderSize, keyLength);
    if (key.isEmpty()) return std::nullopt;
    CacheEntryFile entry;
    const QString keyText = QString::fromUtf8(key);
    entry.url = keyText.section(u' ', -1);
    // The key starts with markers of how the resource was requested ("1/0/"); the address
    // follows them.
    static const QRegularExpression markers(QStringLiteral("^(?:[0-9]+/)+(?=[A-Za-z][A-Za-z0-9+.-]*:)"));
    entry.url.remove(markers);
    if (entry.url.isEmpty()) return std::nullopt;

    // The body's framing, from the end of the file backwards; a file cut off or still being
    // written gives the address alone.
    const qint64 size = f.size();
    const QByteArray end0 = ReadAt(f, size - kEndSize, kEndSize);
    if (end0.isEmpty() || U64(end0, 0) != kFinalMagic) return entry;
    const qint64 headersLength = U32(end0, 16);
    if (headersLength > kMaxHeadersLength) return entry;
    const qint64 sha = (U32(end0, 8) & kFlagKeySha256) ? 32 : 0;
    // Worked: take a 1000-byte file, a 40-byte key, 200 bytes of headers and the hash flag. The
    // headers start at 1000-24-32-200 = 744, and the body ends at 720 and starts at 24+40 = 64, so
    // it is 656 bytes long.
    const qint64 headersStart = size - kEndSize - sha - headersLength;
    const qint64 bodyEnd = headersStart - kEndSize;
    const qint64 bodyStart = kHeaderSize + keyLength;
    if (bodyEnd < bodyStart) return entry;
    // The body's own end record must also carry the final magic before the body range is set.
    const QByteArray end1 = ReadAt(f, bodyEnd, kEndSize);
    if (end1.isEmpty() || U64(end1, 0) != kFinalMagic) return entry;
    entry.bodyOffset = bodyStart;
    entry.bodyLength = bodyEnd - bodyStart;
    const QByteArray headers = ReadAt(f, headersStart, headersLength);
    entry.contentEncoding = StoredHeader(headers, "content-encoding");
    return entry;
}

CopySource CacheCopySource(const QString& filePath) {
    // The whole file under its own name is the result when the entry cannot be parsed or its body
    // range is unknown.
    CopySource source = CopySource::File(filePath);
    const std::optional<CacheEntryFile> entry = ReadCacheEntryFile(filePath);
    if (!entry || !entry->bodyKnown()) return source;
    source.offset = entry->bodyOffset;
    source.length = entry->bodyLength;
    const QByteArray encoding = entry->contentEncoding.toLower();
    // Only these encodings are passed on for decoding; with any other, the body is copied as
    // stored.
    if (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate")
        source.contentEncoding = encoding;
    // The name comes from the last path segment of the address, decoded and made file-safe. An
    // address ending in "/" gives no name, so the entry file's own name stays.
    const QString name = SanitizeFileName(QUrl(entry->url).fileName(QUrl::FullyDecoded));
    if (!name.isEmpty()) source.name = name;
    return source;
}

QString TypeFromAddress(const QString& address) {
    QString s = address;
    qsizetype at = s.indexOf(QStringLiteral("://"));
    if (at >= 0) {
        s = s.mid(at + 3);
        at = s.indexOf(QStringLiteral("://"));
        if (at >= 0) s = s.left(at);
    }
    s.replace(u'/', u'\\');
    s = s.mid(s.lastIndexOf(u'\\') + 1);
    const auto cutAt = [&s](const QString& chars) {
        for (qsizetype i = 0; i < s.size(); ++i)
            if (chars.contains(s.at(i))) {
                s.truncate(i);
                return;
            }
    };
    // The cuts run in order: first fragment and control characters, then characters not allowed in
    // file names, then the query.
    cutAt(QStringLiteral("#\b\t\n\r"));
    cutAt(QStringLiteral(":*<>|\"'"));
    cutAt(QStringLiteral("=?"));
    const qsizetype dot = s.lastIndexOf(u'.');
    if (dot < 0) return {};
    const QString type = TrimSpaces(s.mid(dot + 1));
    return type.size() < 7 ? type : QString();
}

void ListFolders(const QString& path, QStringList& out, bool descend) {
    Walk(path, out, descend, false);
}

void ListFiles(const QString& path, QStringList& out, bool descend) {
    Walk(path, out, descend, true);
}

void 强制删除(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        QFile::remove(path); // the link, not what it points at
        return;
    }
    if (!info.exists() || info.isDir()) return;
    // Owner read and write are added before removing, and a file still present after a failed
    // removal is tried once more.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner |
                                    QFileDevice::ReadOwner);
    if (!QFile::remove(path) && QFileInfo::exists(path)) QFile::remove(path);
}

CacheLayout MakeCacheLayout(const QString& myCacheFolder, const QString& homeFolder) {
    CacheLayout layout;
    layout.myCacheFolder = QDir::cleanPath(myCacheFolder);
    const QString home = QDir::cleanPath(homeFolder);
    // The cache folder must lie below home; otherwise the layout has no profiles root, and
    // listAllUsers lists nothing.
    if (home.isEmpty() || !layout.myCacheFolder.startsWith(WithTrailingSep(home))) return layout;
    const qsizetype sep = home.lastIndexOf(QChar(kPathSep));
    if (sep < 0) return layout;
    layout.profilesRoot = home.left(sep + 1);
    // Worked with "/" as separator: cache "/home/u1/.cache/app/Cache" and home "/home/u1" give
    // profiles root "/home/" and suffix "/.cache/app/Cache".
    layout.suffix = layout.myCacheFolder.mid(home.size());
    return layout;
}

// ---- ListView1 ------------------------------------------------------------------------------

int CacheListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CacheListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant CacheListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const CacheRow& row = m_rows.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case 0: return row.text;
        case 1: return row.type;
        case 2: return row.size < 0 ? QString() : QString::number(row.size);
        case 3: return row.filePath;
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == 2)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant CacheListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        static const QString captions[4] = {QStringLiteral("URL"), QStringLiteral("TYPE"),
                                            QStringLiteral("SIZE(Byte)"),
                                            QStringLiteral("FilePath")};
        return section >= 0 && section < 4 ? captions[section] : QVariant();
    }
    if (role == Qt::TextAlignmentRole && section == 2)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

void CacheListModel::setRows(QList<CacheRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CacheListModel::sortByColumn(int column) {
    // Columns here count from 1: 1 is the address, 2 the type, 3 the size (compared as numbers)
    // and 4 the file path; any other value is ignored.
    if (column < 1 || column > 4) return;
    m_sortColumn = column;
    // The order flips on every call after the first, whether or not the column changed; the first
    // sort is ascending.
    m_order = m_sorted && m_order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sorted = true;
    const bool ascending = m_order == Qt::AscendingOrder;
    const auto text = [column](const CacheRow& r) {
        return column == 1 ? r.text : column == 2 ? r.type : r.filePath;
    };
    beginResetModel();
    // The sort is stable, so rows equal in this column keep the order of the previous sort.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const CacheRow& a, const CacheRow& b) {
        if (column == 3) return ascending ? a.size < b.size : b.size < a.size;
        const int c = QString::compare(text(a), text(b), Qt::CaseInsensitive);
        return ascending ? c < 0 : c > 0;
    });
    endResetModel();
}

// ---- fIEcache -------------------------------------------------------------------------------

BrowserCacheViewer::BrowserCacheViewer(AppContext& ctx, CacheLayout layout, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_layout(std::move(layout)) {}

void BrowserCacheViewer::GetCacheURLList() {
    QList<CacheRow> rows;
    QStringList files;
    ListFiles(m_layout.myCacheFolder, files, false);
    for (const QString& file : files) {
        // Only the top level of the cache folder is listed, and only "_0" streams, one per entry.
        if (!file.endsWith(QStringLiteral("_0"))) continue;
        const std::optional<CacheEntryFile> entry = ReadCacheEntryFile(file);
        if (!entry) continue; // not a cache entry: the cache would not report it
        CacheRow row;
        row.text = entry->url;
        row.type = TypeFromAddress(entry->url);
        row.filePath = file;
        // Without known body framing, the size of the whole entry file is shown.
        row.size = entry->bodyKnown() ? entry->bodyLength : QFileInfo(file).size();
        rows << row;
    }
    m_list.setRows(rows);
    m_label1 = CacheCountText(QStringLiteral("共有"), rows.size());
    m_viewMark = kMyCacheMark;
    emit changed();
}

void BrowserCacheViewer::listAllUsers() {
    m_profileFolders.clear();
    m_cacheSubfolders.clear();
    m_userFolders.clear();
    if (!m_layout.profilesRoot.isEmpty()) ListFolders(m_layout.profilesRoot, m_profileFolders, false);
    for (const QString& profile : m_profileFolders) {
        const QString folder = profile + m_layout.suffix;
        if (!FolderExists(folder) || IsSymLink(folder)) continue;
        // m_userFolders also bounds what insideCache accepts, so deletions follow the latest
        // listing.
        m_userFolders << qMakePair(QFileInfo(profile).fileName(), folder);
        // Every subfolder of each user cache is remembered so that 删除空文件夹 can try it after
        // deletions.
        ListFolders(folder, m_cacheSubfolders, true);
    }
    QList<CacheRow> rows;
    // Each row shows the profile folder's name after "用户:"; its type comes from the file path, and
    // files at every depth are listed.
    for (const auto& [user, folder] : m_userFolders) {
        QStringList files;
        ListFiles(folder, files, true);
        for (const QString& file : files) {
            CacheRow row;
            row.text = kUserPrefix + user;
            row.type = TypeFromAddress(file);
            row.size = QFileInfo(file).size();
            row.filePath = file;
            rows << row;
        }
    }
    m_list.setRows(rows);
    m_label1 = CacheCountText(QStringLiteral("共有"), rows.size());
    m_viewMark = kAllCachesMark;
    emit changed();
}

bool BrowserCacheViewer::insideCache(const QString& path) const {
    // Compared on resolved paths, so a path through a link cannot lead outside.
    const QString parent = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (parent.isEmpty()) return false;
    QStringList roots{m_layout.myCacheFolder};
    for (const auto& uf : m_userFolders) roots << uf.second;
    for (const QString& root : roots) {
        const QString canonical = QFileInfo(root).canonicalFilePath();
        if (canonical.isEmpty()) continue;
        // The trailing separator keeps "/x/Cache2" from passing as inside "/x/Cache".
        if (parent == canonical || parent.startsWith(WithTrailingSep(canonical))) return true;
    }
    return false;
}

void BrowserCacheViewer::deleteRow(const CacheRow& row) {
    // Rows from listAllUsers carry the user prefix; files of theirs whose type is "txt" are kept.
    if (row.text.startsWith(kUserPrefix)) {
        if (!row.filePath.isEmpty() && row.type.toLower() != QStringLiteral("txt") &&
            insideCache(row.filePath))
            强制删除(row.filePath);
        return;
    }
    // Entries without an address, or whose address mentions cookies, are kept.
    if (row.text.isEmpty() || row.text.contains(QStringLiteral("cookie"), Qt::CaseInsensitive))
        return;
    if (row.filePath.isEmpty() || !insideCache(row.filePath)) return;
    // The entry leaves the cache with its other streams ("<hash>_1", "<hash>_s").
    const QString stem = row.filePath.left(row.filePath.size() - 2);
    if (row.filePath.endsWith(QStringLiteral("_0")))
        for (const char* other : {"_1", "_s"}) 强制删除(stem + QLatin1String(other));
    强制删除(row.filePath);
}

void BrowserCacheViewer::删除空文件夹() {
    // The list is walked backwards, so subfolders, which are listed after their parents, go first,
    // and a parent emptied by them can go too.
    for (qsizetype i = m_cacheSubfolders.size() - 1; i >= 0; --i) {
        const QString& folder = m_cacheSubfolders.at(i);
        if (folder.isEmpty() || IsSymLink(folder) || !FolderExists(folder)) continue;
        QDir().rmdir(folder); // only an empty folder goes
    }
}

void BrowserCacheViewer::listAgain() {
    if (m_viewMark == kMyCacheMark)
        GetCacheURLList();
    else if (m_viewMark == kAllCachesMark)
        listAllUsers();
}

void BrowserCacheViewer::deleteRows(const QList<int>& rows) {
    // Indices refer to the rows as listed before any deletion, and indices out of range are
    // skipped.
    const QList<CacheRow> all = m_list.rows();
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    for (int i : sorted)
        if (i >= 0 && i < all.size()) deleteRow(all.at(i));
    删除空文件夹();
    listAgain();
}

void BrowserCacheViewer::deleteAll() {
    for (const CacheRow& row : m_list.rows()) deleteRow(row);
    删除空文件夹();
    listAgain();
}

QList<CopySource> BrowserCacheViewer::copySources(const QList<int>& rows) const {
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    QList<CopySource> sources;
    // Sorting the indices makes the copies follow the list order; rows without a path are skipped.
    for (int i : sorted)
        if (i >= 0 && i < m_list.rows().size() && !m_list.rows().at(i).filePath.isEmpty())
            sources << CacheCopySource(m_list.rows().at(i).filePath);
    return sources;
}

QString BrowserCacheViewer::copyCaption(int files) {
    return QStringLiteral("复制文件：") + QString::number(files) + QStringLiteral(" 个文件...");
}

void ClearBrowserCache(AppContext& ctx, const CacheLayout& layout, bool showMessage) {
    BrowserCacheViewer viewer(ctx, layout);
    // The user's own cache is cleared first, then every profile's cache. Each deleteAll relists,
    // and the next listing replaces that result.
    viewer.GetCacheURLList();
    viewer.deleteAll();
    viewer.listAllUsers();
    viewer.deleteAll();
    if (showMessage) ctx.dialogs.messageBox(kCacheClearedMessage, MessageIcon::Information);
}

} // namespace peldora
