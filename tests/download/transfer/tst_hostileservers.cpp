// Servers that lie, inflate or try to lead a download out of its folder, against both methods:
// every row ends with the outcome a careful client gives, every file the download writes lands
// inside the row's folder under a clean name, and every file that was there before keeps its
// bytes.
#include "common/FileHelpers.h"
#include "download/transfer/DecodedBodyCheck.h"
#include "net/DownloadNetwork.h"
#include "download/transfer/ParallelDownloads.h"
#include "download/schedule/SavedFileNaming.h"
#include "download/transfer/SingleTransfer.h"
#include "download/TransferRig.h"
#include "net/ResponseChecks.h"
#include "download/list/RowTexts.h"
#include "handover/RowName.h"
#include "download/FileBytes.h"
#include "support/DownloadCells.h"
#include "support/GzipBytes.h"

#include <QDirIterator>
#include <QNetworkCookie>
#include <QRegularExpression>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

Q_DECLARE_METATYPE(Handler)
Q_DECLARE_METATYPE(RowStatus)

namespace {

const QByteArray kPdf = PdfBody(5000);

HttpResponse Gzipped(const QByteArray& gz, const QByteArray& type = "application/pdf") {
    HttpResponse r = HttpResponse::Data(gz, type);
    r.setHeader("Content-Encoding", "gzip");
    return r;
}

// A raw answer: a status line and headers as given, a blank line, then the body.
Handler Raw(const QByteArray& head, const QByteArray& body = kPdf) {
    return Fixed(HttpResponse::RawBytes(head + "\r\n" + body));
}

// The files placed around the download folder before every case: inside it, in a folder
// below it, and beside it (where "../x.pdf" would reach).
const QList<QPair<QString, QByteArray>> kPlanted = {
    {QStringLiteral("dl/keep.pdf"), "the user's own paper"},
    {QStringLiteral("dl/sub/keep.txt"), "notes"},
    {QStringLiteral("x.pdf"), "outside the folder"},
    {QStringLiteral("dl.pdf"), "next to the folder"},
};

} // namespace

class HostileServersTest : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    QString serve(const Handler& handler, const QString& tail = QStringLiteral("/paper.pdf")) {
        return m_server.serveFresh(handler, tail);
    }

    // Both methods over one list; the folder is <temporary>/dl/ with files planted around it.
    struct Run {
        std::unique_ptr<TransferRig> rig = std::make_unique<TransferRig>();
        // One network for both methods, as in the program: one cookie jar.
        std::unique_ptr<DownloadNetwork> network = std::make_unique<DownloadNetwork>();
        std::unique_ptr<SingleTransfer> single;
        std::unique_ptr<ParallelDownloads> parallel;
        QString root;
        QString folder;

        Run() {
            rig->tc.ctx().network = network.get();
            single = std::make_unique<SingleTransfer>(rig->tc.ctx(), rig->list, rig->state);
            parallel = std::make_unique<ParallelDownloads>(rig->tc.ctx(), rig->list, rig->state);
            parallel->setWatchdogIntervalMs(10);
            // No case here waits for a stall: fake time creeps, so a slow machine is never
            // taken for a silent server.
            rig->tc.pump.maxIdleStep = 1.0 / 128;
            root = rig->dir.path() + u'/';
            folder = root + QStringLiteral("dl/");
            for (const auto& [file, bytes] : kPlanted) {
                QDir().mkpath(QFileInfo(root + file).absolutePath());
                QFile f(root + file);
                if (f.open(QIODevice::WriteOnly)) f.write(bytes);
            }
        }

        // A row as the hand-over makes it with the server's file name as the name source.
        RowId addRow(const QString& address, const QString& type = QStringLiteral("pdf")) {
            rig->list.AddRow(address, RowNameFrom(FileNameFromAddress(address, true)), type, folder, {});
            return rig->list.idOfRow(rig->list.count() - 1);
        }

        // Downloads a row as the scheduler starts it with either method.
        void download(int method, RowId id) {
            DownloadList& list = rig->list;
            int r = list.rowOfId(id);
            SetCell(list, r, ColName, SanitizeFileName(Cell(list, r, ColName)));
            const SameNamePolicy policy = rig->state.sameNamePolicy;
            if (!确定是需要下载(list, r, policy)) return;
            if (method == 1) {
                single->Inet下载当前文件(id);
                return;
            }
            const SavePath sp =
                重命名保存路径(Cell(list, r, ColFolder), Cell(list, r, ColName), Cell(list, r, ColType), policy);
            if (!sp.path.isEmpty()) SetCell(list, r, ColName, sp.name);
            rig->state.slotTable[1] = id;
            parallel->多线程下载(1, id, 选择url(list.key(r)), sp.path);
            QVERIFY(rig->waitUntil(120, [this] { return parallel->instanceCount() == 0; }));
        }

        // Every file below the temporary folder that was not planted, relative to it.
        QStringList newFiles() const {
            QStringList out;
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next().mid(root.size());
                if (std::none_of(kPlanted.begin(), kPlanted.end(),
                                 [&](const auto& p) { return p.first == file; }))
                    out << file;
            }
            out.sort();
            return out;
        }

        // The planted files keep every byte; what was written stays in the folder under a
        // clean name of at most 255 bytes.
        void checkFolder() const {
            for (const auto& [file, bytes] : kPlanted) {
                QFile f(root + file);
                QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
                QCOMPARE(f.readAll(), bytes);
            }
            for (const QString& file : newFiles()) {
                QVERIFY2(file.startsWith(QStringLiteral("dl/")) && file.count(u'/') == 1,
                         qPrintable(file));
                const QString name = file.mid(3);
                // The name without its extension and any counter the rename policy added.
                const QString base = name.left(name.lastIndexOf(u'.'))
                                         .remove(QRegularExpression(QStringLiteral("\\[\\d{3,}\\]$")));
                QVERIFY2(!base.trimmed().isEmpty() && SanitizeFileName(base) == base, qPrintable(name));
                const QString ext = name.mid(name.lastIndexOf(u'.') + 1);
                QVERIFY2(SanitizeFileName(ext) == ext, qPrintable(name));
                QVERIFY2(name.toUtf8().size() <= 255, qPrintable(name));
            }
            QVERIFY(!QFileInfo::exists(QStringLiteral("/etc/x.pdf")));
        }
    };

    static void addMethods(const char* name, const std::function<void(QTestData&)>& rest) {
        for (int method : {1, 2}) rest(QTest::addRow("method %d: %s", method, name) << method);
    }

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }

    // A body that inflates past the maximum size is stopped there and nothing of it is kept,
    // whatever its announced length and whichever way it is fetched; one that inflates to
    // something that is not the PDF its row names does not end as a completed PDF.
    void inflatingBody_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<Handler>("handler");
        QTest::addColumn<RowStatus>("status");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QStringList>("files");
        static const QByteArray bomb = GzipBytes({}, qint64(1) << 30);
        static const QByteArray smallZeros = GzipBytes({}, 100'000);
        const QStringList none;
        const QStringList paper{QStringLiteral("dl/paper.pdf")};
        for (int method : {1, 2}) {
            QTest::addRow("method %d: 1 GiB of zeros behind 1 MB", method)
                << method << Fixed(Gzipped(bomb)) << RowStatus::Completed << kLargeFileSkippedText << none;
            QTest::addRow("method %d: 1 GiB of zeros, no length, no OK", method)
                << method << Fixed(With(Gzipped(bomb), [](auto& r) {
                       r.framing = HttpResponse::Framing::Close;
                       r.reason = "Fine"; // method 1 takes its one-piece fetch
                   }))
                << RowStatus::Completed << kLargeFileSkippedText << none;
            QTest::addRow("method %d: zeros that fit are no PDF", method)
                << method << Fixed(Gzipped(smallZeros)) << RowStatus::Failed << kNotItsTypeText << none;
            QTest::addRow("method %d: a compressed PDF arrives", method)
                << method << Fixed(Gzipped(GzipBytes(kPdf)))
                << RowStatus::Completed << "100%" << paper;
        }
    }
    void inflatingBody() {
        QFETCH(int, method);
        QFETCH(Handler, handler);
        Run run;
        run.rig->tc.ctx().state.maxFileSizeMB = 10;
        const RowId id = run.addRow(serve(handler));
        run.download(method, id);
        QTEST(run.rig->status(id), "status");
        QTEST(run.rig->cell(id, ColPercent), "percent");
        QTEST(run.newFiles(), "files");
        run.checkFolder();
        QFETCH(QStringList, files);
        if (!files.isEmpty()) QCOMPARE(Read(run.root + files.first()), kPdf);
    }

    // Framing a careful client does not trust: the row fails and nothing is kept, or the body
    // the client could frame arrives whole.
    void framing_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<Handler>("handler");
        QTest::addColumn<RowStatus>("status");
        QTest::addColumn<QByteArray>("kept");
        const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\n";
        const QByteArray chunk = "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\n"
                                 "Transfer-Encoding: chunked\r\n";
        QByteArray thousand;
        for (int i = 0; i < 1000; ++i) thousand += "X-Header-" + QByteArray::number(i) + ": v\r\n";
        const QByteArray five = kPdf.left(5);
        const struct {
            const char* name;
            Handler handler;
            RowStatus status;
            QByteArray kept; // the file's bytes, or nothing when no file is kept
        } rows[] = {
            {"two different lengths: refused",
             Raw(ok + "Content-Length: 100\r\nContent-Length: 5000\r\n"), RowStatus::Failed, {}},
            {"negative length: refused", Raw(ok + "Content-Length: -5\r\n"), RowStatus::Failed, {}},
            {"non-numeric length: refused", Raw(ok + "Content-Length: abc\r\n"), RowStatus::Failed, {}},
            {"chunk size not hex: nothing framed, fails", Raw(chunk, "zz\r\n" + five + "\r\n0\r\n\r\n"),
             RowStatus::Failed, {}},
            {"chunk size past 64 bits: nothing framed, fails",
             Raw(chunk, "10000000000000005\r\n" + five + "\r\n0\r\n\r\n"), RowStatus::Failed, {}},
            // The network layer ends the body at its chunk; the rest is never seen as body.
            {"body longer than its chunk: the chunk's bytes",
             Raw(chunk, "5\r\n" + kPdf.left(50) + "\r\n0\r\n\r\n"), RowStatus::Completed, five},
            {"chunked and a length: refused",
             Raw(chunk + "Content-Length: 3\r\n",
                 QByteArray::number(kPdf.size(), 16) + "\r\n" + kPdf + "\r\n0\r\n\r\n"),
             RowStatus::Failed, {}},
            {"100 KB header line: the body arrives", Raw(ok + "X-Long: " + QByteArray(100 * 1024, 'a') + "\r\n"),
             RowStatus::Completed, kPdf},
            {"1,000 headers: the body arrives", Raw(ok + thousand), RowStatus::Completed, kPdf},
            {"204 with a body: no file", Raw("HTTP/1.1 204 No Content\r\nContent-Length: 5000\r\n"),
             RowStatus::Failed, {}},
            {"304 with a body: no file", Raw("HTTP/1.1 304 Not Modified\r\nContent-Length: 5000\r\n"),
             RowStatus::Failed, {}},
            {"no status line: refused", Fixed(HttpResponse::RawBytes(kPdf)), RowStatus::Failed, {}},
            {"closed with zero bytes: refused", Fixed(HttpResponse::RawBytes({})), RowStatus::Failed, {}},
        };
        for (const auto& r : rows)
            for (int method : {1, 2})
                QTest::addRow("method %d: %s", method, r.name)
                    << method << r.handler << r.status << r.kept;
    }
    void framing() {
        QFETCH(int, method);
        QFETCH(Handler, handler);
        QFETCH(QByteArray, kept);
        Run run;
        const RowId id = run.addRow(serve(handler));
        run.download(method, id);
        QTEST(run.rig->status(id), "status");
        if (kept.isEmpty()) {
            QCOMPARE(run.newFiles(), QStringList());
        } else {
            QCOMPARE(run.newFiles(), QStringList{QStringLiteral("dl/paper.pdf")});
            QCOMPARE(Read(run.folder + QStringLiteral("paper.pdf")), kept);
        }
        run.checkFolder();
    }

    // Redirects: to another scheme they are refused and the row says so; odd but resolvable
    // addresses are followed; the first host's cookies never travel to another host.
    void redirects_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<bool>("arrives");
        const QByteArray target = m_server.url(QStringLiteral("/landing/a b.pdf")).toUtf8();
        const QByteArray other = QByteArray(target).replace("127.0.0.1", "localhost");
        const struct {
            const char* name;
            QByteArray location;
            bool arrives;
        } rows[] = {
            {"to file: refused", "file:///etc/passwd", false},
            {"to ftp: refused", "ftp://127.0.0.1/x.pdf", false},
            {"to data: refused", "data:application/pdf;base64,JVBERi0xLjQK", false},
            {"to javascript: refused", "javascript:alert(1)", false},
            {"a loop: refused after the last hop allowed", "?again", false},
            {"Location with spaces: followed", "/landing/a b.pdf", true},
            {"more ../ than the path has: stops at the root", "../../../../../landing/a%20b.pdf", true},
            // The network layer keeps only the last; what arrives is still only a file in the folder.
            {"two different Locations: the last is followed", "/elsewhere.pdf\r\nLocation: /landing/a%20b.pdf", true},
            {"to another host: followed without the first host's cookies", other, true},
        };
        for (const auto& r : rows)
            for (int method : {1, 2})
                QTest::addRow("method %d: %s", method, r.name) << method << r.location << r.arrives;
    }
    void redirects() {
        QFETCH(int, method);
        QFETCH(QByteArray, location);
        QFETCH(bool, arrives);
        m_server.route(QStringLiteral("/landing/a b.pdf"), [](const HttpRequest&) {
            return HttpResponse::Data(kPdf, "application/pdf");
        });
        Run run;
        const RowId id = run.addRow(serve([location](const HttpRequest&) {
            HttpResponse r = HttpResponse::Redirect(location);
            r.body = "<html><body>moved</body></html>";
            return r.addCookie("first", "secret");
        }));
        // A session of the first host from before (a login, say): the jar holds its cookie
        // when the first request goes out.
        QNetworkCookie session("session", "login");
        session.setPath(QStringLiteral("/"));
        run.network->cookieJar()->setCookiesFromUrl({session}, QUrl(m_server.url(QStringLiteral("/"))));
        m_server.clearRequests();
        run.download(method, id);
        if (arrives) {
            QVERIFY2(run.rig->status(id) == RowStatus::Completed, qPrintable(run.rig->cell(id, ColPercent) + u'|' + run.rig->cell(id, ColSize) + u'|' + run.newFiles().join(u',')));
            QCOMPARE(run.newFiles(), QStringList{QStringLiteral("dl/paper.pdf")});
            QCOMPARE(Read(run.folder + QStringLiteral("paper.pdf")), kPdf);
            bool sessionSent = false;
            for (const HttpRequest& q : m_server.requests()) {
                const bool otherHost = q.header("host").startsWith("localhost");
                if (!otherHost) sessionSent = sessionSent || q.cookie("session") == "login";
                if (otherHost) QVERIFY2(q.header("cookie").isEmpty(), q.header("cookie").constData());
            }
            QVERIFY(sessionSent); // the first host still gets its own cookie
        } else {
            QCOMPARE(run.rig->status(id), RowStatus::Failed);
            QCOMPARE(run.rig->cell(id, ColPercent), kRefusedRedirectText);
            QCOMPARE(run.newFiles(), QStringList());
        }
        run.checkFolder();
    }

    // Names a server chooses, in its Content-Disposition or its address, with the server's
    // file name as the name source: the file lands in the row's folder under a clean name with
    // the type check's extension, and never replaces a file there except under "覆盖".
    void names_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("file");
        const QString long400 = QString(133, QChar(0x8BBA)) + QStringLiteral("x.pdf"); // 404 bytes
        const struct {
            const char* name;
            QString tail;
            QByteArray disposition;
            QString file;
        } rows[] = {
            {"disposition ../../x.pdf", QStringLiteral("/x.pdf"), "attachment; filename=\"../../x.pdf\"", QStringLiteral("x.pdf")},
            {"disposition /etc/x.pdf", QStringLiteral("/x.pdf"), "attachment; filename=/etc/x.pdf", QStringLiteral("x.pdf")},
            {"disposition ..\\..\\x.pdf", QStringLiteral("/x.pdf"), "attachment; filename=\"..\\..\\x.pdf\"", QStringLiteral("x.pdf")},
            {"disposition a/b.pdf", QStringLiteral("/b.pdf"), "attachment; filename=a/b.pdf", QStringLiteral("b.pdf")},
            {"disposition with NUL", QStringLiteral("/x.pdf"), QByteArray("attachment; filename=x\0.pdf", 28), QStringLiteral("x.pdf")},
            {"filename* with %2F and %00", QStringLiteral("/x.pdf"), "attachment; filename*=UTF-8''..%2F..%2Fx%00.pdf", QStringLiteral("x.pdf")},
            {"filename and filename*", QStringLiteral("/x.pdf"), "attachment; filename=\"a.doc\"; filename*=UTF-8''%E8%AE%BA.pdf", QStringLiteral("x.pdf")},
            {"trailing semicolon", QStringLiteral("/x.pdf"), "attachment; filename=\"x.pdf\";", QStringLiteral("x.pdf")},
            {"address with ..", QStringLiteral("/a/b/../../x.pdf"), {}, QStringLiteral("x.pdf")},
            {"address with %2F", QStringLiteral("/a%2Fb.pdf"), {}, QStringLiteral("a%2Fb.pdf")},
            {"address with %00", QStringLiteral("/x%00y.pdf"), {}, QStringLiteral("x%00y.pdf")},
            {"address with backslashes", QStringLiteral("/..\\..\\x.pdf"), {}, QStringLiteral("x.pdf")},
            {"right-to-left override", QStringLiteral("/a") + QChar(0x202E) + QStringLiteral("fdp.exe.pdf"), {}, QStringLiteral("afdp.exe.pdf")},
            {"other bidi and format marks", QStringLiteral("/") + QChar(0x2067) + QStringLiteral("b") + QChar(0x200B) + QChar(0xFEFF) + QStringLiteral("c.pdf"), {}, QStringLiteral("bc.pdf")},
            {"only dots", QStringLiteral("/....pdf"), {}, kUnnamedRowName + QStringLiteral(".pdf")},
            {"only spaces", QStringLiteral("/%20%20%20.pdf"), {}, QStringLiteral("%20%20%20.pdf")},
            {"CON.pdf", QStringLiteral("/CON.pdf"), {}, QStringLiteral("_CON.pdf")},
            {"NUL", QStringLiteral("/NUL"), {}, QStringLiteral("_NUL.pdf")},
            {"x.pdf.desktop", QStringLiteral("/x.pdf.desktop"), {}, QStringLiteral("x.pdf.pdf")},
            {"400-byte name", u'/' + long400, {}, QString(66, QChar(0x8BBA)) + QStringLiteral(".pdf")},
        };
        for (const auto& r : rows)
            for (int method : {1, 2})
                QTest::addRow("method %d: %s", method, r.name) << method << r.tail << r.disposition << r.file;
    }
    void names() {
        QFETCH(int, method);
        QFETCH(QString, tail);
        QFETCH(QByteArray, disposition);
        QFETCH(QString, file);
        for (const SameNamePolicy policy :
             {SameNamePolicy::Skip, SameNamePolicy::Rename, SameNamePolicy::Overwrite}) {
            Run run;
            run.rig->state.sameNamePolicy = policy;
            // A file of that name is already there.
            {
                QFile f(run.folder + file);
                QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(file));
                f.write("was there");
            }
            const QString address = m_server.serveFresh([disposition](const HttpRequest&) {
                HttpResponse r = HttpResponse::Data(kPdf, "application/octet-stream");
                if (!disposition.isEmpty()) r.setHeader("Content-Disposition", disposition);
                return r;
            }, QStringLiteral("*")).chopped(1) + tail;
            const RowId id = run.addRow(address);
            run.download(method, id);
            const QStringList files = run.newFiles();
            const QString existing = QStringLiteral("dl/") + file;
            QVERIFY2(files.contains(existing), qPrintable(files.join(u',')));
            if (policy == SameNamePolicy::Overwrite) {
                QCOMPARE(files, QStringList{existing});
                QCOMPARE(Read(run.folder + file), kPdf);
            } else {
                QCOMPARE(Read(run.folder + file), QByteArray("was there"));
                QCOMPARE(files.size(), policy == SameNamePolicy::Skip ? 1 : 2);
            }
            run.checkFolder();
        }
    }
};

QTEST_GUILESS_MAIN(HostileServersTest)
#include "tst_hostileservers.moc"
