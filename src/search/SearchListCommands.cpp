/*
 * Implements the search list's commands: removing rows by selection, by status or by title text,
 * clearing the list, sorting on a header click, and exporting the titles. Each removal command
 * first goes through Refused, which shows a message and yields -1 while analysisStop is false;
 * otherwise the command returns the number of rows removed. Matching rows are gathered as indexes
 * and handed to SearchList::removeRowsAt in a single call. Sorting checks the running harvest and
 * analysis instead, and export writes the titles in list order.
 */
#include "search/SearchListCommands.h"
#include "common/TextFiles.h"
#include "common/Text.h"
#include "platform/Dialogs.h"
#include "search/SearchList.h"

#include <QLocale>

namespace peldora {

namespace {

bool Refused(bool analysisStop, Dialogs& dialogs) {
    // Refuses only when analysisStop is false, after showing the critical message.
    if (analysisStop) return false;
    dialogs.messageBox(kAnalysingNoClearMessage, MessageIcon::Critical);
    return true;
}

// Indexes are gathered in ascending order; the count returned is the number matched.
int RemoveWhere(SearchList& list, const std::function<bool(const SearchListRow&)>& matches) {
    if (list.isEmpty()) return 0;
    QList<int> rows;
    for (int i = 0; i < list.size(); ++i)
        if (matches(list.row(i))) rows << i;
    list.removeRowsAt(rows);
    return int(rows.size());
}

int RemoveByTitle(SearchList& list, bool analysisStop, Dialogs& dialogs, bool containing) {
    if (Refused(analysisStop, dialogs)) return -1;
    const QString text =
        dialogs.inputBox(kEnterCharactersPrompt, QString(), QString()).value_or(QString());
    // A cancelled input box gives the empty text through value_or, and since every title contains
    // the empty text, this return keeps a blank entry from removing everything.
    if (text.isEmpty()) return 0;
    return RemoveWhere(list, [&](const SearchListRow& row) {
        // containing picks the sense: true removes titles that contain the text, false removes
        // those that do not, letter case ignored.
        return row.title.contains(text, Qt::CaseInsensitive) == containing;
    });
}

} // namespace

int 清除选中项(SearchList& list, bool analysisStop, Dialogs& dialogs, const QList<int>& selectedRows) {
    if (Refused(analysisStop, dialogs)) return -1;
    if (list.isEmpty()) return 0;
    QList<int> rows;
    for (int r : selectedRows)
        if (r >= 0 && r < list.size() && !rows.contains(r)) rows << r;
    list.removeRowsAt(rows);
    return int(rows.size());
}

int 清除成功项(SearchList& list, bool analysisStop, Dialogs& dialogs) {
    if (Refused(analysisStop, dialogs)) return -1;
    return RemoveWhere(list, [](const SearchListRow& row) {
        // Removes rows whose status contains 成功 anywhere.
        return row.status.contains(QStringLiteral("成功"), Qt::CaseInsensitive);
    });
}

int 清除标题含指定字符项(SearchList& list, bool analysisStop, Dialogs& dialogs) {
    return RemoveByTitle(list, analysisStop, dialogs, true);
}

int 清除标题不含指定字符项(SearchList& list, bool analysisStop, Dialogs& dialogs) {
    return RemoveByTitle(list, analysisStop, dialogs, false);
}

int 清空全部(SearchList& list, bool analysisStop, Dialogs& dialogs) {
    if (Refused(analysisStop, dialogs)) return -1;
    // Any answer but Yes clears nothing and returns 0.
    if (dialogs.messageBox(kClearSearchListQuestion, MessageIcon::Question,
                           MessageButtons::YesNo) != MessageAnswer::Yes)
        return 0;
    const int n = list.size();
    list.clear();
    return n;
}

bool SortOnHeaderClick(SearchList& list, SearchListSort& sort, int column, bool addAllRunning,
                       bool analysing, Dialogs& dialogs) {
    if (addAllRunning || analysing) {
        dialogs.messageBox(kWorkingNoSortMessage, MessageIcon::Information);
        return false;
    }
    sort.column = column;
    // Each click flips the stored order even when the column changes, so two clicks on different
    // headers sort them in opposite directions.
    sort.order = sort.order == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder;
    list.sortByColumn(column, sort.order);
    return true;
}

bool 导出数据(const SearchList& list, Dialogs& dialogs) {
    if (list.isEmpty()) return false;
    QString path = dialogs.saveFile(QString(), QStringLiteral("*.txt|*.txt"), QString());
    if (path.isEmpty()) return false;
    // The default extension, for a name typed without one.
    if (QStringView(path).mid(path.lastIndexOf(u'/') + 1).indexOf(u'.') < 0)
        path += QStringLiteral(".txt");
    QStringList titles;
    titles.reserve(list.size());
    for (const SearchListRow& row : list.rows()) titles << row.title;
    const TextWriteResult written = WriteTextLines(path, titles);
    // On a failed write no message is shown and the result is false.
    if (!written.ok) return false;
    dialogs.messageBox(SavedFileMessage(written.bytes), MessageIcon::Information);
    return true;
}

} // namespace peldora
