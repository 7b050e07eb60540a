/*
 * Exercises SingleTransfer's download of one list row against a local test HTTP server, plus the
 * free helpers it relies on: MIME-to-extension mapping, picking an extension from response
 * headers, status-line checks, port and proxy setup, state texts and the raw header block. Each
 * transfer test builds a fresh Run, serves a handler at a new address with serveFresh, adds a row
 * for it and calls Inet下载当前文件. The tests check the row's status and cells and the download folder
 * right after that call returns, so the call must finish the whole attempt before returning. Tests
 * that act in the middle of a transfer do it through rig.tc.pump.onPump, which runs while the
 * transfer waits for data, and they clear the hook afterwards. The one shared resource is
 * m_server, started once in initTestCase.
 */
#include "download/transfer/MimeTypeToExt.h"
#include "download/transfer/SingleTransfer.h"
#include "download/TransferRig.h"
#include "support/DownloadCells.h"
#include "support/GzipBytes.h"
#include "support/TestProxy.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

// Handler and RowStatus are used as QTest data columns, which store values in QVariant, so both
// need a registered metatype.
Q_DECLARE_METATYPE(Handler)
Q_DECLARE_METATYPE(RowStatus)

namespace {

// A 6000-byte PDF body, so the expected size is "6000" and a cut after 3000 bytes gives "50%".
const QByteArray kPdf = PdfBody(6000);
// An HTML error page served with 4xx and 5xx statuses. The rows expect it to be saved with the
// "htm" extension and still count as completed.
const QByteArray kPage =
    "<!DOCTYPE html>\n<html><head><title>Server error</title></head><body>oops</body></html>\n";
// Exactly 30 bytes long, which is why the Content-Disposition rows expect "30" in the size
// columns. Its content matches no file type, so only the headers can decide the extension.
const QByteArray kPlain = "some bytes no type check knows";

} // namespace

// Groups the pure helper checks and the end-to-end transfer checks, all sharing one test HTTP
// server that lives as long as the test object.
class SingleTransferTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;

    // Builds one transfer over a fresh rig, so no rows, files, cookies or state carry over between
    // tests. rig is declared before transfer, so it is built first and destroyed last. Reordering
    // the members would leave the transfer holding references into a rig that does not exist yet,
    // or no longer exists.
    struct Run {
        std::unique_ptr<TransferRig> rig = std::make_unique<TransferRig>();
        std::unique_ptr<SingleTransfer> transfer;
        Run() {
            // Passes the rig's context, list and state by reference, so changes a test makes to
            // rig.state or rig.tc.ctx().state are seen by this transfer.
            transfer = std::make_unique<SingleTransfer>(rig->tc.ctx(), rig->list, rig->state);
        }
    };

private slots:
    // Every serveFresh call below needs the server listening, so a failed start aborts the whole
    // test class.
    void initTestCase() { QVERIFY(m_server.start()); }

    void mimeTypes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("ext");
        // Each pair maps a MIME type to the extension MimeTypeToExt must give. An empty extension
        // means the type is not recognised, including wildcards and a missing subtype. The last
        // rows show that case and spaces are ignored (" APPLICATION / P D F " gives "pdf"), that a
        // bare "pdf" is accepted, and that "a/b/c" gives "a".
        const char* rows[][2] = {
            {"application/pdf", "pdf"}, {"application/octet-stream", ""},
            {"application/x-shockwave-flash", "swf"}, {"application/x-javascript", "js"},
            {"application/vnd.rn-realmedia", "rm"}, {"application/vnd.ms-wpl", "wpl"},
            {"application/caj", "caj"}, {"application/kdh", "kdh"}, {"application/nh", "nh"},
            {"application/caa", "caa"}, {"application/vnd.ms-works", "wps"},
            {"application/vnd.ms-powerpoint", "ppt"}, {"application/msword", "doc"},
            {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"},
            {"application/rtf", "rtf"}, {"application/x-excel", "xls"},
            {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"},
            {"application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx"},
            {"application/pps", "pps"},
            {"application/vnd.openxmlformats-officedocument.presentationml.slideshow", "ppsx"},
            {"application/x-msdownload", "dll"}, {"application/x-tar", "tar"},
            {"application/x-compressed", "tgz"}, {"application/x-zip-compressed", "zip"},
            {"application/x-compress", "z"}, {"application/x-bittorrent", "x"},
            {"application/json", "json"}, {"application/*", ""}, {"application/", ""},
            {"text/html", "html"}, {"text/plain", "txt"}, {"text/css", "css"},
            {"text/javascript", ""}, {"text/xml", "xml"}, {"image/tiff", "tif"},
            {"image/x-png", "png"}, {"image/x-ms-bmp", "bmp"}, {"image/x-icon", "ico"},
            {"image/pjpeg", "pjpeg"}, {"image/svg+xml", "svg"}, {"video/mpeg4", "mp4"},
            {"video/x-msvideo", "avi"}, {"video/x-ms-asf", "asf"}, {"video/x-ms-wmv", "wmv"},
            {"video/quicktime", "mov"}, {"video/mp4", "mp4"}, {"audio/amr", "amr"},
            {"audio/x-ms-wma", "wma"}, {"audio/x-wav", "wav"}, {"audio/x-pn-realaudio", "ram"},
            {"audio/midi", "mid"}, {"audio/x-mpegurl", "mpeg"}, {"message/rfc822", "mht"},
            {"model/vrml", "vrml"}, {"pdf", "pdf"}, {" APPLICATION / P D F ", "pdf"},
            {"a/b/c", "a"}, {"", ""},
        };
        // QTest row names cannot be empty, so the row with an empty type is labelled "(empty)".
        // r[0][0] is the first character of the type string.
        for (const auto& r : rows)
            QTest::newRow(r[0][0] ? r[0] : "(empty)") << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
    }
    void mimeTypes() {
        QFETCH(QString, type);
        QFETCH(QString, ext);
        QCOMPARE(MimeTypeToExt(type), ext);
    }

    // Checks ExtensionFromResponse, which takes both the Content-Type value and the raw header
    // block that a Content-Disposition may sit in.
    void headerRules_data() {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("ext");
        const QString ok = QStringLiteral("HTTP/1.1 200 OK\r\n");
        QTest::newRow("html with charset") << "text/html; charset=utf-8" << ok << "html";
        // For application/octet-stream, the extension comes from the attachment file name in the
        // raw headers.
        QTest::newRow("octet-stream named pdf")
            << "application/octet-stream"
            << ok + "Content-Disposition: attachment; filename=\"a.pdf\"" << "pdf";
        // With octet-stream, a charset parameter alone leads to "htm", and the parameter name is
        // matched without regard to case ("Charset").
        QTest::newRow("octet-stream, charset, no name")
            << "application/octet-stream; Charset=gbk" << ok << "htm";
        // octet-stream with no file name and no charset gives no extension, and neither does a
        // missing Content-Type.
        QTest::newRow("octet-stream alone") << "application/octet-stream" << ok << "";
        QTest::newRow("no type") << "" << ok << "";
    }
    void headerRules() {
        QFETCH(QString, contentType);
        QFETCH(QString, raw);
        QFETCH(QString, ext);
        QCOMPARE(ExtensionFromResponse(contentType, raw), ext);
    }

    // Only the first line decides the result. "ok" passes in either case, while "Fine" fails even
    // though a later header contains "OK". Any status other than 200 fails.
    void statusLine() {
        QVERIFY(StatusLineIsOk(QStringLiteral("HTTP/1.1 200 OK\r\nA: b")));
        QVERIFY(StatusLineIsOk(QStringLiteral("HTTP/1.0 200 ok")));
        QVERIFY(!StatusLineIsOk(QStringLiteral("HTTP/1.1 200 Fine\r\nX: OK")));
        QVERIFY(!StatusLineIsOk(QStringLiteral("HTTP/1.1 404 Not Found")));
    }

    // Checks InetSetupFor's port, protocol code, proxy string and access type, and
    // DownloadNetwork::ProxyFor's proxy type, all for one address and proxy setting.
    void portsAndProxy_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("proxyEnabled");
        QTest::addColumn<QString>("proxyPort");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("proxy");
        QTest::newRow("port and path") << "http://host:8080/a.pdf" << 0 << "" << 8080 << 4 << "";
        QTest::newRow("port, no path") << "http://host:8080" << 0 << "" << 80 << 4 << "";
        QTest::newRow("no port") << "http://host/a.pdf" << 0 << "" << 80 << 4 << "";
        QTest::newRow("two colons") << "http://a:b:8/x" << 0 << "" << 80 << 4 << "";
        QTest::newRow("not a number") << "http://host:x/a" << 0 << "" << 80 << 4 << "";
        // The scheme is matched without regard to case. https gives port 443 and protocol code 5,
        // plain http gives 4, and the explicit 8443 is ignored.
        QTest::newRow("https") << "HTTPS://host:8443/a.pdf" << 0 << "" << 443 << 5 << "";
        // With the proxy on, an http row's remote port becomes the proxy port (3128). The proxy
        // string is "address:port" even when the port is empty, and an empty port gives remote
        // port 0.
        QTest::newRow("proxy") << "http://host/a" << 1 << "3128" << 3128 << 4 << "proxy.lan:3128";
        QTest::newRow("proxy, empty port") << "http://host/a" << 1 << "" << 0 << 4 << "proxy.lan:";
        // An https row keeps 443 through the proxy; only http rows take the proxy port.
        QTest::newRow("proxy, https") << "https://host/a" << 1 << "3128" << 443 << 5 << "proxy.lan:3128";
    }
    void portsAndProxy() {
        QFETCH(QString, address);
        QFETCH(int, proxyEnabled);
        QFETCH(QString, proxyPort);
        ProgramState st;
        st.proxyEnabled = proxyEnabled;
        st.proxyAddress = QStringLiteral("proxy.lan");
        st.proxyPort = proxyPort;
        const InetSetup s = InetSetupFor(address, st);
        QTEST(s.remotePort, "port");
        QTEST(s.protocol, "protocol");
        QTEST(s.proxy, "proxy");
        // The access type is 2 when the proxy is enabled and 0 otherwise, matching the proxy type
        // ProxyFor returns.
        QCOMPARE(s.accessType, proxyEnabled == 1 ? 2 : 0);
        const QNetworkProxy p = DownloadNetwork::ProxyFor(st);
        QCOMPARE(p.type(), proxyEnabled == 1 ? QNetworkProxy::HttpProxy : QNetworkProxy::NoProxy);
    }

    // A text starts with its state code. For code 11, the error number and message are appended as
    // ":1:Connection refused". For code 13 with an error, the text is only "error:message", here
    // "5:x".
    void stateTexts() {
        QCOMPARE(InetStateText(0), QStringLiteral("0 无状态可报告。"));
        QCOMPARE(InetStateText(12), QStringLiteral("12 该请求已经完成，并且所有数据均已接收到。"));
        QCOMPARE(InetStateText(11, 1, QStringLiteral("Connection refused")),
                 QStringLiteral("11 与主机通讯时出现了错误:1:Connection refused"));
        QCOMPARE(InetStateText(13, 5, QStringLiteral("x")), QStringLiteral("5:x"));
    }

    // Every way a server can answer, and what the row and the folder hold afterwards.
    void serverBehaviours_data() {
        // Each row gives a server handler, a size limit in MB, and the expected status and cells.
        // A "*" in size, received or percent means that cell is not compared, for outcomes whose
        // exact text depends on timing.
        QTest::addColumn<Handler>("handler");
        QTest::addColumn<double>("maxMB");
        QTest::addColumn<RowStatus>("status");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QStringList>("files"); // the folder afterwards
        QTest::addColumn<QByteArray>("content"); // of the first file

        // All pdf rows start from the same 6000-byte response and change one property with With,
        // so each row differs from "length" in just that property.
        const auto pdf = HttpResponse::Data(kPdf, "application/pdf");
        const QString n = QString::number(kPdf.size());
        const QString half = QString::number(3000);
        const QStringList pdfFile{QStringLiteral("paper.pdf")};
        const QStringList none;
        const auto Completed = RowStatus::Completed;
        const auto Failed = RowStatus::Failed;

        QTest::newRow("length") << Fixed(pdf) << 10.0 << Completed << n << n << "100%" << pdfFile << kPdf;
        QTest::newRow("no length, close")
            << Fixed(With(pdf, [](auto& r) { r.framing = HttpResponse::Framing::Close; })) << 10.0
            << Completed << n << n << "100%" << pdfFile << kPdf;
        QTest::newRow("no length, chunked")
            << Fixed(With(pdf, [](auto& r) { r.framing = HttpResponse::Framing::Chunked; r.bytesPerTick = 1000; }))
            << 10.0 << Completed << n << n << "100%" << pdfFile << kPdf;
        QTest::newRow("HTTP/1.0, no keep-alive")
            << Fixed(With(pdf, [](auto& r) { r.httpVersion = "HTTP/1.0"; r.framing = HttpResponse::Framing::Close; }))
            << 10.0 << Completed << n << n << "100%" << pdfFile << kPdf;
        // The server declares 4000 bytes and sends exactly 4000. The transfer trusts the declared
        // length, completes, and keeps only the first 4000 bytes.
        QTest::newRow("length too short")
            << Fixed(With(pdf, [](auto& r) { r.setHeader("Content-Length", "4000"); r.cutAfter = 4000; }))
            << 10.0 << Completed << "4000" << "4000" << "100%" << pdfFile << kPdf.left(4000);
        // 9000 bytes are declared but only 6000 arrive: 6000/9000 is 66.7%, shown truncated as
        // "66%". The size cell gets the failure word and no file is kept.
        QTest::newRow("length too long, then closed")
            << Fixed(With(pdf, [](auto& r) { r.setHeader("Content-Length", "9000"); r.cutAfter = 6000; }))
            << 10.0 << Failed << "下载失败" << n << "66%" << none << QByteArray();
        QTest::newRow("length too long, kept open")
            << Fixed(With(pdf, [](auto& r) { r.setHeader("Content-Length", "9000"); }))
            << 10.0 << Failed << "下载失败" << n << "66%" << none << QByteArray();
        // With no declared mismatch, a connection closed after 3000 of 6000 bytes still fails,
        // showing 3000 received and "50%".
        QTest::newRow("cut off")
            << Fixed(With(pdf, [](auto& r) { r.cutAfter = 3000; })) << 10.0 << Failed << "下载失败"
            << half << "50%" << none << QByteArray();
        // A reset instead of a clean close; how many 1000-byte ticks arrive before it varies, so
        // the cells are not compared.
        QTest::newRow("reset mid-body")
            << Fixed(With(pdf, [](auto& r) { r.cutAfter = 3000; r.resetAtCut = true; r.bytesPerTick = 1000; }))
            << 10.0 << Failed << "下载失败" << "*" << "*" << none << QByteArray();
        // The server waits 600000 ms before any headers. The row must fail with all three cells
        // left empty, because no size was ever learned.
        QTest::newRow("stall before headers")
            << Fixed(With(pdf, [](auto& r) { r.delayMs = 600000; })) << 10.0 << Failed << "" << ""
            << "" << none << QByteArray();
        QTest::newRow("stall after some bytes")
            << Fixed(With(pdf, [](auto& r) { r.stallAfter = 3000; })) << 10.0 << Failed << "下载失败"
            << half << "50%" << none << QByteArray();
        // 200 bytes every 5 ms takes 30 ticks for 6000 bytes. A slow but steady body must not be
        // taken for a stall.
        QTest::newRow("slow drip")
            << Fixed(With(pdf, [](auto& r) { r.bytesPerTick = 200; r.tickMs = 5; })) << 10.0
            << Completed << n << n << "100%" << pdfFile << kPdf;
        // An error status with a body is saved like any page: Completed, named "paper.htm",
        // holding the page text.
        QTest::newRow("404 page with length")
            << Fixed(HttpResponse::Html(kPage, 404)) << 10.0 << Completed
            << QString::number(kPage.size()) << QString::number(kPage.size()) << "100%"
            << QStringList{QStringLiteral("paper.htm")} << kPage;
        QTest::newRow("500 page, chunked: fetched again")
            << Fixed(With(HttpResponse::Html(kPage, 500), [](auto& r) { r.framing = HttpResponse::Framing::Chunked; }))
            << 10.0 << Completed << QString::number(kPage.size()) << QString::number(kPage.size())
            << "100%" << QStringList{QStringLiteral("paper.htm")} << kPage;
        // An empty chunked 500 body leaves nothing to save: Failed, no cells filled, no file.
        QTest::newRow("500, chunked, empty: fallback gets nothing")
            << Fixed(With(HttpResponse::Html("", 500), [](auto& r) { r.framing = HttpResponse::Framing::Chunked; }))
            << 10.0 << Failed << "" << "" << "" << none << QByteArray();
        // A reason phrase other than "OK" with no length still ends with the full PDF saved.
        QTest::newRow("200 Fine without length: fetched again")
            << Fixed(With(pdf, [](auto& r) { r.reason = "Fine"; r.framing = HttpResponse::Framing::Close; }))
            << 10.0 << Completed << n << n << "100%" << pdfFile << kPdf;
        // The redirect target is created when the request arrives, so each run gets a fresh
        // address serving the PDF.
        QTest::newRow("redirect")
            << Handler([this, pdf](const HttpRequest&) {
                   return HttpResponse::Redirect(m_server.serveFresh(Fixed(pdf)).toUtf8());
               })
            << 10.0 << Completed << n << n << "100%" << pdfFile << kPdf;
        // Two hops, 307 then 301, must be followed to the end, and the file keeps the row's name
        // "paper".
        QTest::newRow("redirect chain")
            << Handler([this, pdf](const HttpRequest&) {
                   const QString last = m_server.serveFresh(Fixed(pdf));
                   const QString mid = m_server.serveFresh(Fixed(HttpResponse::Redirect(last.toUtf8(), 301)));
                   return HttpResponse::Redirect(mid.toUtf8(), 307);
               })
            << 10.0 << Completed << n << n << "100%" << pdfFile << kPdf;
        // The handler redirects each request back to its own target, so only a limit on following
        // redirects can end this row, which must fail. The cells are left unchecked.
        QTest::newRow("redirect loop")
            << Handler([](const HttpRequest& q) { return HttpResponse::Redirect(q.target); })
            << 10.0 << Failed << "*" << "*" << "*" << none << QByteArray();
        // Only the extension of the disposition file name is used. The saved file keeps the row's
        // name, so "report.doc" gives "paper.doc".
        QTest::newRow("disposition plain")
            << Fixed(With(HttpResponse::Data(kPlain, "application/octet-stream"), [](auto& r) {
                   r.setHeader("Content-Disposition", "attachment; filename=report.doc");
               }))
            << 10.0 << Completed << "30" << "30" << "100%" << QStringList{QStringLiteral("paper.doc")} << kPlain;
        QTest::newRow("disposition quoted")
            << Fixed(With(HttpResponse::Data(kPlain, "application/octet-stream"), [](auto& r) {
                   r.setHeader("Content-Disposition", "attachment; filename=\"report 1.rtf\"; size=30");
               }))
            << 10.0 << Completed << "30" << "30" << "100%" << QStringList{QStringLiteral("paper.rtf")} << kPlain;
        // The extended form announces the extension too, and wins over a plain name.
        QTest::newRow("disposition RFC 5987")
            << Fixed(With(HttpResponse::Data(kPlain, "application/octet-stream"), [](auto& r) {
                   r.setHeader("Content-Disposition",
                               "attachment; filename=\"a.rtf\"; filename*=UTF-8''%E8%AE%BA.doc");
               }))
            << 10.0 << Completed << "30" << "30" << "100%" << QStringList{QStringLiteral("paper.doc")} << kPlain;
        // With octet-stream and no name, ExtensionFromResponse gives no extension (see
        // headerRules). The file is still saved as "paper.pdf", under the extension the row
        // already had.
        QTest::newRow("octet-stream without a name")
            << Fixed(HttpResponse::Data(kPlain, "application/octet-stream")) << 10.0 << Completed
            << "30" << "30" << "100%" << QStringList{QStringLiteral("paper.pdf")} << kPlain;
        // The charset parameter is dropped before mapping, so the type maps to "html". This
        // differs from the octet-stream-with-charset rule, which gives "htm".
        QTest::newRow("html with charset")
            << Fixed(HttpResponse::Data(kPlain, "text/html; charset=utf-8")) << 10.0 << Completed
            << "30" << "30" << "100%" << QStringList{QStringLiteral("paper.html")} << kPlain;
        // The request asked for identity encoding, but the server gzips anyway. The size cells
        // show the compressed byte count, while the saved file holds the decompressed PDF.
        QTest::newRow("gzip although identity was asked")
            << Fixed(With(HttpResponse::Data(GzipBytes(kPdf), "application/pdf"), [](auto& r) {
                   r.setHeader("Content-Encoding", "gzip");
               }))
            << 10.0 << Completed << QString::number(GzipBytes(kPdf).size())
            << QString::number(GzipBytes(kPdf).size()) << "100%" << pdfFile << kPdf;
        // 10737418240 is 10 × 1024³ bytes. stallAfter 0 sends no body, so the skip must come from
        // the declared length alone, without waiting for data. The row counts as completed with
        // the skip word and no file.
        QTest::newRow("10 GB declared")
            << Fixed(With(pdf, [](auto& r) { r.setHeader("Content-Length", "10737418240"); r.stallAfter = 0; }))
            << 10.0 << Completed << "" << "" << "大文件，跳过" << none << QByteArray();
        // The limit in bytes is maxMB × 1048576 and is inclusive: 1.0 MB allows a declared 1048576
        // bytes, while 1048577 is skipped.
        QTest::newRow("declared exactly at the limit")
            << Fixed(HttpResponse::Data(PdfBody(1048576), "application/pdf")) << 1.0 << Completed
            << "1048576" << "1048576" << "100%" << pdfFile << PdfBody(1048576);
        QTest::newRow("declared one byte over the limit")
            << Fixed(HttpResponse::Data(PdfBody(1048577), "application/pdf")) << 1.0 << Completed
            << "" << "" << "大文件，跳过" << none << QByteArray();
        // 0.01 MB is about 10486 bytes. A chunked 40000-byte body gives no length up front, so the
        // size cell shows the unknown word. The limit is caught while receiving, and the partial
        // data is discarded.
        QTest::newRow("no length, limit passed while receiving: nothing kept")
            << Fixed(With(HttpResponse::Data(PdfBody(40000), "application/pdf"), [](auto& r) {
                   r.framing = HttpResponse::Framing::Chunked;
               }))
            << 0.01 << Completed << "未知" << "*" << "大文件，跳过" << none << QByteArray();
        // The handler serves the PDF only to a request carrying session=ok. The rig has no such
        // cookie, so the 403 page is saved as "paper.htm".
        QTest::newRow("cookie missing")
            << Handler([](const HttpRequest& q) {
                   return q.cookie("session") == "ok" ? HttpResponse::Data(kPdf, "application/pdf")
                                                      : HttpResponse::Html(kPage, 403);
               })
            << 10.0 << Completed << QString::number(kPage.size()) << QString::number(kPage.size())
            << "100%" << QStringList{QStringLiteral("paper.htm")} << kPage;
    }
    // Runs one attempt per data row, then checks that the transfer, the busy flag and the finish
    // time are all back at rest, whatever the outcome.
    void serverBehaviours() {
        QFETCH(Handler, handler);
        QFETCH(double, maxMB);
        Run run;
        TransferRig& rig = *run.rig;
        // The limit goes into the context state before the call, because the transfer reads it
        // from there during the attempt.
        rig.tc.ctx().state.maxFileSizeMB = maxMB;
        const RowId id = rig.addRow(m_server.serveFresh(handler));
        run.transfer->Inet下载当前文件(id);
        QTEST(rig.status(id), "status");
        QFETCH(QString, size);
        QFETCH(QString, received);
        QFETCH(QString, percent);
        // "*" skips a cell check for rows where the exact value depends on timing.
        if (size != u"*") QCOMPARE(rig.cell(id, ColSize), size);
        if (received != u"*") QCOMPARE(rig.cell(id, ColReceived), received);
        if (percent != u"*") QCOMPARE(rig.cell(id, ColPercent), percent);
        QTEST(rig.files(), "files");
        QFETCH(QByteArray, content);
        // Content is read from the first file only when one exists; rows with no files carry an
        // empty expected value.
        if (!rig.files().isEmpty()) QCOMPARE(rig.read(rig.files().first()), content);
        QVERIFY(!run.transfer->executing());
        QVERIFY(!rig.state.downloadBusy);
        // The test clock does not advance on its own, so the finish time must equal its current
        // steady value exactly.
        QCOMPARE(rig.state.lastFinishTime, rig.tc.clock.steady);
    }

    // ClosedPort gives a local port with no listener, so the connection is refused before any
    // response arrives.
    void connectionRefused() {
        Run run;
        TransferRig& rig = *run.rig;
        const RowId id = rig.addRow(QStringLiteral("http://127.0.0.1:%1/a.pdf").arg(ClosedPort()));
        QStringList panel3;
        // connectionStateChanged reports each state text. The last one must be the code-11 error
        // form shown in stateTexts, with error number 1.
        connect(run.transfer.get(), &SingleTransfer::connectionStateChanged, this,
                [&](const QString& t) { panel3 << t; });
        run.transfer->Inet下载当前文件(id);
        QCOMPARE(rig.status(id), RowStatus::Failed);
        // Nothing was received, so the size cell stays empty rather than showing the failure word.
        QCOMPARE(rig.cell(id, ColSize), QString());
        QVERIFY(rig.files().isEmpty());
        QVERIFY(!panel3.isEmpty());
        QVERIFY2(panel3.last().startsWith(QStringLiteral("11 与主机通讯时出现了错误:1:")), qPrintable(panel3.last()));
    }

    // What the server is sent: the referring page (or the root of the address), the program's
    // user agent, the body as it is, and the browser's cookies.
    void requestHeaders() {
        // Two rows share the same handler. The second adds "?b" to the address, so its request is
        // distinct but still served.
        Run run;
        TransferRig& rig = *run.rig;
        const QString address = m_server.serveFresh(Fixed(HttpResponse::Data(kPdf, "application/pdf")));
        const RowId a = rig.addRow(address, QStringLiteral("a"));
        const RowId b = rig.addRow(address + QStringLiteral("?b"), QStringLiteral("b"), QStringLiteral("pdf"),
                                   QStringLiteral("http://example.org/list.html"));
        QNetworkCookie cookie("session", "ok");
        cookie.setDomain(QStringLiteral("127.0.0.1"));
        cookie.setPath(QStringLiteral("/"));
        rig.network.cookieJar()->addBrowserCookie(cookie);
        // Requests made while the server was set up are cleared, so exactly the two downloads
        // below are counted.
        m_server.clearRequests();
        run.transfer->Inet下载当前文件(a);
        run.transfer->Inet下载当前文件(b);
        QCOMPARE(m_server.requests().size(), 2);
        const HttpRequest first = m_server.requests().at(0);
        // Row a gives no referring page, so the referer is the server's root address. Row b's
        // explicit referring page is sent as is.
        QCOMPARE(first.header("referer"), m_server.url(QString()).toUtf8());
        QCOMPARE(m_server.requests().at(1).header("referer"), QByteArray("http://example.org/list.html"));
        QVERIFY(first.header("user-agent").startsWith("Peldora/"));
        // "identity" asks the server not to compress the body, so the bytes written match the
        // bytes sent. The gzip row in serverBehaviours covers servers that compress anyway.
        QCOMPARE(first.header("accept-encoding"), QByteArray("identity"));
        QCOMPARE(first.cookie("session"), QByteArray("ok"));
        QCOMPARE(rig.status(a), RowStatus::Completed);
    }

    // A cookie that a download response sets is kept for the next download and reported for
    // the browser profile with the address that set it. A Secure cookie from plain http is
    // neither kept nor reported: it would ride along on the user's https requests.
    void responseCookies() {
        // Spies on the cookie jar's set and delete signals to see which cookies from a response
        // are reported.
        Run run;
        TransferRig& rig = *run.rig;
        QSignalSpy set(rig.network.cookieJar(), &DownloadCookieJar::cookieSetByResponse);
        QSignalSpy deleted(rig.network.cookieJar(), &DownloadCookieJar::cookieDeletedByResponse);
        const QString login = m_server.serveFresh(Fixed(With(HttpResponse::Html(kPage), [](auto& r) {
            r.addCookie("session", "ok");
            // An expiry date in the past makes this Set-Cookie a deletion, counted by the deleted
            // spy and not by the set spy.
            r.addCookie("old", "x", "Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT");
            r.addCookie("planted", "evil", "Path=/; Secure");
        })));
        const RowId l = rig.addRow(login, QStringLiteral("login"));
        run.transfer->Inet下载当前文件(l);
        // Of the three cookies, only "session" is reported as set, together with the address that
        // set it.
        QCOMPARE(set.size(), 1);
        QCOMPARE(set.at(0).at(0).value<QNetworkCookie>().name(), QByteArray("session"));
        QCOMPARE(set.at(0).at(1).toUrl(), QUrl(login));
        QCOMPARE(deleted.size(), 1);
        for (const QNetworkCookie& c : rig.network.cookieJar()->allCookies())
            QVERIFY(c.name() != "planted");
        // The second handler serves the PDF only if the session cookie from the first download is
        // sent back.
        const RowId f = rig.addRow(m_server.serveFresh([](const HttpRequest& q) {
            return q.cookie("session") == "ok" ? HttpResponse::Data(kPdf, "application/pdf")
                                               : HttpResponse::Html(kPage, 403);
        }));
        run.transfer->Inet下载当前文件(f);
        // The Type cell changes to "pdf" only because the PDF was served, which shows the cookie
        // went back.
        QCOMPARE(rig.cell(f, ColType), QStringLiteral("pdf"));
        QCOMPARE(rig.read(QStringLiteral("paper.pdf")), kPdf);
    }

    // The header block: status line with its reason phrase and every header, cookies one per line.
    void rawHeaderBlock() {
        // A DownloadNetwork on its own, without a transfer or rig, so RawHeaderBlock is checked on
        // a plain finished reply.
        DownloadNetwork net;
        const QString address = m_server.serveFresh(Fixed(With(HttpResponse::Data("abc", "text/plain"), [](auto& r) {
            r.addCookie("a", "1");
            r.addCookie("b", "2");
            r.setHeader("X-Thing", "yes");
        })));
        QNetworkReply* reply = net.singleManager()->get(DownloadNetwork::Request(QUrl(address)));
        // QTRY_VERIFY runs the event loop until the reply finishes or times out, so all headers
        // are present before the block is built.
        QTRY_VERIFY(reply->isFinished());
        const QString raw = RawHeaderBlock(*reply);
        QVERIFY2(raw.startsWith(QStringLiteral("HTTP/1.1 200 OK\r\n")), qPrintable(raw));
        // Each cookie gets its own Set-Cookie line, joined with CRLF, and the server adds "Path=/"
        // to each.
        QVERIFY(raw.contains(QStringLiteral("\r\nSet-Cookie: a=1; Path=/\r\nSet-Cookie: b=2; Path=/")));
        QVERIFY(raw.contains(QStringLiteral("\r\nX-Thing: yes")));
        QVERIFY(raw.contains(QStringLiteral("\r\nContent-Length: 3")));
        // The reply came from get() and has no parent set here, so the test deletes it.
        delete reply;
    }

    // The old file of the target survives every failure and is replaced only by a complete one.
    void oldFileSurvivesFailures_data() {
        // The handler decides how the attempt ends; replaced says whether the pre-existing
        // "paper.pdf" must end up holding the new body.
        QTest::addColumn<Handler>("handler");
        QTest::addColumn<bool>("replaced");
        const auto pdf = HttpResponse::Data(kPdf, "application/pdf");
        QTest::newRow("cut off") << Fixed(With(pdf, [](auto& r) { r.cutAfter = 100; })) << false;
        QTest::newRow("stalled") << Fixed(With(pdf, [](auto& r) { r.stallAfter = 100; })) << false;
        QTest::newRow("too large") << Fixed(With(pdf, [](auto& r) {
            // 99999999999 bytes is far above the default limit, and stallAfter 0 sends no body, so
            // this row fails on declared size alone.
            r.setHeader("Content-Length", "99999999999");
            r.stallAfter = 0;
        })) << false;
        QTest::newRow("complete") << Fixed(pdf) << true;
    }
    void oldFileSurvivesFailures() {
        QFETCH(Handler, handler);
        QFETCH(bool, replaced);
        Run run;
        TransferRig& rig = *run.rig;
        rig.write(QStringLiteral("paper.pdf"), "old file");
        const RowId id = rig.addRow(m_server.serveFresh(handler));
        run.transfer->Inet下载当前文件(id);
        QCOMPARE(rig.files(), QStringList{QStringLiteral("paper.pdf")});
        QCOMPARE(rig.read(QStringLiteral("paper.pdf")), replaced ? kPdf : QByteArray("old file"));
    }

    // Rename policy: a taken name is numbered; the old file stays as it was.
    void renamePolicy() {
        Run run;
        TransferRig& rig = *run.rig;
        // With the Rename policy, a taken name gets a bracketed number. The first free one is
        // "[001]", so the row's Name cell becomes "paper[001]".
        rig.state.sameNamePolicy = SameNamePolicy::Rename;
        rig.write(QStringLiteral("paper.pdf"), "old file");
        const RowId id = rig.addRow(m_server.serveFresh(Fixed(HttpResponse::Data(kPdf, "application/pdf"))));
        run.transfer->Inet下载当前文件(id);
        QCOMPARE(rig.cell(id, ColName), QStringLiteral("paper[001]"));
        QCOMPARE(rig.read(QStringLiteral("paper[001].pdf")), kPdf);
        QCOMPARE(rig.read(QStringLiteral("paper.pdf")), QByteArray("old file"));
    }

    // The stop command clears the run flag: the file in progress is given up, known size or
    // not, and nothing of it is kept.
    void stopWhileReceiving_data() {
        // Chunked framing gives no declared size, so both the known-size and unknown-size paths
        // are stopped mid-body.
        QTest::addColumn<bool>("chunked");
        QTest::newRow("known size") << false;
        QTest::newRow("unknown size") << true;
    }
    void stopWhileReceiving() {
        QFETCH(bool, chunked);
        Run run;
        TransferRig& rig = *run.rig;
        rig.write(QStringLiteral("paper.pdf"), "old file");
        auto r = HttpResponse::Data(kPdf, "application/pdf");
        // 500-byte ticks leave the transfer running across several pumps, so the stop lands after
        // the second tick (1000 bytes), well before 6000.
        r.bytesPerTick = 500;
        if (chunked) r.framing = HttpResponse::Framing::Chunked;
        const RowId id = rig.addRow(m_server.serveFresh(Fixed(r)));
        // The stop is simulated the way the rest of the program does it: the busy flag is cleared
        // first, then the transfer is cancelled from inside its own pump.
        rig.tc.pump.onPump = [&] {
            if (rig.cell(id, ColReceived).toInt() >= 1000) {
                rig.state.downloadBusy = false; // the stop command
                run.transfer->cancel();
            }
        };
        run.transfer->Inet下载当前文件(id);
        rig.tc.pump.onPump = {};
        QCOMPARE(rig.status(id), RowStatus::Failed);
        // A cancelled attempt puts the cancel word in the size cell and leaves the old file as it
        // was.
        QCOMPARE(rig.cell(id, ColSize), QStringLiteral("下载取消"));
        QCOMPARE(rig.files(), QStringList{QStringLiteral("paper.pdf")});
        QCOMPARE(rig.read(QStringLiteral("paper.pdf")), QByteArray("old file"));
    }

    // A call while a transfer runs only puts its row back to waiting.
    void secondCallWhileRunning() {
        // Two rows are served at 1000 bytes a tick, so the first is still running when the hook
        // fires.
        Run run;
        TransferRig& rig = *run.rig;
        auto r = HttpResponse::Data(kPdf, "application/pdf");
        r.bytesPerTick = 1000;
        const RowId first = rig.addRow(m_server.serveFresh(Fixed(r)), QStringLiteral("one"));
        const RowId second = rig.addRow(m_server.serveFresh(Fixed(r)), QStringLiteral("two"));
        bool tried = false;
        // The tried flag makes the second call happen once, on the first pump, while the first
        // transfer is executing.
        rig.tc.pump.onPump = [&] {
            if (tried) return;
            tried = true;
            QVERIFY(run.transfer->executing());
            run.transfer->Inet下载当前文件(second);
        };
        run.transfer->Inet下载当前文件(first);
        rig.tc.pump.onPump = {};
        QCOMPARE(rig.status(first), RowStatus::Completed);
        // The second call neither starts nor fails its row; it only marks the row as waiting, with
        // the wait word in the size cell.
        QCOMPARE(rig.status(second), RowStatus::Waiting);
        QCOMPARE(rig.cell(second, ColSize), QStringLiteral("等待重新下载"));
    }

    // The row removed while its file arrives: the attempt ends quietly and keeps nothing.
    void rowRemovedDuringTransfer() {
        // Removes the row from inside a pump once any bytes have arrived, then checks that the
        // attempt still ends cleanly.
        Run run;
        TransferRig& rig = *run.rig;
        auto r = HttpResponse::Data(kPdf, "application/pdf");
        r.bytesPerTick = 500;
        const RowId id = rig.addRow(m_server.serveFresh(Fixed(r)));
        QSignalSpy ended(run.transfer.get(), &SingleTransfer::fileEnded);
        rig.tc.pump.onPump = [&] {
            // After removal, the lookup returns a negative row, so later pumps do nothing.
            const int row = rig.row(id);
            if (row >= 0 && Cell(rig.list, row, ColReceived).toInt() > 0) rig.list.RemoveRowAt(row);
        };
        run.transfer->Inet下载当前文件(id);
        rig.tc.pump.onPump = {};
        QCOMPARE(rig.list.count(), 0);
        QVERIFY(rig.files().isEmpty());
        // fileEnded fires exactly once even though the row vanished mid-transfer.
        QCOMPARE(ended.size(), 1);
        QVERIFY(!run.transfer->executing());
    }

    // Rows that name nowhere to read from or to write to fail with a word and write nothing.
    void unusableRows_data() {
        // Each row makes one thing unusable: the address, the folder, or the file name. The
        // failure word shows up in the percent cell.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("folder"); // relative to the download folder; "/" is the root
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("entries"); // what the download folder holds afterwards
        const QStringList blocker{QStringLiteral("blocker")};
        QTest::newRow("no address") << "" << "paper" << "pdf" << "" << "无下载地址" << blocker;
        // "blocker" is a file (written below), so a folder path under it cannot be created.
        QTest::newRow("folder blocked by a file") << "ok" << "paper" << "pdf" << "blocker/sub" << "无法创建文件夹" << blocker;
        QTest::newRow("the root") << "ok" << "paper" << "pdf" << "/" << "无法创建文件夹" << blocker;
        // A row with neither a name nor a type has no usable file name, so the save path is
        // rejected.
        QTest::newRow("no name and no type") << "ok" << "" << "" << "" << "保存路径无效" << blocker;
        // The part of the folder that could be made stays empty: no download goes there.
        QTest::newRow("a piece of the folder without a name")
            << "ok" << "paper" << "pdf" << "sub/?" "?/deeper" << "无法创建文件夹"
            << QStringList{QStringLiteral("blocker"), QStringLiteral("sub")};
    }
    void unusableRows() {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, folder);
        Run run;
        TransferRig& rig = *run.rig;
        rig.write(QStringLiteral("blocker"), "a file where a folder should be");
        // A row meant to have no address gets no server handler; a placeholder string goes into
        // the address column instead.
        const QString url = address.isEmpty() ? QString() : m_server.serveFresh(Fixed(HttpResponse::Data(kPlain, "application/octet-stream")));
        // The "/" folder is passed as is, naming the root. Every other folder is appended directly
        // to the rig's download folder.
        rig.list.AddRow(url.isEmpty() ? QStringLiteral("|second") : url, name, type,
                        folder == u"/" ? folder : rig.folder() + folder, QString());
        const RowId id = rig.list.idOfRow(0);
        run.transfer->Inet下载当前文件(id);
        QCOMPARE(rig.status(id), RowStatus::Failed);
        QTEST(rig.cell(id, ColPercent), "word");
        QTEST(rig.files(), "entries");
        // QDir::isEmpty is also true when "sub" was never created, so this holds for every row.
        QVERIFY(QDir(rig.folder() + QStringLiteral("sub")).isEmpty());
    }

    // A folder where the file should go cannot be replaced; it stays.
    void targetIsAFolder() {
        // A directory named "paper.pdf" sits where the file should go. It cannot be replaced, so
        // the row fails and the directory is left in place.
        Run run;
        TransferRig& rig = *run.rig;
        QDir(rig.dir.path()).mkdir(QStringLiteral("paper.pdf"));
        const RowId id = rig.addRow(m_server.serveFresh(Fixed(HttpResponse::Data(kPdf, "application/pdf"))));
        run.transfer->Inet下载当前文件(id);
        QCOMPARE(rig.status(id), RowStatus::Failed);
        QCOMPARE(rig.cell(id, ColPercent), QStringLiteral("无法替换"));
        QVERIFY(QFileInfo(rig.folder() + QStringLiteral("paper.pdf")).isDir());
        QCOMPARE(rig.files(), QStringList{QStringLiteral("paper.pdf")});
    }

    // End of every attempt: status bar, pause clock, cues, and the login seam for web pages.
    void endOfAttempt() {
        // Checks the side effects that follow every attempt: status-bar texts, sound cue codes,
        // the web-page signal and the finish time.
        Run run;
        TransferRig& rig = *run.rig;
        run.transfer->setOptions({true, true});
        QStringList panel2;
        // The start and finish messages both go into one list, so the comparison below also checks
        // their order.
        for (auto message : {&SingleTransfer::downloadStarted, &SingleTransfer::downloadFinished})
            connect(run.transfer.get(), message, this, [&](const QString& t) { panel2 << t; });
        QSignalSpy login(run.transfer.get(), &SingleTransfer::webPageReceived);
        const RowId page = rig.addRow(m_server.serveFresh(Fixed(HttpResponse::Html(kPage))), QStringLiteral("page"));
        // The test clock is set before the call, so the finish time recorded at the end can be
        // checked against it.
        rig.tc.clock.steady = 5000;
        run.transfer->Inet下载当前文件(page);
        QCOMPARE(panel2, (QStringList{QStringLiteral("正在下载:page"), QStringLiteral("完成下载:page")}));
        // A completed page plays cue 101, and the broken download below plays 103. The cue list is
        // cleared between the two.
        QCOMPARE(rig.tc.sound.played, QList<int>{101});
        QCOMPARE(login.size(), 1);
        // webPageReceived carries the row id of the HTML row. The broken PDF row does not emit it,
        // so the count stays at 1.
        QCOMPARE(login.at(0).at(0).value<quint64>(), page);
        QVERIFY(rig.state.lastFinishTime >= 5000);

        rig.tc.sound.played.clear();
        const RowId broken = rig.addRow(m_server.serveFresh(Fixed(With(HttpResponse::Data(kPdf, "application/pdf"),
                                                         [](auto& r) { r.cutAfter = 10; }))),
                                        QStringLiteral("broken"));
        run.transfer->Inet下载当前文件(broken);
        QCOMPARE(rig.tc.sound.played, QList<int>{103});
        QCOMPARE(login.size(), 1);
    }

    // A proxy that is on but cannot be used (nothing listens, no such host, no port) fails the
    // row at once: no hang, and no quiet detour straight to the server.
    void unusableProxyFailsTheRow_data() {
        // Each row makes the enabled proxy unusable in a different way, and the server never sees
        // the request.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::newRow("nothing listens") << "127.0.0.1" << QString::number(ClosedPort());
        // The ".invalid" top-level domain never resolves, so the host lookup fails without
        // depending on the network.
        QTest::newRow("no such host") << "proxy.invalid" << "3128";
        QTest::newRow("no port") << "127.0.0.1" << "";
        QTest::newRow("port not a number") << "127.0.0.1" << "abc";
    }
    void unusableProxyFailsTheRow() {
        QFETCH(QString, address);
        QFETCH(QString, port);
        Run run;
        TransferRig& rig = *run.rig;
        rig.tc.ctx().state.proxyEnabled = 1;
        rig.tc.ctx().state.proxyAddress = address;
        rig.tc.ctx().state.proxyPort = port;
        const QString url = m_server.serveFresh(Fixed(HttpResponse::Data(kPdf, "application/pdf")));
        // Counting requests to this path before and after proves no request reached the server
        // directly around the broken proxy.
        const int before = m_server.requestCount(QUrl(url).path());
        const RowId id = rig.addRow(url);
        run.transfer->Inet下载当前文件(id);
        QCOMPARE(rig.status(id), RowStatus::Failed);
        QCOMPARE(m_server.requestCount(QUrl(url).path()), before);
        QVERIFY(!QFile::exists(rig.folder() + QStringLiteral("paper.pdf")));
    }

    // Through a real HTTP proxy when the proxy is on; straight to the server otherwise, even
    // when the environment names a proxy.
    void throughProxy() {
        // Needs an external tinyproxy binary, so the test is skipped where it is missing.
        if (!TestProxy::Available()) QSKIP("tinyproxy is not installed");
        Run run;
        TransferRig& rig = *run.rig;
        TestProxy proxy;
        QVERIFY(proxy.start());
        const quint16 port = proxy.port();

        rig.tc.ctx().state.proxyEnabled = 1;
        rig.tc.ctx().state.proxyAddress = QStringLiteral("127.0.0.1");
        rig.tc.ctx().state.proxyPort = QString::number(port);
        // A distinct path, so the proxy log can be searched for this request alone.
        const QString address = m_server.serveFresh(Fixed(HttpResponse::Data(kPdf, "application/pdf")), QStringLiteral("/via-proxy.pdf"));
        const RowId id = rig.addRow(address);
        run.transfer->Inet下载当前文件(id);
        QCOMPARE(rig.status(id), RowStatus::Completed);
        QCOMPARE(rig.read(QStringLiteral("paper.pdf")), kPdf);
        // Retried because the proxy may write its log line after the transfer has already
        // finished.
        QTRY_VERIFY2(proxy.log().contains("via-proxy.pdf"), proxy.log().constData());

        // Proxy off: nothing goes through it, whatever the environment says.
        qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());
        rig.tc.ctx().state.proxyEnabled = 0;
        const RowId direct = rig.addRow(m_server.serveFresh(Fixed(HttpResponse::Data(kPdf, "application/pdf")),
                                              QStringLiteral("/direct.pdf")),
                                        QStringLiteral("direct"));
        run.transfer->Inet下载当前文件(direct);
        qunsetenv("http_proxy");
        QCOMPARE(rig.status(direct), RowStatus::Completed);
        QVERIFY(!proxy.log().contains("direct.pdf"));
    }
};

// The .moc include that follows provides the meta-object code for the Q_OBJECT class declared in
// this .cpp file.
PELDORA_TEST_MAIN(SingleTransferTest)
#include "tst_singletransfer.moc"
