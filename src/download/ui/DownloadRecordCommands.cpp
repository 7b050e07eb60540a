// The download list's record commands: the RIS and BibTeX exports and "补全文献信息".
#include "context/AppContext.h"
#include "download/list/DownloadListRecords.h"
#include "download/ui/DownloadWindow.h"
#include "record/RecordCompletion.h"
#include "record/ui/CompletionProgress.h"
#include "record/ui/RecordMenu.h"

#include <QMenu>
#include <QPointer>

namespace peldora {

void DownloadWindow::addRecordCommands(QMenu* menu) {
    RecordMenuHooks hooks;
    hooks.dialogs = &m_ctx.dialogs;
    // With selectedOnly the hook gives records for the selected rows only. When nothing is
    // selected it returns an empty list rather than calling DownloadListRecords with no rows.
    hooks.entries = [this](bool selectedOnly) {
        if (!selectedOnly) return DownloadListRecords(list());
        const QList<int> rows = selectedRows();
        return rows.isEmpty() ? QList<RecordEntry>() : DownloadListRecords(list(), rows);
    };
    hooks.completeSelected = [this] {
        // Rows are turned into key and record pairs up front because rows may move while the pages
        // are read; each result finds its row again by key.
        QList<CompletionJob> jobs;
        for (const int r : selectedRows())
            if (list().isValidRow(r)) jobs.append({list().key(r), list().record(r)});
        QPointer<DownloadWindow> self(this);
        CompletionHooks hooks([self](const QString& key, const ArticleRecord& record) {
            if (!self) return; // the window closed while pages were read
            const int row = self->list().RowOfKey(key);
            // A row that is gone by then gives a negative number and the result is dropped.
            if (row >= 0) self->list().setRecord(row, record);
        });
        hooks.note = [self](const QString& key, const QString& note) {
            if (self) self->list().setRecordNote(self->list().RowOfKey(key), note);
        };
        hooks.started = [self](RecordCompletion& run) {
            // The run's progress is followed in this window's status bar, and only while the
            // window still exists.
            if (self) CompletionProgress::Follow(run, self->m_statusBar);
        };
        CompleteRecords(m_ctx, jobs, hooks);
    };
    AddRecordCommands(menu, hooks);
}

} // namespace peldora
