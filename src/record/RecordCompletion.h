#pragma once
#include "record/ArticleRecord.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>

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
    int postponed = 0; // rows whose server asked for a longer wait than a run gives
    bool stopped = false;
};

class RecordCompletion;

// What a list lends a run.
struct CompletionHooks {
    CompletionHooks() = default;
    // Only the records, as a test or a simple caller wants them.
    template <class Apply, class = std::enable_if_t<
                               std::is_invocable_v<Apply, const QString&, const ArticleRecord&>>>
    CompletionHooks(Apply applyRecord) : apply(std::move(applyRecord)) {}
    // A page was read: the row's record merged with it.
    std::function<void(const QString& key, const ArticleRecord&)> apply;
    // The row's note about its completion: why its page was left for later; empty when the
    // page was read.
    std::function<void(const QString& key, const QString& note)> note;
    // The run starts: a window shows its progress and offers its stop until the run ends.
    std::function<void(RecordCompletion&)> started;
};

// "补全文献信息": fetches each row's article page through the downloads' access manager (its
// cookies), one request at a time and paced per host, reads the meta tags and merges them over
// the row's record (the page's values win). Nothing is rendered, and a page is read on a thread
// of its own, so the window's events keep flowing however large the page. A host whose server
// asks for a wait longer than kLongestWaitSeconds (or is held that long already) is not waited
// for: its rows are left for a later run, each told so through the hooks' note, and the run
// goes on with the next row. A stop ends the run before its next request.
class RecordCompletion : public QObject {
    Q_OBJECT
public:
    static constexpr double kOwnPauseSeconds = 1.0;
    static constexpr double kRequestTimeoutSeconds = 60.0;
    static constexpr qint64 kMaxPageBytes = 8 * 1024 * 1024;
    static constexpr int kMaxWaitsPerPage = 3;
    static constexpr double kLongestWaitSeconds = 60.0;

    RecordCompletion(AppContext& ctx, QNetworkAccessManager& manager, PagePacing pacing = {},
                     QObject* parent = nullptr);

    CompletionSummary run(const QList<CompletionJob>& jobs, const CompletionHooks& hooks);
    void requestStop() { m_stop = true; }
    bool running() const { return m_running; }

    // "已补全 3 项，失败 1 项，无文章页 2 项", with "，留待稍后 1 项" when rows were left for later
    // and "（已停止）" after a stop.
    static QString SummaryText(const CompletionSummary& summary);
    // "补全文献信息 3/10": the run's progress as a window shows it.
    static QString ProgressText(int done, int total);
    // A row's note when its page was left for later: "该网站需等待 59:59，文献信息留待稍后补全".
    static QString PostponedNote(double waitSeconds);

signals:
    // `done` of `total` rows are through; sent once with 0 when the run starts.
    void progress(int done, int total);
    void finished();

private:
    struct Fetched {
        enum End { Read, Failed, Postponed, Stopped };
        Fetched(End e, QByteArray b = {}, double wait = 0) : end(e), body(std::move(b)), waitSeconds(wait) {}
        End end;
        QByteArray body;
        double waitSeconds; // with Postponed
    };
    Fetched fetch(const QString& address);
    // The page's record, read aside; nullopt when the run was stopped meanwhile.
    std::optional<ArticleRecord> read(const QByteArray& body, const QString& address);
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
                                  const CompletionHooks& hooks, PagePacing pacing = {});
inline const QString kCompletionRunningMessage = QStringLiteral("正在补全文献信息，请稍候！");
inline const QString kNothingSelectedMessage = QStringLiteral("请先选中要补全的项！");

} // namespace peldora
