#pragma once
#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;

namespace peldora {

struct AppContext;
class DownloadList;
class DownloadScheduler;
class RunProgress;

// The download window's fifth status-bar panel, after the others: while a host waits it names
// the host and until when; otherwise it shows the run's bytes and files and the time left
// (blank until there is something to say). It is refreshed by the scheduler's supervisor tick.
class RunStatusPanel : public QObject {
    Q_OBJECT
public:
    RunStatusPanel(AppContext& ctx, const DownloadList& list, DownloadScheduler& scheduler,
                   QStatusBar* bar);

    QLabel* label() const { return m_label; }
    RunProgress& progress() const { return *m_progress; }

private:
    void refresh();

    AppContext& m_ctx;
    QLabel* m_label;
    RunProgress* m_progress;
    QString m_hostWait;
};

} // namespace peldora
