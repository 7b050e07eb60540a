#pragma once
#include "search/webapi/JStageApiQuery.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace peldora {

struct AppContext;
class DownloadNetwork;
class SearchList;

// How a run of the WebAPI search ended.
enum class ApiRunEnd {
    Done,         // every hit, or the most asked for, was fetched
    NoHits,       // ERR_001
    Stopped,      // "停止" after an answer
    ApiError,     // another error code of the API (code and message kept)
    Busy,         // ERR_003 again after the retries
    HttpError,    // an HTTP status other than success
    NetworkError, // no answer: refused, reset, timed out
    BadAnswer,    // an answer that is not a complete Atom feed
    WaitTooLong,  // the server asked for a wait longer than we keep
};

struct ApiRunResult {
    ApiRunEnd end = ApiRunEnd::Done;
    qint64 total = 0; // the hits the API reported
    int fetched = 0;  // entries of the well-formed answers
    int added = 0;    // rows the list took (duplicates and other-language entries are not)
    QString code;     // the API's status code, or the HTTP status
    QString detail;   // the API's message, or our description of the failure
};

// "J-STAGE WebAPI检索": asks the search API for articles and offers each answer's entries to the
// search list. One request at a time, at least kOwnPauseSeconds apart, through the downloads'
// access manager (its proxy and cookies) and their per-host pacer (Retry-After honoured, as for
// article pages). Each answer is read whole before any of it reaches the list: an answer that
// fails adds nothing, and the rows of earlier answers stay. ERR_003 (too many requests at once)
// is asked again after kBusyWaitSeconds, at most kBusyRetries times. Waits go through the
// context's clock and pump, so the windows stay usable and a stop is seen.
class JStageApiSearch : public QObject {
    Q_OBJECT
public:
    static constexpr double kOwnPauseSeconds = 1.0;
    static constexpr double kBusyWaitSeconds = 10.0;
    static constexpr int kBusyRetries = 3;
    static constexpr int kMaxServerWaits = 3;
    static constexpr double kRequestTimeoutSeconds = 60.0;
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024 * 1024;

    JStageApiSearch(AppContext& ctx, SearchList& list, QObject* parent = nullptr);
    ~JStageApiSearch() override;

    // The save-location dialog, shown once per run before its first rows are added when the
    // folder is asked for at harvest time; its outcome does not stop the run.
    std::function<void()> askSaveFolder;

    // Runs the search to its end. A query with a problem() is not sent.
    ApiRunResult run(const JStageApiQuery& query);
    // Ends the run once the answer on its way has been taken (at once while it waits).
    void requestStop() { m_stop = true; }
    bool running() const { return m_running; }

    // The status line for a run's end: "检索完成：已取得 n / 共 N 条，加入列表 k 条", ...
    static QString EndText(const ApiRunResult& result);
    // "已取得 n / 共 N 条"
    static QString ProgressText(int fetched, qint64 total);

signals:
    // What the run is doing now, for the window's status line.
    void statusChanged(const QString& text);
    // An answer's entries were offered to the list; `added` of them became rows.
    void rowsAdded(int added);

private:
    struct Reply;
    static QString EndWords(const ApiRunResult& result);
    Reply fetch(const QUrl& url);
    bool waitUntilSteady(double when);

    AppContext& m_ctx;
    SearchList& m_list;
    std::unique_ptr<DownloadNetwork> m_ownNetwork;
    double m_ownNotBefore = 0;
    bool m_stop = false;
    bool m_running = false;
};

} // namespace peldora
