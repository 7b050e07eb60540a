/*
 * Keeps the fifth status-bar label in step with the scheduler. Three signal connections feed a
 * RunProgress built over the list and a remembered host-wait line, and refresh picks which of the
 * two the label shows. The label is parented to the bar and the progress object to this panel, so
 * Qt deletes them along with those owners.
 */
#include "download/ui/RunStatusPanel.h"
#include "context/AppContext.h"
#include "download/schedule/DownloadScheduler.h"
#include "download/schedule/RunProgress.h"
#include "platform/Clock.h"

#include <QLabel>
#include <QStatusBar>

namespace peldora {

RunStatusPanel::RunStatusPanel(AppContext& ctx, const DownloadList& list,
                               DownloadScheduler& scheduler, QStatusBar* bar)
    : QObject(bar), m_ctx(ctx), m_label(new QLabel(bar)),
      m_progress(new RunProgress(list, this)) {
    m_label->setObjectName(QStringLiteral("Panel5"));
    m_label->setFrameShape(QFrame::StyledPanel);
    // A stretch of 3 weighs this label against the stretches of the bar's other widgets when spare
    // width is shared out.
    bar->addWidget(m_label, 3);
    connect(&scheduler, &DownloadScheduler::downloadingChanged, this, [this](bool on) {
        // Each switch of downloading on or off is stamped with the clock's elapsed seconds, the
        // same time base that sample uses.
        m_progress->setDownloading(on, m_ctx.clock.elapsedSeconds());
    });
    connect(&scheduler, &DownloadScheduler::hostWaitChanged, this, [this](const QString& line) {
        m_hostWait = line;
        refresh();
    });
    // The statistics come once a second from the supervisor, and after changes of rows.
    connect(&scheduler, &DownloadScheduler::statisticsChanged, this, [this] {
        m_progress->sample(m_ctx.clock.elapsedSeconds());
        refresh();
    });
}

void RunStatusPanel::refresh() {
    // A non-empty host-wait line takes precedence. An empty line from hostWaitChanged hands the
    // label back to the progress line.
    m_label->setText(m_hostWait.isEmpty() ? m_progress->line() : m_hostWait);
}

} // namespace peldora
