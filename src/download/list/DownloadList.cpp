/*
 * Holds the download rows as owned pointers in list order and presents them as a flat seven-column
 * table model. The key index and the per-status counts are updated at once by every add, removal
 * and status change. The map from identity to row number is only marked stale after removals and
 * reorders, and is rebuilt on the next lookup. Sorting builds one text per row and applies the
 * resulting permutation through PermuteRows, which also moves persistent indexes. Each setter
 * signals only the cells and roles it touched.
 */
#include "download/list/DownloadList.h"
#include "common/FileHelpers.h"
#include "common/PathSeparator.h"
#include "common/Text.h"
#include "download/list/StatusIcons.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace peldora {

namespace {

// One design width per column, in DownloadColumn order.
const int kColumnWidthsTwips[kDownloadColumnCount] = {10583, 1411, 1940, 1940, 1411, 10583, 2540};

// Twelve-digit zero padding, so that numbers compare as text in their numeric order.
QString PaddedNumber(double v) {
    // The value is rounded to the nearest integer and its magnitude padded to 12 digits, so 45.6
    // gives "000000000046". A negative value gets a leading "-".
    const qint64 n = std::llround(v);
    const QString digits = QStringLiteral("%1").arg(n < 0 ? -n : n, 12, 10, QChar(u'0'));
    return n < 0 ? QStringLiteral("-") + digits : digits;
}

// The number a cell of a numeric column holds; the percent column's cells carry a "%".
std::optional<double> NumericCellValue(int column, const QString& cell) {
    // Every "%" is removed first, so "45%" reaches CellNumber as "45".
    return CellNumber(column == ColPercent ? QString(cell).remove(u'%') : cell);
}

// The sort text of one cell: numbers padded, anything else as it stands.
QString NumericSortText(int column, const QString& cell) {
    const auto v = NumericCellValue(column, cell);
    // A cell that is not a number, such as a status word, keeps its own text and is compared as
    // text against the padded numbers.
    return v ? PaddedNumber(*v) : cell;
}

bool IsNumericColumn(int column) {
    return column == ColSize || column == ColReceived || column == ColPercent;
}

} // namespace

QString 选择url(const QString& key) {
    // "a|b|c" gives "a". A key without "|", the empty key included, comes back whole.
    const qsizetype bar = key.indexOf(u'|');
    return bar < 0 ? key : key.left(bar);
}

DownloadList::DownloadList(QObject* parent) : QAbstractTableModel(parent) {}

int DownloadList::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent has no children.
    return parent.isValid() ? 0 : count();
}

int DownloadList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kDownloadColumnCount;
}

QVariant DownloadList::data(const QModelIndex& index, int role) const {
    // An invalid index or a row outside the list answers an empty variant for every role.
    if (!index.isValid() || !isValidRow(index.row())) return {};
    const DownloadListRow& r = *m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return CellText(r, index.column());
    case Qt::TextAlignmentRole:
        // Cells take their alignment from the header: right for the numeric columns, left for the
        // rest.
        return headerData(index.column(), Qt::Horizontal, role);
    case Qt::DecorationRole:
        if (index.column() == ColName) return RowStatusIcon(r.status);
        return {};
    case StatusRole:
        return int(r.status);
    case PercentRole:
        // When percentWord is set, the answer is -1. Otherwise the percent is clamped to [-1,
        // 100], so a stored 130 is shown as 100.
        return r.progress.percentWord.isEmpty() ? std::clamp(r.progress.percent, -1, 100) : -1;
    case Qt::ToolTipRole:
        if (index.column() == ColName) {
            // The record summary and the note, with empty parts dropped. The name is put above
            // them only when something remains, and otherwise there is no tooltip.
            QStringList lines{RecordSummary(r.record), r.recordNote};
            lines.removeAll(QString());
            const QString summary = lines.join(u'\n');
            if (!summary.isEmpty()) return r.name + u'\n' + summary;
        }
        return {};
    default:
        return {};
    }
}

QVariant DownloadList::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections outside the seven columns are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= kDownloadColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return ColumnHeader(section);
    if (role == Qt::TextAlignmentRole)
        return int((IsNumericColumn(section) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags DownloadList::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

QString DownloadList::ColumnHeader(int column) {
    static const QString headers[kDownloadColumnCount] = {
        QStringLiteral("名称"),     QStringLiteral("类型"),   QStringLiteral("文件大小"),
        QStringLiteral("已下载数"), QStringLiteral("百分比"), QStringLiteral("保存路径"),
        QStringLiteral("B")};
    return column >= 0 && column < kDownloadColumnCount ? headers[column] : QString();
}

int DownloadList::ColumnWidthTwips(int column) {
    return column >= 0 && column < kDownloadColumnCount ? kColumnWidthsTwips[column] : 0;
}

bool DownloadList::AddRow(const NewDownloadRow& row) {
    // Rows with an empty key or a duplicate key are refused before any signal.
    if (row.key.isEmpty() || ContainsKey(row.key)) return false;
    auto r = std::make_unique<DownloadListRow>();
    // Identities start at 1 and only grow, so 0 never names a row and an identity is never given
    // out twice.
    r->id = ++m_lastId;
    r->name = row.name;
    r->type = row.type;
    r->folder = row.folder;
    r->key = row.key;
    r->tag = row.tag;
    r->record = row.record;
    const int at = count();
    beginInsertRows({}, at, at);
    m_rowOfKey.insert(row.key, r.get());
    // While the map is exact, the new last row's position is simply `at`, so no rebuild is needed.
    // While it is stale, the next rebuild picks the new row up.
    if (!m_positionsStale) m_positionOfId.insert(r->id, at);
    m_rows.push_back(std::move(r));
    // A new row has the default status Waiting, so it is counted there.
    countStatus(RowStatus::Waiting, +1);
    endInsertRows();
    return true;
}

QString DownloadList::CellText(const DownloadListRow& row, int column) {
    switch (column) {
    case ColName: return row.name;
    case ColType: return row.type;
    case ColSize: return row.progress.sizeText();
    case ColReceived: return row.progress.receivedText();
    case ColPercent: return row.progress.percentText();
    case ColFolder: return row.folder;
    default: return {};
    }
}

// Writes the field through the member pointer and signals that one cell, but only when the value
// really differs.
void DownloadList::setField(int r, QString DownloadListRow::*field, int column,
                            const QString& value) {
    if (!isValidRow(r)) return;
    QString& cell = (*m_rows[r]).*field;
    if (cell == value) return;
    cell = value;
    const QModelIndex at = index(r, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

void DownloadList::setName(int r, const QString& name) {
    setField(r, &DownloadListRow::name, ColName, name);
}

void DownloadList::setType(int r, const QString& type) {
    setField(r, &DownloadListRow::type, ColType, type);
}

void DownloadList::setFolder(int r, const QString& folder) {
    setField(r, &DownloadListRow::folder, ColFolder, folder);
}

void DownloadList::setProgress(int r, const RowProgress& progress) {
    // The size, received and percent columns are adjacent, so one range signal covers all three,
    // PercentRole included.
    if (!isValidRow(r) || m_rows[r]->progress == progress) return;
    m_rows[r]->progress = progress;
    emit dataChanged(index(r, ColSize), index(r, ColPercent), {Qt::DisplayRole, PercentRole});
}

void DownloadList::setWrittenFile(int r, const QString& path, qint64 size,
                                  const QDateTime& modified) {
    if (!isValidRow(r)) return;
    DownloadListRow& row = *m_rows[r];
    row.writtenPath = path;
    // An empty path also resets the size to -1 and the time to null. Nothing is signalled because
    // no cell shows these fields.
    row.writtenSize = path.isEmpty() ? -1 : size;
    row.writtenModified = path.isEmpty() ? QDateTime() : modified;
}

void DownloadList::setStatus(int r, RowStatus status) {
    if (!isValidRow(r) || m_rows[r]->status == status) return;
    // The count moves from the old status to the new one. Setting the same status returns earlier
    // and leaves the counts untouched.
    countStatus(m_rows[r]->status, -1);
    countStatus(status, +1);
    m_rows[r]->status = status;
    const QModelIndex at = index(r, ColName);
    emit dataChanged(at, at, {Qt::DecorationRole, StatusRole});
}

bool DownloadList::setKey(int r, const QString& key) {
    if (!isValidRow(r) || key.isEmpty()) return false;
    DownloadListRow& row = *m_rows[r];
    // Setting the row's own key is accepted without change. A key held by another row is refused
    // before anything moves.
    if (row.key == key) return true;
    if (ContainsKey(key)) return false;
    // The row stays where it is, so only the key index changes and positions stay valid. The key
    // is not shown in any column, so nothing is signalled.
    m_rowOfKey.remove(row.key);
    row.key = key;
    m_rowOfKey.insert(key, &row);
    return true;
}

void DownloadList::setTag(int r, const QString& tag) {
    // The tag is not shown in the table, so no signal is sent.
    if (isValidRow(r)) m_rows[r]->tag = tag;
}

void DownloadList::setRecord(int r, const ArticleRecord& record) {
    if (!isValidRow(r)) return;
    // There is no equality test here, so the tooltip is signalled on every call.
    m_rows[r]->record = record;
    const QModelIndex cell = index(r, ColName);
    emit dataChanged(cell, cell, {Qt::ToolTipRole});
}

void DownloadList::setRecordNote(int r, const QString& note) {
    if (!isValidRow(r) || m_rows[r]->recordNote == note) return;
    m_rows[r]->recordNote = note;
    const QModelIndex cell = index(r, ColName);
    emit dataChanged(cell, cell, {Qt::ToolTipRole});
}

int DownloadList::RowOfKey(const QString& key) const {
    const DownloadListRow* row = m_rowOfKey.value(key);
    // The lookup goes from key to row pointer, then to identity, then to its current position.
    return row ? rowOfId(row->id) : -1;
}

int DownloadList::rowOfId(RowId id) const {
    // Identity 0 answers -1 without forcing a rebuild.
    if (id == 0) return -1;
    // The first lookup after a removal or reorder pays one O(n) rebuild; later lookups are hash
    // reads.
    if (m_positionsStale) rebuildPositions();
    return m_positionOfId.value(id, -1);
}

// Counts and the key index become exact at once, but positions are only marked stale, since every
// row behind the removed one would shift.
void DownloadList::forgetRow(const DownloadListRow& row) {
    countStatus(row.status, -1);
    m_rowOfKey.remove(row.key);
    m_positionsStale = true;
}

void DownloadList::RemoveRowAt(int r) {
    if (!isValidRow(r)) return;
    beginRemoveRows({}, r, r);
    forgetRow(*m_rows[r]);
    m_rows.erase(m_rows.begin() + r);
    endRemoveRows();
}

int DownloadList::RemoveRowsWhere(const std::function<bool(const DownloadListRow&)>& matches) {
    // Many scattered rows (every second row of 20,000) would cost a removal signal, a move of
    // the rows behind and a view update per run: the list is then compacted in one pass and
    // the views start over.
    std::vector<char> match(m_rows.size());
    // Counts maximal runs of matching rows: the pattern 1,1,0,1 has 2 runs.
    int runs = 0;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        match[r] = matches(*m_rows[r]) ? 1 : 0;
        runs += match[r] && (r == 0 || !match[r - 1]);
    }
    if (runs == 0) return 0;
    // From 33 runs upward, the model is reset once instead of signalling each run.
    if (runs > kMaxRemovalRuns) {
        beginResetModel();
        size_t kept = 0;
        // Kept rows slide forward in their order. Matched rows are forgotten before resize drops
        // their pointers.
        for (size_t r = 0; r < m_rows.size(); ++r) {
            if (match[r])
                forgetRow(*m_rows[r]);
            else
                m_rows[kept++] = std::move(m_rows[r]);
        }
        const int removed = int(m_rows.size() - kept);
        m_rows.resize(kept);
        endResetModel();
        return removed;
    }
    // Otherwise runs of adjacent matching rows go in one step each, from the end so that the
    // row numbers still to be visited stay valid.
    const auto matchesRow = [&](int r) { return match[r] != 0; };
    int removed = 0;
    // The scan goes back from the last row: with rows 2, 3 and 6 matching, 6 goes first, then 2..3
    // as one run.
    for (int end = count() - 1; end >= 0;) {
        if (!matchesRow(end)) {
            --end;
            continue;
        }
        int begin = end;
        while (begin > 0 && matchesRow(begin - 1)) --begin;
        beginRemoveRows({}, begin, end);
        for (int r = begin; r <= end; ++r) forgetRow(*m_rows[r]);
        m_rows.erase(m_rows.begin() + begin, m_rows.begin() + end + 1);
        endRemoveRows();
        removed += end - begin + 1;
        // The scan resumes just below the removed run. Row numbers below it have not shifted.
        end = begin - 1;
    }
    return removed;
}

void DownloadList::Clear() {
    beginResetModel();
    m_rows.clear();
    m_rowOfKey.clear();
    m_positionOfId.clear();
    // An empty map is exact, so it is not stale. m_lastId is kept, so identities are not reused
    // after a clear.
    m_positionsStale = false;
    m_counts = {};
    endResetModel();
}

void DownloadList::RestoreRows(std::vector<DownloadListRow> rows) {
    beginResetModel();
    m_rows.clear();
    m_rowOfKey.clear();
    m_positionOfId.clear();
    // Positions are built on the first lookup after the restore.
    m_positionsStale = true;
    m_counts = {};
    m_rows.reserve(rows.size());
    m_rowOfKey.reserve(qsizetype(rows.size()));
    for (DownloadListRow& r : rows) {
        // For each key only the first row survives; later duplicates and rows with an empty key
        // are dropped.
        if (r.key.isEmpty() || m_rowOfKey.contains(r.key)) continue;
        auto row = std::make_unique<DownloadListRow>(std::move(r));
        // Any identity the kept row carried is replaced by a fresh one.
        row->id = ++m_lastId;
        countStatus(row->status, +1);
        m_rowOfKey.insert(row->key, row.get());
        m_rows.push_back(std::move(row));
    }
    endResetModel();
}

std::vector<DownloadListRow> DownloadList::SnapshotRows() const {
    std::vector<DownloadListRow> out;
    out.reserve(m_rows.size());
    for (const auto& row : m_rows) out.push_back(*row);
    return out;
}

bool DownloadList::PermuteRows(const std::vector<int>& order) {
    const int n = count();
    // A size mismatch is refused before any signal, leaving the order as it was.
    if (int(order.size()) != n) return false;
    std::vector<int> newRowOf(n, -1);
    for (int i = 0; i < n; ++i) {
        const int from = order[i];
        // newRowOf maps an old row to its new row: order {2,0,1} gives {1,2,0}. A position out of
        // range or used twice refuses the whole order.
        if (from < 0 || from >= n || newRowOf[from] >= 0) return false;
        newRowOf[from] = i;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::unique_ptr<DownloadListRow>> moved(n);
    for (int i = 0; i < n; ++i) moved[i] = std::move(m_rows[order[i]]);
    m_rows = std::move(moved);
    // Persistent indexes, such as selections and the current cell, are moved to their rows' new
    // numbers so the views follow the rows.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from) to.append(index(newRowOf[i.row()], i.column()));
    changePersistentIndexList(from, to);
    m_positionsStale = true;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

QString DownloadList::RowFilePath(int r) const {
    if (!isValidRow(r)) return {};
    const DownloadListRow& row = *m_rows[r];
    const QString& folder = row.folder;
    const QString& name = row.name;
    const QString& type = row.type;
    // Name "a" with type "pdf" gives "a.pdf"; an empty type gives "a" with no dot.
    const QString file = type.isEmpty() ? name : name + u'.' + type;
    // A blank folder, or a file name that NamesFileInFolder rejects, gives the empty text.
    if (TrimSpaces(folder).isEmpty() || !NamesFileInFolder(file)) return {};
    // A folder without its trailing separator still names the folder, not a sibling file.
    return WithTrailingSep(folder) + file;
}

QString DownloadList::StatisticsLine() const {
    // Read from the running counts, with no scan of the rows.
    return QStringLiteral("总数:%1 正在下载:%2 等待:%3 已完成:%4 失败:%5")
        .arg(m_counts.total())
        .arg(m_counts.downloading)
        .arg(m_counts.waiting)
        .arg(m_counts.completed)
        .arg(m_counts.failed);
}

QString DownloadList::RowCountText() const {
    return QString::number(count()) + u'条';
}

int DownloadList::统计未下载项数目() const {
    int n = 0;
    // A full scan of the rows: this counts by progress, not status, so the status counts cannot
    // answer it.
    for (const auto& r : m_rows) n += r->progress.isEmpty();
    return n;
}

bool DownloadList::检测是否下载列表完毕() const {
    // An empty list has both counts at 0 and so counts as finished.
    return m_counts.waiting == 0 && m_counts.downloading == 0;
}

void DownloadList::ToggleSortByColumn(int column) {
    if (column < 0 || column >= kDownloadColumnCount) return;
    m_sortColumn = column;
    // The order flips on every click, even when the column changes. A new list is ascending, so
    // its first click sorts descending.
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    SortByColumn(column, m_sortOrder);
}

void DownloadList::SortByColumn(int column, Qt::SortOrder order) {
    // An empty list or an out-of-range column leaves the rows alone, but a toggle just before has
    // still flipped the stored order.
    if (column < 0 || column >= kDownloadColumnCount || m_rows.empty()) return;
    const bool numeric = IsNumericColumn(column);
    const int n = count();
    QList<QString> sortText(n);
    for (int r = 0; r < n; ++r) {
        const QString cell = CellText(*m_rows[r], column);
        // Each row's sort text is built once, not once per comparison.
        sortText[r] = numeric ? NumericSortText(column, cell) : cell;
    }
    std::vector<int> permutation(n);
    std::iota(permutation.begin(), permutation.end(), 0);
    const auto before = [&](int a, int b) {
        const int c = QString::compare(sortText.at(a), sortText.at(b), Qt::CaseInsensitive);
        // Ties compare false in both directions, so stable_sort keeps rows with equal text (in any
        // letter case) in their earlier order.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    };
    std::stable_sort(permutation.begin(), permutation.end(), before);
    // permutation[i] is the old row that lands at i, which is the form PermuteRows expects.
    PermuteRows(permutation);
}

void DownloadList::countStatus(RowStatus status, int delta) {
    switch (status) {
    case RowStatus::Waiting:
        m_counts.waiting += delta;
        break;
    case RowStatus::Downloading:
        m_counts.downloading += delta;
        break;
    case RowStatus::Completed:
        m_counts.completed += delta;
        break;
    case RowStatus::Failed:
        m_counts.failed += delta;
        break;
    }
}

void DownloadList::rebuildPositions() const {
    m_positionOfId.clear();
    m_positionOfId.reserve(count());
    // This runs from const lookups, which is why the map and its stale flag are mutable.
    for (int r = 0; r < count(); ++r) m_positionOfId.insert(m_rows[r]->id, r);
    m_positionsStale = false;
}

} // namespace peldora
