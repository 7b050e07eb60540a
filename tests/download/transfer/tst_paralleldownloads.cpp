/*
 * Drives the method-2 downloader directly, slot by slot, without the scheduler, against a local
 * HTTP server whose handlers can shorten, slow, stall, cut or redirect a response. Each test
 * builds a Run: a TransferRig plus a ParallelDownloads bound to the rig's context, list and state.
 * Run::start adds a row, records it in the slot table and hands it to 多线程下载. Run::settle pumps
 * until no instance remains. The table-driven test checks the final status, the size, percent and
 * type cells, the folder's files and the request count for each server behaviour. The other tests
 * cover address clean-up, the stall watchdog, unloading, name reservation, end steps, unusable
 * rows and cookies shared with SingleTransfer.
 */
#include "download/transfer/ParallelTransfer.h"
#include "download/transfer/ParallelDownloads.h"
#include "download/schedule/SavedFileNaming.h"
#include "download/transfer/SingleTransfer.h"
#include "download/TransferRig.h"

#include <QSignalSpy>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

// Handler and RowStatus are used as QTest data columns, which needs them registered as metatypes.
Q_DECLARE_METATYPE(Handler)
Q_DECLARE_METATYPE(RowStatus)

namespace {

// The cut-off row stops at 4000 bytes and expects "50%", and the stall test stops at 1000 bytes
// and expects "12%", so both rely on this body's size.
const QByteArray kPdf = PdfBody(8000);
// A small login page: served in place of the file, it turns the row's type into htm and raises the
// webPageReceived signal in completionEndSteps.
const QByteArray kPage =
    "<!DOCTYPE html>\n<html><head><title>Log in</title></head><body>log in</body></html>\n";

} // namespace

class ParallelDownloadsTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;

    // rig is declared before parallel, so parallel, which was built from rig's context, list and
    // state, is destroyed first.
    struct Run {
        std::unique_ptr<TransferRig> rig = std::make_unique<TransferRig>();
        std::unique_ptr<ParallelDownloads> parallel;
        Run() {
            parallel = std::make_unique<ParallelDownloads>(rig->tc.ctx(), rig->list, rig->state);
            // A 10 ms watchdog interval makes the stall checks run often while the test pumps
            // events.
            parallel->setWatchdogIntervalMs(10);
        }
        // Starts a row on a slot as the scheduler does, into folder/name.type.
        RowId start(int slot, const QString& address, const QString& name = QStringLiteral("paper")) {
            const RowId id = rig->addRow(address, name);
            rig->state.slotTable[slot] = id;
            // The target is always name.pdf; a type check at the end may move it, as the web-page
            // row ending as paper.htm shows.
            parallel->多线程下载(slot, id, 选择url(address), rig->folder() + name + QStringLiteral(".pdf"));
            return id;
        }
        // Returns false if instances remain after the given seconds, which is why every caller
        // wraps it in QVERIFY.
        bool settle(double seconds = 60) {
            return rig->waitUntil(seconds, [this] { return parallel->instanceCount() == 0; });
        }
    };

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }

    void outcomes_data() {
        QTest::addColumn<Handler>("handler");
        QTest::addColumn<double>("maxMB");
        QTest::addColumn<RowStatus>("status");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("files");
        // requests holds an exact count, or -2 for "at most two", or -1 for "bounded by the
        // redirect limit", as read at the end of outcomes.
        QTest::addColumn<int>("requests");

        const auto pdf = HttpResponse::Data(kPdf, "application/pdf");
        const QString n = QString::number(kPdf.size());
        const QStringList pdfFile{QStringLiteral("paper.pdf")};
        const QStringList none;
        // files lists the folder's contents after the end; an empty list means nothing was kept,
        // not even a partial file.
        QTest::newRow("length") << Fixed(pdf) << 10.0 << RowStatus::Completed << n << "100%" << "pdf" << pdfFile << 1;
        QTest::newRow("no length: written as it came, fetched once")
            << Fixed(With(pdf, [](auto& r) { r.framing = HttpResponse::Framing::Chunked; r.bytesPerTick = 2000; }))
            << 10.0 << RowStatus::Completed << n << "100%" << "pdf" << pdfFile << 1;
        // Qt's HTTP client may resend once on its own when a connection closes under it; that is
        // not the downloader fetching again (-2: at most two requests).
        QTest::newRow("HTTP/1.0, close-delimited")
            << Fixed(With(pdf, [](auto& r) { r.httpVersion = "HTTP/1.0"; r.framing = HttpResponse::Framing::Close; }))
            << 10.0 << RowStatus::Completed << n << "100%" << "pdf" << pdfFile << -2;
        // The counter starts at 0, so the first request gets the empty body (1 % 2 = 1) and the
        // second gets the PDF (2 % 2 = 0).
        QTest::newRow("empty read: fallback fetches it")
            << Handler([](const HttpRequest&) {
                   static int calls = 0;
                   return ++calls % 2 ? HttpResponse::Data("", "application/pdf")
                                      : HttpResponse::Data(kPdf, "application/pdf");
               })
            << 10.0 << RowStatus::Completed << n << "100%" << "pdf" << pdfFile << 2;
        // Both reads come back empty, so the fallback fetch also fails: the row is Failed after
        // exactly two requests and no file stays.
        QTest::newRow("empty twice: cannot download")
            << Fixed(HttpResponse::Data("", "application/pdf")) << 10.0 << RowStatus::Failed << ""
            << "" << "pdf" << none << 2;
        // The status code does not fail the row: the page is kept as written and given its real
        // type, so the folder holds paper.htm.
        QTest::newRow("web page instead of the file")
            << Fixed(HttpResponse::Html(kPage, 404)) << 10.0 << RowStatus::Completed
            << QString::number(kPage.size()) << "100%" << "htm" << QStringList{QStringLiteral("paper.htm")} << 1;
        // Half of the body arrives and then the connection closes. The size cell still shows the
        // announced length, while the partial file is removed.
        QTest::newRow("cut off")
            << Fixed(With(pdf, [](auto& r) { r.cutAfter = 4000; r.bytesPerTick = 2000; })) << 10.0
            << RowStatus::Failed << n << "50%" << "pdf" << none << 1;
        // "*" tells outcomes to leave the size and percent cells unchecked for this row.
        QTest::newRow("reset")
            << Fixed(With(pdf, [](auto& r) { r.cutAfter = 4000; r.resetAtCut = true; r.bytesPerTick = 2000; }))
            << 10.0 << RowStatus::Failed << "*" << "*" << "pdf" << none << 1;
        // A loop is given up and says so.
        QTest::newRow("redirect loop")
            << Handler([](const HttpRequest& q) { return HttpResponse::Redirect(q.target); }) << 10.0
            << RowStatus::Failed << "" << "拒绝跳转" << "pdf" << none << -1;
        // The announced length alone is far above the 10 MB limit. The row therefore ends
        // Completed with the skip word and no file, after a single request.
        QTest::newRow("10 GB announced")
            << Fixed(With(pdf, [](auto& r) { r.setHeader("Content-Length", "10737418240"); r.stallAfter = 1000; }))
            << 10.0 << RowStatus::Completed << "10737418240" << "大文件，跳过" << "pdf" << none << 1;
        // A 0.02 MB limit is well below the 60,000-byte body. With no length announced, only the
        // received byte count can pass it, and the size cell stays empty.
        QTest::newRow("no length, limit passed by what arrived")
            << Fixed(With(HttpResponse::Data(PdfBody(60000), "application/pdf"), [](auto& r) {
                   r.framing = HttpResponse::Framing::Chunked;
                   r.bytesPerTick = 8000;
               }))
            << 0.02 << RowStatus::Completed << "" << "大文件，跳过" << "pdf" << none << 1;
    }
    void outcomes() {
        QFETCH(Handler, handler);
        QFETCH(double, maxMB);
        Run run;
        TransferRig& rig = *run.rig;
        rig.tc.ctx().state.maxFileSizeMB = maxMB;
        m_server.clearRequests();
        // Clearing first means requests() counts only this row's fetches.
        const RowId id = run.start(1, m_server.serveFresh(handler));
        // The transfer is still running right after start returns, so the result arrives through
        // events that settle pumps.
        QCOMPARE(rig.status(id), RowStatus::Downloading);
        QVERIFY(run.parallel->slotBusy(1));
        QVERIFY(run.settle());
        QTEST(rig.status(id), "status");
        QFETCH(QString, size);
        QFETCH(QString, percent);
        if (size != u"*") QCOMPARE(rig.cell(id, ColSize), size);
        if (percent != u"*") QCOMPARE(rig.cell(id, ColPercent), percent);
        QTEST(rig.cell(id, ColType), "type");
        QTest::qWait(50); // anything still on its way would land now
        QTEST(rig.files(), "files");
        QFETCH(int, requests);
        if (requests == -2)
            QVERIFY(m_server.requests().size() <= 2);
        else if (requests < 0) // a loop is given up after a bounded number of hops
            QVERIFY(m_server.requests().size() <= 2 * (DownloadNetwork::kMaxRedirects + 1));
        else
            QCOMPARE(int(m_server.requests().size()), requests);
        // The slot is released once the transfer has ended, whatever the outcome.
        QVERIFY(!run.parallel->slotBusy(1));
        // Any file that is kept must hold bytes; an empty kept file would fail here.
        if (!rig.files().isEmpty()) QVERIFY(rig.read(rig.files().first()).size() > 0);
    }

    // "&amp;" in an address is asked for as "&".
    void ampersandCleanUp() {
        Run run;
        m_server.clearRequests();
        const QString address = m_server.serveFresh(Fixed(HttpResponse::Data(kPdf, "application/pdf")));
        // Besides the lower-case entity, the upper-case "&AMP;" and the trailing spaces must also
        // be gone from the query the server receives.
        run.start(1, address + QStringLiteral("?a=1&AMP;b=2&amp;c=3  "));
        QVERIFY(run.settle());
        QCOMPARE(m_server.requests().value(0).target.split('?').value(1), QByteArray("a=1&b=2&c=3"));
    }

    // Five minutes without a byte end the transfer; a server that keeps sending (above the
    // floor rate), even without a length, is never taken for a stalled one.
    void stallWatchdog() {
        Run run;
        TransferRig& rig = *run.rig;
        // The existing file must survive the failed transfer unchanged, which is checked at the
        // end of the stall part.
        rig.write(QStringLiteral("paper.pdf"), "old file");
        const RowId stalled = run.start(1, m_server.serveFresh(Fixed(With(HttpResponse::Data(kPdf, "application/pdf"),
                                                             [](auto& r) { r.stallAfter = 1000; }))));
        // 1000 is the byte count after which the server stops sending.
        QVERIFY(rig.waitUntil(30, [&] { return rig.cell(stalled, ColReceived) == u"1000"; }));
        // The watchdog's timer keeps the pump from idling, so fake time is moved by hand.
        const double lastByte = rig.tc.clock.steady;
        // Each pump moves fake time by one second, so the watchdog's five minutes take about 300
        // pumps; the two checks below bound the end between 300 and 330 seconds.
        rig.tc.pump.onPump = [&] { rig.tc.clock.advance(1); };
        QVERIFY(run.settle(1000));
        rig.tc.pump.onPump = {};
        QVERIFY(rig.tc.clock.steady - lastByte >= 300);
        QVERIFY(rig.tc.clock.steady - lastByte < 330);
        QCOMPARE(rig.status(stalled), RowStatus::Failed);
        // 1000 of 8000 bytes is 12.5%, which the cell shows as "12%".
        QCOMPARE(rig.cell(stalled, ColPercent), QStringLiteral("12%"));
        QCOMPARE(rig.read(QStringLiteral("paper.pdf")), QByteArray("old file"));

        // 60 × 40960 = 2,457,600 bytes, which is exactly sixty chunks of 40960.
        const QByteArray long_ = PdfBody(60 * 40960);
        const RowId drip = run.start(2, m_server.serveFresh(Fixed(With(HttpResponse::Data(long_, "application/pdf"), [](auto& r) {
                                         r.framing = HttpResponse::Framing::Chunked;
                                         r.bytesPerTick = 40960;
                                         r.tickMs = 20;
                                     }))),
                                     QStringLiteral("drip"));
        // Ten seconds pass with every pump that brought bytes: sixty ticks of data carry the
        // transfer well past 300 s at about 4 KiB/s, while the gap between two stays far below.
        const double begin = rig.tc.clock.steady;
        qint64 seen = 0;
        rig.tc.pump.onPump = [&] {
            // The instance may not exist yet or may already be gone, hence the null check.
            const ParallelTransfer* d = run.parallel->instance(2);
            if (d && d->bytesReceived() != seen) {
                seen = d->bytesReceived();
                rig.tc.clock.advance(10);
            }
        };
        QVERIFY(run.settle(2000));
        rig.tc.pump.onPump = {};
        QVERIFY(rig.tc.clock.steady - begin > 300);
        QCOMPARE(rig.status(drip), RowStatus::Completed);
        QCOMPARE(rig.read(QStringLiteral("drip.pdf")), long_);
    }

    // Stop with three transfers running: the instances go, nothing is kept, no event follows.
    void unloadAllWhileRunning() {
        Run run;
        TransferRig& rig = *run.rig;
        // Three slots are used below, so the thread count must allow slot 3.
        rig.state.threadCount = 3;
        QList<RowId> ids;
        for (int s = 1; s <= 3; ++s)
            ids << run.start(s, m_server.serveFresh(Fixed(With(HttpResponse::Data(kPdf, "application/pdf"), [](auto& r) {
                                 r.bytesPerTick = 500;
                             }))),
                             QStringLiteral("f%1").arg(s));
        QCOMPARE(run.parallel->instanceCount(), 3);
        // The test waits until the last row has received bytes, so that all three transfers are
        // mid-way when unloaded.
        QVERIFY(rig.waitUntil(30, [&] { return !rig.cell(ids.last(), ColReceived).isEmpty(); }));
        run.parallel->unloadAll();
        for (RowId id : ids) rig.list.setStatus(rig.row(id), RowStatus::Failed); // the stop command
        QCOMPARE(run.parallel->instanceCount(), 0);
        // The first two rows' received cells are saved so that any late progress update after the
        // unload would show as a difference.
        const QStringList cells = {rig.cell(ids[0], ColReceived), rig.cell(ids[1], ColReceived)};
        QTest::qWait(300);
        rig.tc.pump.processEvents();
        for (RowId id : ids) QCOMPARE(rig.status(id), RowStatus::Failed);
        QCOMPARE((QStringList{rig.cell(ids[0], ColReceived), rig.cell(ids[1], ColReceived)}), cells);
        // Unloading keeps no partial files in the folder.
        QVERIFY(rig.files().isEmpty());
    }

    // Two rows of one name started in the same tick are numbered apart, although nothing is on
    // disk yet; the name is free again once the transfer has ended.
    void runningTransfersReserveTheirNames() {
        Run run;
        TransferRig& rig = *run.rig;
        auto slow = HttpResponse::Data(kPdf, "application/pdf");
        slow.bytesPerTick = 1000;
        // Passing the downloader's reservations to the naming function makes a running transfer's
        // path count as taken.
        const auto reserved = [&](const QString& p) { return run.parallel->isPathReserved(p); };
        const SavePath first = 重命名保存路径(rig.folder(), QStringLiteral("paper"), QStringLiteral("pdf"),
                                              SameNamePolicy::Rename, reserved);
        const RowId a = rig.addRow(m_server.serveFresh(Fixed(slow)), first.name);
        rig.state.slotTable[1] = a;
        run.parallel->多线程下载(1, a, 选择url(rig.list.key(rig.row(a))), first.path);
        QVERIFY(run.parallel->isPathReserved(first.path));
        QVERIFY(rig.files().isEmpty()); // no placeholder
        const SavePath second = 重命名保存路径(rig.folder(), QStringLiteral("paper"), QStringLiteral("pdf"),
                                               SameNamePolicy::Rename, reserved);
        // The second row gets a number only because the first path is reserved; nothing exists on
        // disk yet.
        QCOMPARE(second.name, QStringLiteral("paper[001]"));
        QVERIFY(run.settle());
        QVERIFY(!run.parallel->isPathReserved(first.path));
        QCOMPARE(rig.files(), QStringList{QStringLiteral("paper.pdf")});
    }

    // The handlers' end steps: type correction, status bar, cues, login seam, pause clock.
    void completionEndSteps() {
        Run run;
        TransferRig& rig = *run.rig;
        run.parallel->setOptions({true, true});
        // These spies count the login-page signal and capture the status-bar text of each finished
        // download.
        QSignalSpy login(run.parallel.get(), &ParallelDownloads::webPageReceived);
        QSignalSpy panel2(run.parallel.get(), &ParallelDownloads::downloadFinished);
        // With the fake clock at 7000, a lastFinishTime of at least 7000 shows that the pause
        // clock was set at the end.
        rig.tc.clock.steady = 7000;
        const RowId id = run.start(1, m_server.serveFresh(Fixed(HttpResponse::Html(kPage))));
        QVERIFY(run.settle());
        QCOMPARE(rig.cell(id, ColType), QStringLiteral("htm"));
        QCOMPARE(rig.tc.sound.played, QList<int>{101});
        QCOMPARE(login.size(), 1);
        QCOMPARE(panel2.value(0).value(0).toString(), QStringLiteral("完成下载:paper"));
        QVERIFY(rig.state.lastFinishTime >= 7000);
    }

    // Rows with nowhere to read from or write to fail at once with a word; no instance stays.
    void unusableRows_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("word");
        QTest::newRow("no address") << "" << "x/paper.pdf" << "无下载地址";
        QTest::newRow("no path") << "a" << "" << "保存路径无效";
        QTest::newRow("at the root") << "a" << "/paper.pdf" << "保存路径无效";
        QTest::newRow("relative") << "a" << "paper.pdf" << "保存路径无效";
        QTest::newRow("missing folder") << "a" << "x/missing/paper.pdf" << "无法创建文件夹";
    }
    void unusableRows() {
        QFETCH(QString, address);
        QFETCH(QString, path);
        Run run;
        TransferRig& rig = *run.rig;
        const RowId id = rig.addRow(QStringLiteral("k"));
        rig.state.slotTable[1] = id;
        // An "x/" prefix in the data means a path inside the rig's folder; every other path is
        // passed as given.
        const QString target = path.startsWith(u"x/") ? rig.folder() + path.mid(2) : path;
        // Any non-empty address cell stands for a working server address; an empty one passes a
        // null string.
        run.parallel->多线程下载(1, id, address.isEmpty() ? QString() : m_server.serveFresh(Fixed(HttpResponse::Data(kPdf, "application/pdf"))), target);
        // The failure is checked straight after the call, with no settle, so these rows must fail
        // without starting a transfer.
        QCOMPARE(rig.status(id), RowStatus::Failed);
        QTEST(rig.cell(id, ColPercent), "word");
        QCOMPARE(run.parallel->instanceCount(), 0);
        QVERIFY(rig.files().isEmpty());
    }

    // Both methods share the cookies: a login answered to method 1 authorises method 2.
    void sharedCookies() {
        Run run;
        TransferRig& rig = *run.rig;
        // The method-1 transfer is built on the same context as the method-2 downloader; that
        // shared context is where the cookie must be kept.
        SingleTransfer single(rig.tc.ctx(), rig.list, rig.state);
        const RowId login = rig.addRow(m_server.serveFresh(Fixed(With(HttpResponse::Html(kPage), [](auto& r) {
                                           r.addCookie("session", "ok");
                                       }))),
                                       QStringLiteral("login"));
        single.Inet下载当前文件(login);
        // Method 2 starts as soon as the login call returns; its handler serves the PDF only when
        // the session cookie set by the login page comes along, and otherwise answers with a 403
        // page.
        const RowId id = run.start(1, m_server.serveFresh([](const HttpRequest& q) {
            return q.cookie("session") == "ok" ? HttpResponse::Data(kPdf, "application/pdf")
                                               : HttpResponse::Html(kPage, 403);
        }));
        QVERIFY(run.settle());
        QCOMPARE(rig.cell(id, ColType), QStringLiteral("pdf"));
        QCOMPARE(rig.read(QStringLiteral("paper.pdf")), kPdf);
    }
};

PELDORA_TEST_MAIN(ParallelDownloadsTest)
#include "tst_paralleldownloads.moc"
