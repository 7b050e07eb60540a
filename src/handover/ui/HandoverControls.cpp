/*
 * Wires the search window's analyse controls to a Handover that these controls own. The hooks read
 * the window's save-folder dialog, its list selection and Timer1, and in return the window gets
 * closures to query the run and stop it. Command2, the four analyse menu entries and every Timer1
 * timeout all end in analyse, which runs one pass and then lets the window carry out a close that
 * was held back during the run. Progress signals from the Handover show or hide the window's
 * progress panel.
 */
#include "handover/ui/HandoverControls.h"
#include "context/AppContext.h"
#include "platform/Dialogs.h"
#include "search/SearchList.h"
#include "search/ui/SearchWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace peldora {

HandoverControls::HandoverControls(AppContext& ctx, SearchWindow& window, DownloadListSink sink)
    : QObject(&window), m_ctx(ctx), m_window(window) {
    HandoverHooks hooks;
    hooks.askSaveFolder = [this] {
        if (m_window.askSaveFolder) m_window.askSaveFolder();
    };
    hooks.isSelected = [this](int row) {
        const QItemSelectionModel* selection = m_window.listView1()->selectionModel();
        // A view that has no selection model counts every row as unselected.
        return selection && selection->isRowSelected(row, {});
    };
    hooks.autoRunEnabled = [this] { return m_window.timer1()->isActive(); };
    m_handover = std::make_unique<Handover>(ctx, window.searchList(), std::move(hooks),
                                            std::move(sink));
    connect(m_handover.get(), &Handover::progressChanged, this, &HandoverControls::showProgress);

    // By default the add menu is shown modally at the mouse position. Assigning another function
    // here changes how the menu is presented.
    popupMenu = [](QMenu* menu) { return menu->exec(QCursor::pos()); };

    // The window reaches the run only through these closures, which read and set the Handover's
    // stop flag and its run count.
    window.analysisStop = [this] { return m_handover->analysisStop(); };
    window.stopAnalysis = [this] { m_handover->requestStop(); };
    window.analysisRunning = [this] { return m_handover->running(); };
    connect(window.command(2), &QPushButton::clicked, this, &HandoverControls::command2Clicked);
    connect(window.check3(), &QCheckBox::clicked, this, &HandoverControls::check3Clicked);
    connect(window.timer1(), &QTimer::timeout, this, &HandoverControls::timerTick);

    const HandoverSelection selections[4] = {HandoverSelection::Unanalysed,
                                             HandoverSelection::Failed,
                                             HandoverSelection::Selected, HandoverSelection::All};
    const QAction* actions[4] = {window.menuAnalyseUnanalysed(), window.menuAnalyseFailed(),
                                 window.menuAnalyseSelected(), window.menuAnalyseAll()};
    // Each entry's lambda captures its own selection, so the two arrays pair up by index: entry 0
    // runs Unanalysed and entry 3 runs All.
    for (int i = 0; i < 4; ++i)
        connect(actions[i], &QAction::triggered, this,
                [this, s = selections[i]] { analyse(s); });
}

void HandoverControls::command2Clicked() {
    QPushButton* button = m_window.command(2);
    // The button stays disabled for the whole click, including any run inside analyse that pumps
    // events, so it cannot be clicked again meanwhile.
    button->setEnabled(false);
    if (m_window.searchList().isEmpty()) {
        m_ctx.dialogs.messageBox(QStringLiteral("列表没有数据哦！"), MessageIcon::Information);
    } else if (!m_window.listView1()->selectionModel()->hasSelection()) {
        // With no rows selected there is no choice to offer, so every row is analysed without
        // showing the menu.
        analyse(HandoverSelection::All);
    } else if (popupMenu) {
        // The picked entry's triggered signal runs the selection before the menu returns here.
        popupMenu(m_window.menuAdd());
    }
    button->setEnabled(true);
}

void HandoverControls::check3Clicked(bool checked) {
    // autoRunToggled may show the save-folder dialog. A false answer, whether from unticking or
    // from a cancelled dialog, stops the timer and clears the box.
    if (m_handover->autoRunToggled(checked)) {
        m_window.timer1()->start();
        return;
    }
    m_window.timer1()->stop();
    // This corrects the box when the user ticked it but then cancelled the save-folder dialog.
    m_window.check3()->setChecked(false);
}

// Each timeout hands over only rows with no status yet. Because Timer1 is active, this counts as
// the automatic run and skips the save-folder prompt.
void HandoverControls::timerTick() { analyse(HandoverSelection::Unanalysed); }

void HandoverControls::analyse(HandoverSelection selection) {
    m_handover->AnalyseSearchRows(selection);
    // A close asked for after "停止" waited for the run; the window closes from the event loop.
    m_window.closeIfPending();
}

void HandoverControls::showProgress(bool visible, const QString& text) {
    QFrame* panel = m_window.picPanPrograss();
    if (!visible) {
        panel->hide();
        return;
    }
    // Label 11 gets its text before adjustSize, so the panel is sized to fit the new text, and
    // raise keeps the panel above its siblings.
    m_window.label(11)->setText(text);
    panel->adjustSize();
    panel->show();
    panel->raise();
}

} // namespace peldora
