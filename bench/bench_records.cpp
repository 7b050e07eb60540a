// The citation records' two hot paths: (a) "加入本页到列表" on a 2,000-entry result page whose
// entries carry every record block, read by the real WebEngine browser (timed from the click
// to the rows with their records, the page already loaded); (b) exporting 20,000 records as
// RIS and as BibTeX through the export command (lines built, written aside and put in place).
// With "--picture file.png" the search window is then shown holding the records fixture page
// with its rows and the export menu open, and saved as a picture (run under xvfb-run).
#include "context/SettingsStore.h"
#include "platform/Browser.h"
#include "platform/qt/Resources.h"
#include "record/RecordExportFile.h"
#include "search/SearchList.h"
#include "search/ui/SearchWindow.h"
#include "support/BrowserWaits.h"
#include "support/TestContext.h"
#include "support/TestHttpServer.h"
#include "Figure.h"
#include "RunStats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace peldora;
using namespace peldora::test;

namespace {

// These are the sizes of the two benches: result page entries and its runs, exported records and
// their runs.
constexpr int kEntries = 2000;
constexpr int kPageRuns = 7;
constexpr int kRecords = 20000;
constexpr int kExportRuns = 7;

// Milliseconds elapsed on t, taken from nanoseconds so fractions of a millisecond are kept.
double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Builds a result page of `count` list entries. Each entry has a title link, an author tooltip
// with three names, a journal block with volume, issue and pages 451-460, a DOI link, a "FREE
// ACCESS" tag and a PDF link, all numbered by the entry's index.
QByteArray RecordPage(int count) {
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                      "<div id=\"search-resultslist-wrap\"><ul class=\"search-resultslisting\">";
    for (int i = 0; i < count; ++i)
        html += QStringLiteral(
                    "<li><div class=\"searchlist-title\"><a href=\"/article/j%1/14/3/14_%1/_article/-char/en\" "
                    "title=\"Article %1\">Article <i>%1</i> on CO<sub>2</sub></a></div>"
                    "<div class=\"searchlist-authortags customTooltip\" title=\"Taikan OKI, Hanako SATO, "
                    "Author%1 NUMBER\"><a href=\"/s\">Taikan OKI</a>, ...</div>"
                    "<div class=\"searchlist-additional-info\">Journal of Disaster Research<br>"
                    "2019 Volume 14 Issue 3 Pages 451-460<br>Published: 2019/04/01<br>Released: 2019/04/20</div>"
                    "<div class=\"result-doi-wrap\"><span class=\"doi-icn\">DOI</span> "
                    "<a href=\"https://doi.org/10.20965/jdr.%1\">https://doi.org/10.20965/jdr.%1</a></div>"
                    "<div class=\"global-tags\"><span class=\"tags-wrap\" title=\"FREE ACCESS\">FREE ACCESS</span></div>"
                    "<div class=\"lft\"><span><a href=\"/article/j%1/_pdf/-char/en\">Download PDF</a></span></div></li>")
                    .arg(i)
                    .toUtf8();
    return html + "</ul></div></body></html>";
}

// Clicks command 9 kPageRuns times on the page already loaded, clearing the list first so each run
// adds every entry again. It stops with false at the first run whose rows or records come out
// wrong.
bool BenchPage(SearchWindow& window) {
    std::vector<double> runs;
    for (int run = 0; run < kPageRuns; ++run) {
        window.searchList().clear();
        QElapsedTimer t;
        t.start();
        // Only the click call is timed; the check right after reads the rows, so they must already
        // be in the list when the click returns.
        window.command(9)->click();
        runs.push_back(Ms(t));
        const SearchList& list = window.searchList();
        // Checks the last row against entry 1999. It should have 3 authors, DOI
        // "10.20965/jdr.1999", last page "460" from "Pages 451-460" and free access, with 2,000
        // rows in all.
        const SearchListRow& last = list.row(list.size() - 1);
        if (list.size() != kEntries || last.record.authors.size() != 3 ||
            last.record.doi != QStringLiteral("10.20965/jdr.%1").arg(kEntries - 1) ||
            last.record.lastPage != QStringLiteral("460") || !last.record.freeAccess) {
            std::printf("page: %d rows, or a record not read\n", list.size());
            return false;
        }
    }
    const RunStats s = Summarise(runs);
    std::printf("(a) 加入本页到列表, %d entries with records, button to rows, %d runs: median %.1f ms, "
                "min %.1f ms, max %.1f ms (target < 1000 ms)\n",
                kEntries, kPageRuns, s.median, s.min, s.max);
    PrintFigure("加入本页到列表, 2,000 entries with records, median", s.median, "ms", "<", 1000);
    return true;
}

// Exports 20,000 records as RIS and then as BibTeX through ExportRecords, then times building the
// text alone; it returns false on the first failed or empty export.
bool BenchExports(TestContext& tc) {
    QList<RecordEntry> entries;
    for (int i = 0; i < kRecords; ++i) {
        RecordEntry e;
        // Titles repeat every 500 records (i % 500), while each DOI, article page and file path is
        // unique. Braces, percent signs, ampersands, underscores, newlines and CJK text appear in
        // the fields, all of them characters special in BibTeX or beyond ASCII.
        e.title = QStringLiteral("Thermal {Properties} of Rice_Straw & Composites %1").arg(i % 500);
        ArticleRecord& r = e.record;
        r.authors = {QStringLiteral("Taikan OKI"), QStringLiteral("山田 太郎"), QStringLiteral("Study Group")};
        r.journal = QStringLiteral("Journal of Disaster Research");
        r.volume = QStringLiteral("14");
        r.issue = QStringLiteral("3");
        r.firstPage = QStringLiteral("451");
        r.lastPage = QStringLiteral("460");
        r.year = QStringLiteral("2019");
        r.date = QStringLiteral("2019/04/01");
        r.doi = QStringLiteral("10.20965/jdr.2019.p%1").arg(i);
        r.articlePage = QStringLiteral("https://www.jstage.jst.go.jp/article/jdr/14/3/14_%1/_article").arg(i);
        r.keywords = {QStringLiteral("flood"), QStringLiteral("risk_100%")};
        r.abstract = QStringLiteral("An abstract of some length, with 50% of {braces} & lines\nacross. ").repeated(4);
        e.filePath = QStringLiteral("/home/user/papers/Article %1.pdf").arg(i);
        entries << e;
    }
    QTemporaryDir dir;
    for (const RecordFormat format : {RecordFormat::Ris, RecordFormat::BibTeX}) {
        std::vector<double> runs;
        qint64 size = 0;
        for (int run = 0; run < kExportRuns; ++run) {
            const QString path = dir.filePath(QStringLiteral("out%1").arg(run));
            // Each run queues its own answer for the file dialog, so every export writes a fresh
            // "outN" file.
            tc.dialogs.fileAnswers.push_back(path);
            QElapsedTimer t;
            t.start();
            const bool ok = ExportRecords(entries, format, tc.dialogs);
            runs.push_back(Ms(t));
            // The written file is looked up with ".ris" or ".bib" appended to the answered path.
            size = QFileInfo(path + (format == RecordFormat::Ris ? ".ris" : ".bib")).size();
            if (!ok || size == 0) {
                std::printf("export failed\n");
                return false;
            }
        }
        // This second loop times RisText or BibTeXText alone, without the dialog or file writing,
        // to give the "of which building the text" share.
        std::vector<double> linesOnly;
        for (int run = 0; run < kExportRuns; ++run) {
            QElapsedTimer t;
            t.start();
            const QByteArray text = format == RecordFormat::Ris ? RisText(entries) : BibTeXText(entries);
            linesOnly.push_back(Ms(t));
        }
        const char* formatName = format == RecordFormat::Ris ? "RIS" : "BibTeX";
        const RunStats l = Summarise(linesOnly);
        std::printf("    (of which building the text: median %.1f ms, min %.1f ms, max %.1f ms)\n",
                    l.median, l.min, l.max);
        const RunStats s = Summarise(runs);
        std::printf("(b) export %d records as %s (%.1f MB), %d runs: median %.1f ms, min %.1f ms, "
                    "max %.1f ms (target < 200 ms)\n",
                    kRecords, formatName, double(size) / 1e6,
                    kExportRuns, s.median, s.min, s.max);
        char name[160];
        std::snprintf(name, sizeof name, "export 20,000 records as %s, median", formatName);
        PrintFigure(name, s.median, "ms", "<", 200);
        std::snprintf(name, sizeof name, "of which building the %s text, median", formatName);
        PrintFigure(name, l.median, "ms");
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    IsolateUserFolders();
    QApplication app(argc, argv);
    InitResources();
    QString picture;
    // With PELDORA_BENCH_EXPORTS_ONLY set, only the export bench runs; no server, page or browser
    // is started.
    const bool exportsOnly = qEnvironmentVariableIsSet("PELDORA_BENCH_EXPORTS_ONLY");
    // A "--picture" given as the last argument has no file after it and is ignored; if the option
    // appears more than once, the last one wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--picture"))
            picture = QString::fromLocal8Bit(argv[i + 1]);

    if (exportsOnly) {
        TestContext tc;
        return BenchExports(tc) ? 0 : 1;
    }
    TestHttpServer server;
    // The fixture folder is served as well, for the records page opened when a picture is wanted.
    server.serveDirectory(QStringLiteral(PELDORA_FIXTURES "/jstage"));
    const QByteArray page = RecordPage(kEntries);
    server.route(QStringLiteral("/bench-records.html"),
                 [page](const HttpRequest&) { return HttpResponse::Html(page); });
    if (!server.start()) return 1;
    const QString benchPage = server.url(QStringLiteral("/bench-records.html"));

    TestContext tc{true};
    // The last-page setting is written before the window exists, so the window's load opens the
    // bench page that OpenAndWait waits for, with up to 60 s allowed.
    tc.settings.WriteSetting(keys::kSearchWindow, keys::kLastPage, benchPage);
    QPointer<SearchWindow> window = new SearchWindow(tc.ctx());
    // askSaveFolder is replaced by a function that does nothing, so the command clicks never run
    // the window's own handler for it.
    window->askSaveFolder = [] {};
    if (!OpenAndWait(window->browser(), benchPage, [&window] { window->load(); }, 60000)) {
        std::printf("the page did not load\n");
        return 1;
    }
    // The exports run first; if either bench fails, the program exits with 1.
    if (!BenchExports(tc) || !BenchPage(*window)) return 1;
    if (picture.isEmpty()) {
        delete window.data();
        return 0;
    }

    // For the picture the list is emptied and the fixture page is opened in the same browser, with
    // a 30 s wait.
    window->searchList().clear();
    const QString fixture = server.url(QStringLiteral("/records-en.html"));
    if (!OpenAndWait(window->browser(), fixture, [&] { window->browser().navigate(fixture); }, 30000))
        return 1;
    // The window is placed at 0,0 at 1280x720, the same area grabWindow(0, ...) later takes from
    // the whole screen. That grab includes the popup menus, which a grab of the widget alone would
    // leave out.
    window->resize(1280, 720);
    window->move(0, 0);
    window->show();
    window->command(9)->click();
    window->listView1()->selectRow(0);
    auto* button = window->findChild<QToolButton*>(QStringLiteral("Command7Menu"));
    int code = 1;
    // A chain of timers opens the export menu after 1.5 s and the RIS submenu 0.5 s later, then
    // grabs the screen 0.8 s after that and quits.
    QTimer::singleShot(1500, &app, [&] {
        // The menu pops up at the button's bottom-left corner, mapped to screen coordinates.
        window->exportMenu()->popup(button->mapToGlobal(QPoint(0, button->height())));
        QMenu* ris = window->exportMenu()->findChild<QMenu*>(QStringLiteral("menu导出RIS"));
        QTimer::singleShot(500, &app, [&, ris] {
            window->exportMenu()->setActiveAction(ris->menuAction());
            // The submenu is placed at the export menu's right edge, level with the top of its own
            // action.
            ris->popup(window->exportMenu()->geometry().topRight() +
                       QPoint(0, window->exportMenu()->actionGeometry(ris->menuAction()).top()));
            QTimer::singleShot(800, &app, [&] {
                const QPixmap shot = window->screen()->grabWindow(0, 0, 0, 1280, 720);
                // The exit code is 0 only when the picture was saved, although the line below is
                // printed either way.
                code = shot.save(picture) ? 0 : 1;
                std::printf("picture saved: %s\n", qPrintable(picture));
                app.quit();
            });
        });
    });
    // The event loop runs the timers until the last one calls quit.
    app.exec();
    delete window.data();
    return code;
}
