// A running "补全文献信息" in a window's status bar: its progress, and its stop, which ends the
// run before the next page is asked for (on the fake clock, against a local server).
#include "record/RecordCompletion.h"
#include "record/ui/CompletionProgress.h"
#include "support/TestHttpServer.h"
#include "support/ui/UiTest.h"

#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

class CompletionProgressTest : public QObject {
    Q_OBJECT
private slots:
    void stopEndsTheRun() {
        TestContext tc;
        tc.pump.realWaitMs = 20;
        TestHttpServer server;
        server.route(QStringLiteral("/a"), [](const HttpRequest&) {
            return HttpResponse::Html("<meta name=citation_title content=\"Read\">");
        });
        QVERIFY(server.start());
        QList<CompletionJob> jobs;
        for (int i = 0; i < 4; ++i) {
            ArticleRecord r;
            r.articlePage = server.url(QStringLiteral("/a"));
            jobs.append({QString::number(i), r});
        }
        QStatusBar bar;
        QPointer<CompletionProgress> progress;
        QStringList shown;
        CompletionHooks hooks([](const QString&, const ArticleRecord&) {});
        hooks.started = [&](RecordCompletion& run) {
            progress = CompletionProgress::Follow(run, &bar);
            QVERIFY(progress && progress->isVisibleTo(&bar));
            // The first page read, the user presses "停止".
            connect(&run, &RecordCompletion::progress, progress, [&](int done) {
                shown << progress->text();
                if (done == 1) progress->stopButton()->click();
            });
        };
        const CompletionSummary s = CompleteRecords(tc.ctx(), jobs, hooks);
        QVERIFY(s.stopped);
        QCOMPARE(s.completed, 1);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(shown, (QStringList{"补全文献信息 0/4", "补全文献信息 1/4"}));
        QCOMPARE(tc.dialogs.messageTexts().last(),
                 QStringLiteral("已补全 1 项，失败 0 项，无文章页 0 项（已停止）"));
        // The progress goes with the run.
        QTRY_VERIFY(!progress);
    }
};

PELDORA_UI_TEST_MAIN(CompletionProgressTest)
#include "tst_completionprogress.moc"
