/*
 * Holds the harvested search list as a Qt table model: rows in a list, plus a hash from each row's
 * key (its PDF address) to its row index. Every method that adds, removes or reorders rows keeps
 * that hash in step, either entry by entry or by rebuilding it, so the duplicate tests in 加入LV1,
 * addRows and restoreRows stay exact. Each change is wrapped in the matching begin/end insert,
 * remove, reset or layout calls so attached views update. Only 加入LV1 applies the title language
 * filter.
 */
#include "search/SearchList.h"

#include <QSet>

#include <algorithm>

namespace peldora {

namespace {

// The text a row shows in a column; the title for any column that holds no other text.
const QString& CellText(const SearchListRow& r, int column) {
    // TitleColumn and any column outside the enum fall to the default and show the title.
    switch (column) {
    case SearchList::TypeColumn:
        return r.type;
    case SearchList::StatusColumn:
        return r.status;
    case SearchList::FolderColumn:
        return r.saveFolder;
    case SearchList::MarkerColumn:
        return r.marker;
    default:
        return r.title;
    }
}

// The characters an English title is made of. Letters are matched without regard to case, so
// capitals pass too; full-width Latin letters are not folded to their ASCII forms and do not.
const QString& EnglishTitleCharacters() {
    // Built once on first use; the ASCII part lists small letters only, which is why the test also
    // tries each character lowered.
    static const QString set = QStringLiteral("abcdefghijklmnopqrstuvwxyz"
                                              "0123456789"
                                              " ,.?'\"/\\;:[]-=+!@#%*()_~<>&") +
                               QString::fromUtf16(u"ˉ－∑‰＄∈∩—αβγδεζηθικλμνξοπρστυφχψω") +
                               QChar(0x2013); // en dash
    return set;
}

} // namespace

bool 判断标题字符是为英文字母组合(const QString& title) {
    const QString& set = EnglishTitleCharacters();
    // Stops at the first character outside the set, so "Cell 2" passes through its lowered "c",
    // while one kana character fails the whole title.
    for (const QChar c : title)
        if (!set.contains(c) && !set.contains(c.toLower())) return false;
    return true;
}

SearchList::SearchList(QObject* parent) : QAbstractTableModel(parent) {}

bool SearchList::accepts(const QString& title) const {
    // English keeps titles that pass the character test and Japanese keeps those that fail it, so
    // an empty title counts as English.
    switch (m_filter) {
    case int(TitleLanguage::English):
        return 判断标题字符是为英文字母组合(title);
    case int(TitleLanguage::Japanese):
        return !判断标题字符是为英文字母组合(title);
    default:
        return true;
    }
}

bool SearchList::加入LV1(const QString& title, const QString& pdfAddress,
                         const QString& pageAddress, const QString& typeText,
                         const QString& saveFolderText, const QString& marker,
                         const ArticleRecord& record) {
    // The filter runs before the duplicate test, so a rejected title never reaches the hash.
    if (!accepts(title)) return false;
    if (m_index.contains(pdfAddress)) return false;
    // The row is appended, so its index is the old size; status and recordNote start empty and tag
    // holds the page address.
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.append(
        SearchListRow{pdfAddress, title, typeText, {}, saveFolderText, marker, pageAddress, record, {}});
    m_index.insert(pdfAddress, at);
    endInsertRows();
    return true;
}

int SearchList::addRows(std::vector<SearchListRow> rows) {
    std::vector<SearchListRow> fresh;
    fresh.reserve(rows.size());
    QSet<QString> keys;
    for (SearchListRow& r : rows) {
        // Keys seen earlier in this batch are skipped too, so within one batch the first row wins;
        // skipped rows stay in the moved-from vector.
        if (m_index.contains(r.key) || keys.contains(r.key)) continue;
        keys.insert(r.key);
        r.status.clear();
        fresh.push_back(std::move(r));
    }
    // A batch made only of duplicates returns 0 without emitting an empty insertion.
    if (fresh.empty()) return 0;
    const int at = int(m_rows.size());
    // One insertion covers the whole batch: with 10 rows listed and 3 fresh ones, rows 10 to 12
    // are announced.
    beginInsertRows({}, at, at + int(fresh.size()) - 1);
    // No exact reserve: batch after batch, that would move every row and rehash every key each
    // time; the containers' own growth does not.
    for (SearchListRow& r : fresh) {
        // The index is taken before the append, so it equals the row's final position.
        m_index.insert(r.key, int(m_rows.size()));
        m_rows.append(std::move(r));
    }
    endInsertRows();
    return int(fresh.size());
}

void SearchList::setStatus(int index, const QString& status) {
    // Out-of-range indexes are ignored; only the status cell's display text is reported changed.
    if (index < 0 || index >= m_rows.size()) return;
    m_rows[index].status = status;
    const QModelIndex cell = this->index(index, StatusColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void SearchList::setRecord(int index, const ArticleRecord& record) {
    if (index < 0 || index >= m_rows.size()) return;
    m_rows[index].record = record;
    // Only the title cell's tooltip changes, since that is where data() shows the record.
    const QModelIndex cell = this->index(index, TitleColumn);
    emit dataChanged(cell, cell, {Qt::ToolTipRole});
}

void SearchList::setRecordNote(int index, const QString& note) {
    // An unchanged note returns early, so no dataChanged is emitted.
    if (index < 0 || index >= m_rows.size() || m_rows[index].recordNote == note) return;
    m_rows[index].recordNote = note;
    const QModelIndex cell = this->index(index, TitleColumn);
    emit dataChanged(cell, cell, {Qt::ToolTipRole});
}

void SearchList::removeRowsAt(QList<int> indexes) {
    // Sorted and made unique first so neighbouring indexes form runs: {7, 3, 4, 5} becomes {3, 4,
    // 5, 7} and is removed as 7, then 3 to 5, in two removals.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    if (indexes.isEmpty()) return;
    // From the end, in runs of neighbouring rows, so each removal leaves earlier indexes valid.
    int i = int(indexes.size()) - 1;
    while (i >= 0) {
        const int last = indexes.at(i);
        int first = last;
        while (i > 0 && indexes.at(i - 1) == first - 1) first = indexes.at(--i);
        --i;
        // A run that starts below 0 or ends past the last row is skipped whole, not clipped.
        if (first < 0 || last >= m_rows.size()) continue;
        beginRemoveRows({}, first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
    }
    // Removal shifts every later row, so the hash is rebuilt once after all runs.
    rebuildIndex();
}

void SearchList::clear() {
    beginResetModel();
    m_rows.clear();
    m_index.clear();
    endResetModel();
}

// Unlike addRows, statuses are kept and no filter is applied; empty keys are dropped here, though
// 加入LV1 and addRows do not test for them.
void SearchList::restoreRows(const std::vector<SearchListRow>& rows) {
    beginResetModel();
    m_rows.clear();
    m_index.clear();
    m_rows.reserve(qsizetype(rows.size()));
    m_index.reserve(qsizetype(rows.size()));
    for (const SearchListRow& r : rows) {
        if (r.key.isEmpty() || m_index.contains(r.key)) continue;
        m_index.insert(r.key, int(m_rows.size()));
        m_rows.append(r);
    }
    endResetModel();
}

void SearchList::sortByColumn(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount) return;
    const auto text = [column](const SearchListRow& r) -> const QString& { return CellText(r, column); };
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (a selection, the current row) are recorded by key before sorting,
    // because row numbers change; each key is then looked up in the rebuilt hash to find its new
    // row in the same column.
    const QModelIndexList before = persistentIndexList();
    QList<QString> keysBefore;
    for (const QModelIndex& i : before) keysBefore << m_rows.at(i.row()).key;
    // stable_sort keeps equal texts in their earlier order in both directions, since descending
    // order flips the comparison, not the sequence.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&](const SearchListRow& a, const SearchListRow& b) {
                         const int c = text(a).compare(text(b), Qt::CaseInsensitive);
                         return order == Qt::AscendingOrder ? c < 0 : c > 0;
                     });
    rebuildIndex();
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after << index(m_index.value(keysBefore.at(i)), before.at(i).column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void SearchList::rebuildIndex() {
    m_index.clear();
    m_index.reserve(m_rows.size());
    // A later row would overwrite an earlier one with the same key, so the hash is exact only
    // while keys stay unique, which every adding method keeps.
    for (int i = 0; i < m_rows.size(); ++i) m_index.insert(m_rows.at(i).key, i);
}

int SearchList::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no rows or columns beneath it.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SearchList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SearchList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    // Only display and tooltip roles are answered; every other role gets an empty QVariant.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    if (index.column() < 0 || index.column() >= ColumnCount) return {};
    const SearchListRow& row = m_rows.at(index.row());
    if (role == Qt::ToolTipRole && index.column() == TitleColumn) {
        // The title tooltip adds the record summary and the note on their own lines, dropping
        // whichever is empty; with both empty it falls through to the plain title.
        QStringList lines{RecordSummary(row.record), row.recordNote};
        lines.removeAll(QString());
        const QString summary = lines.join(u'\n');
        if (!summary.isEmpty()) return row.title + u'\n' + summary;
    }
    return CellText(row, index.column());
}

QVariant SearchList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The order must match the Column enum: title, type, status, folder, marker.
    static const QString headers[ColumnCount] = {
        QStringLiteral("标题"), QStringLiteral("类型"), QStringLiteral("分析状态"),
        QStringLiteral("保存路径"), QStringLiteral("TYPE")};
    return section >= 0 && section < ColumnCount ? QVariant(headers[section]) : QVariant();
}

Qt::ItemFlags SearchList::flags(const QModelIndex& index) const {
    // Rows can be selected but not edited, since ItemIsEditable is never set.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace peldora
