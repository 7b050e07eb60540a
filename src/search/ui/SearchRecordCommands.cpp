// The search list's record commands: the export button's pop-up (titles, RIS, BibTeX) and
// "补全文献信息" in the list's context menu.
#include "context/AppContext.h"
#include "record/RecordCompletion.h"
#include "record/ui/CompletionProgress.h"
#include "record/ui/RecordMenu.h"
#include "search/SearchList.h"
#include "search/SearchListRecords.h"
#include "search/ui/SearchWindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

namespace peldora {

// Empty when the view or its selection model is not there yet.
QList<int> SearchWindow::selectedListRows() const {
    QList<int> rows;
    if (!m_listView || !m_listView->selectionModel()) return rows;
    // selectedRows() lists only rows whose every column is selected.
    for (const QModelIndex& index : m_listView->selectionModel()->selectedRows()) rows << index.row();
    // Ascending, so exports and completions follow list order whatever order the rows were clicked
    // in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SearchWindow::buildRecordCommands(QHBoxLayout* row) {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("Command7Menu"));
    button->setText(QStringLiteral("导出文献..."));
    button->setToolTip(QStringLiteral("导出标题、RIS或BibTeX"));
    button->setPopupMode(QToolButton::InstantPopup);
    m_exportMenu = new QMenu(button);
    m_exportMenu->setObjectName(QStringLiteral("menu导出"));
    QAction* titles = m_exportMenu->addAction(QStringLiteral("导出数据..."));
    titles->setObjectName(QStringLiteral("menu导出数据"));
    // The same export as Command7.
    connect(titles, &QAction::triggered, this, [this] { 导出数据(*m_list, m_ctx.dialogs); });
    RecordMenuHooks hooks;
    hooks.dialogs = &m_ctx.dialogs;
    // With selectedOnly and nothing selected the answer is empty: passing an empty row list to
    // SearchListRecords would give every row instead.
    hooks.entries = [this](bool selectedOnly) {
        if (!selectedOnly) return SearchListRecords(*m_list);
        const QList<int> rows = selectedListRows();
        return rows.isEmpty() ? QList<RecordEntry>() : SearchListRecords(*m_list, rows);
    };
    hooks.completeSelected = [this] { completeSelectedRecords(); };
    AddRecordCommands(m_exportMenu, hooks);
    button->setMenu(m_exportMenu);
    // Beside the titles' export button.
    row->insertWidget(row->indexOf(static_cast<QWidget*>(m_commands[7])) + 1, button);
}

QMenu* SearchWindow::listMenu() {
    // Built on the first right-click and kept; later calls reuse it.
    if (m_listMenu) return m_listMenu;
    m_listMenu = new QMenu(this);
    m_listMenu->setObjectName(QStringLiteral("menu列表"));
    // The same QAction objects as menu 清除, so both menus trigger and enable the same commands.
    m_listMenu->addActions(m_menuClear->actions());
    m_listMenu->addSeparator();
    QAction* complete = m_listMenu->addAction(QStringLiteral("补全文献信息"));
    complete->setObjectName(QStringLiteral("menu列表补全文献信息"));
    connect(complete, &QAction::triggered, this, [this] { completeSelectedRecords(); });
    return m_listMenu;
}

void SearchWindow::completeSelectedRecords() {
    QList<CompletionJob> jobs;
    // Keys and records are taken now, at the start; rows past the list's end are skipped.
    for (const int r : selectedListRows())
        if (r < m_list->size()) jobs.append({m_list->row(r).key, m_list->row(r).record});
    QPointer<SearchWindow> self(this);
    // Results arrive later, keyed; the row is looked up again because rows may have moved or been
    // removed meanwhile, and a key no longer found (-1) drops the result. Nothing is done once the
    // window is gone.
    CompletionHooks hooks([self](const QString& key, const ArticleRecord& record) {
        if (!self) return;
        const int row = self->m_list->indexOfKey(key);
        if (row >= 0) self->m_list->setRecord(row, record);
    });
    hooks.note = [self](const QString& key, const QString& note) {
        if (self) self->m_list->setRecordNote(self->m_list->indexOfKey(key), note);
    };
    hooks.started = [self](RecordCompletion& run) {
        // The run's progress is shown in the window's status bar.
        if (self) CompletionProgress::Follow(run, self->statusBar());
    };
    CompleteRecords(m_ctx, jobs, hooks);
}

} // namespace peldora
