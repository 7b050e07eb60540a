#pragma once
#include "record/ArticleRecord.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace peldora {

struct AppContext;

// How the page requests ask for politeness. The downloads' per-host pacer answers these; a run
// always keeps its own spacing of kOwnPauseSeconds between requests to a host, and without a
// pacer treats 429 and 503 as "wait" itself (Retry-After, else 10 s, at most an hour).
struct PagePacing {
    // The steady time from which a request to the host may start.
    std::function<double(const QString& host)> startsFrom;
    std::function<void(const QString& host, double now)> requestStarted;
    // The server answered with this status; true when it asked to wait and the request should
    // be sent again once startsFrom allows.
    std::function<bool(const QString& host, int status, std::optional<qint64> retryAfterSeconds,
                       double now)>
        answeredWait;
    std::function<void(const QString& host, double now)> networkFailed;
};

class HostPacer;
// The downloads' per-host pacer answering a run's questions.
PagePacing PacingOf(HostPacer& pacer);

// One row to complete: its key (the row is found again by it when the page has been read) and
// its record, whose article page is fetched.
struct CompletionJob {
    QString key;
    ArticleRecord record;
};

// What a run did.
struct CompletionSummary {
    int completed = 0; // rows whose record the page's meta tags filled
    int withoutPage = 0; // rows with no article page to ask
    int failed = 0;    // no answer, an error status, or a page without meta tags
    bool stopped = false;
};

// "补全文献信息": fetches each row's article page through the downloads' access manager (its
// cookies), one request at a time and paced per host, reads the meta tags and merges them over
// the row's record (the page's values win). Nothing is rendered. `apply` is called with the key
// and the merged record for every page read.
class RecordCompletion : public QObject {
    Q_OBJECT
public:
    static constexpr double kOwnPauseSeconds = 1.0;
    static constexpr double kRequestTimeoutSeconds = 60.0;
    static constexpr qint64 kMaxPageBytes = 8 * 1024 * 1024;
    static constexpr int kMaxWaitsPerPage = 3;

    RecordCompletion(AppContext& ctx, QNetworkAccessManager& manager, PagePacing pacing = {},
                     QObject* parent = nullptr);

    CompletionSummary run(const QList<CompletionJob>& jobs,
                          const std::function<void(const QString& key, const ArticleRecord&)>& apply);
    void requestStop() { m_stop = true; }
    bool running() const { return m_running; }

    // "已补全 3 项，失败 1 项，无文章页 2 项"
    static QString SummaryText(const CompletionSummary& summary);

signals:
    void progress(int done, int total);

private:
    // Fetches one page; nullopt when it failed.
    std::optional<QByteArray> fetch(const QString& address);
    double startsFrom(const QString& host) const;

    AppContext& m_ctx;
    QNetworkAccessManager& m_manager;
    PagePacing m_pacing;
    QHash<QString, double> m_ownNotBefore;
    bool m_stop = false;
    bool m_running = false;
};

// The command as both lists run it: the downloads' network (an own one when there is none), a
// guard against a second run while one goes on, and the summary in a message box afterwards.
// Rows without a record or article page count as "无文章页".
CompletionSummary CompleteRecords(AppContext& ctx, const QList<CompletionJob>& jobs,
                                  const std::function<void(const QString&, const ArticleRecord&)>& apply,
                                  PagePacing pacing = {});
inline const QString kCompletionRunningMessage = QStringLiteral("正在补全文献信息，请稍候！");
inline const QString kNothingSelectedMessage = QStringLiteral("请先选中要补全的项！");

} // namespace peldora
