/*
 * Moves rows of the search list into the download list. AnalyseSearchRows walks the list, asks
 * Takes whether the selection wants each row, and hands those rows to 加入下载列表. That method marks
 * the row as being analysed, builds a download row from it and passes the result to the sink. Both
 * methods pump events part way through, so rows can be removed or moved under them, and each
 * rechecks the list before touching it again. m_runs and m_analysisStop let the window see that a
 * run is in progress and stop it.
 */
#include "handover/Handover.h"
#include "handover/RowName.h"
#include "context/AppContext.h"
#include "common/FileHelpers.h"
#include "common/Text.h"
#include "platform/Clock.h"
#include "record/RecordFileName.h"
#include "search/SearchList.h"

namespace peldora {

Handover::Handover(AppContext& ctx, SearchList& list, HandoverHooks hooks, DownloadListSink sink)
    : m_ctx(ctx), m_list(list), m_hooks(std::move(hooks)), m_sink(std::move(sink)) {}

bool Handover::Takes(HandoverSelection selection, const QString& status, bool selected) {
    switch (selection) {
    // Unanalysed takes rows with an empty status. Failed takes any status that contains "失败",
    // which includes kAnalysisFailed.
    case HandoverSelection::Unanalysed: return status.isEmpty();
    case HandoverSelection::Failed: return status.contains(QStringLiteral("失败"));
    case HandoverSelection::Selected: return selected;
    case HandoverSelection::All: return true;
    }
    return false;
}

void Handover::AnalyseSearchRows(HandoverSelection selection) {
    ++m_runs;
    m_analysisStop = false;
    emit progressChanged(true, QStringLiteral("正在分析,请稍候..."));
    m_ctx.pump.processEvents();
    // The lambda gives each early return a single path to the cleanup below. On every exit the
    // progress panel is hidden, the stop flag is set, m_runs is lowered and the window is shown.
    [&] {
        if (m_list.isEmpty()) return;
        // Only the timer's run (Unanalysed while Timer1 is active) skips the save-folder prompt. A
        // promptSaveFolder of 1 skips the prompt for every run.
        const bool automatic = selection == HandoverSelection::Unanalysed && m_hooks.autoRunEnabled &&
                               m_hooks.autoRunEnabled();
        if (!automatic && m_ctx.state.promptSaveFolder != 1) {
            if (m_hooks.askSaveFolder) m_hooks.askSaveFolder();
            if (m_ctx.state.saveDialogCancelled) return;
        }
        const int n = m_list.size();
        // n is read once. If rows are removed during a pump, the size check ends the loop early,
        // and rows added past n are not visited in this run.
        for (int i = 0; i < n; ++i) {
            m_ctx.pump.processEvents();
            if (m_analysisStop) break;
            // Rows may have been removed while events were pumped.
            if (i >= m_list.size()) break;
            const bool selected = m_hooks.isSelected && m_hooks.isSelected(i);
            if (Takes(selection, m_list.row(i).status, selected)) 加入下载列表(i);
        }
    }();
    emit progressChanged(false, QString());
    m_analysisStop = true;
    --m_runs;
    // showWindow(false) runs after every run, including one that handed nothing over or whose save
    // dialog was cancelled.
    if (m_sink.showWindow) m_sink.showWindow(false);
}

void Handover::加入下载列表(int row) {
    if (row < 0 || row >= m_list.size()) return;
    const SearchListRow entry = m_list.row(row);
    // With nameByRecord set, the title comes from RecordBasedName. In either case line breaks are
    // removed and the ends are trimmed of spaces.
    const QString title = TrimSpaces(RemoveLineBreaks(
        m_ctx.state.nameByRecord ? RecordBasedName(entry.record, entry.title) : entry.title));
    // The row's own save folder wins, and an empty one falls back to the context's saveFolder.
    const QString folder = entry.saveFolder.isEmpty() ? m_ctx.state.saveFolder : entry.saveFolder;
    // With useOriginalName set, the row is named after the file name in the key's address instead
    // of the title. RowNameFrom then sanitises that name and falls back to kUnnamedRowName when
    // only spaces remain.
    const QString name =
        RowNameFrom(m_ctx.state.useOriginalName ? FileNameFromAddress(entry.key, true) : title);
    m_list.setStatus(row, kAnalysing);
    m_ctx.pump.processEvents();
    // The row may have moved or gone while events were pumped; find it again by its key.
    const int now = m_list.indexOfKey(entry.key);
    // The row's name is the title made safe for a file; the record keeps the title as the page
    // showed it, so the exports cite the article, not its file.
    ArticleRecord record = entry.record;
    if (record.title.isEmpty()) record.title = entry.title;
    // The download row is built from entry, a value copy of the row, so it is handed over even
    // when the search row vanished during the pump.
    if (m_sink.addRow) m_sink.addRow({entry.key, name, entry.type, folder, entry.tag, record});
    if (now < 0) return;
    m_list.setStatus(now, kAnalysed);
    if (m_list.row(now).status == kAnalysing) m_list.setStatus(now, kAnalysisFailed);
}

bool Handover::autoRunToggled(bool checked) {
    // Unticking the box always answers false. Ticking it answers true unless the save-folder
    // prompt runs and is cancelled.
    if (!checked) return false;
    if (m_ctx.state.promptSaveFolder != 1 && m_hooks.askSaveFolder) {
        m_hooks.askSaveFolder();
        if (m_ctx.state.saveDialogCancelled) return false;
    }
    return true;
}

} // namespace peldora
