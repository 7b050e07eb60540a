// Shows the cache viewer over a cache filled from a local site, or the about box, and keeps it
// up for the number of seconds given; with a file name the window is also saved as a picture.
//   bench_tools_windows cache 10 docs/cache-viewer.png
//   bench_tools_windows about 10 docs/about-box.png
#include "Figure.h"
#include "about/ui/AboutBox.h"
#include "platform/qt/WebEngineBrowser.h"
#include "support/BrowserWaits.h"
#include "support/TestHttpServer.h"
#include "support/ui/UiTest.h"
#include "tools/ui/CacheViewerWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <cstdio>

using namespace peldora;
using namespace peldora::test;

namespace {

const char* const kPapers[] = {
    "jjsass/72/3/72_101/_pdf/-char/en/soil-erosion-hokkaido.pdf",
    "jjsass/71/1/71_12/_pdf/rice-paddy-methane.pdf",
    "tetsutohagane/109/4/109_TETSU-2022-088/_pdf/ferrite-grain.pdf",
    "jsme/88/910/88_22-00123/_pdf/turbine-blade-fatigue.pdf",
    "kagakutoseibutsu/61/2/61_84/_pdf/enzyme-kinetics.pdf",
};

// Returns head followed by n letters cycling through a to z, so Body(3, "%PDF") is "%PDFabc" and
// the result is always head.size() + n bytes long.
QByteArray Body(int n, const QByteArray& head) {
    QByteArray b = head;
    for (int i = 0; i < n; ++i) b += char('a' + i % 26);
    return b;
}

} // namespace

// The first argument chooses "about" or, for any other word and by default, the cache viewer. The
// second is the hold time in seconds, and the third an optional picture path.
int main(int argc, char** argv) {
    IsolateUserFolders();
    PrepareWebEngineEnvironment();
    QApplication app(argc, argv);
    InitResources();
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("cache");
    const int holdSeconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    const QString picture = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    TestContext t;
    QWidget* window = nullptr;
    TestHttpServer server;

    if (what == QStringLiteral("about")) {
        // Set before the box is built, so the box has a latest version to show when it is
        // constructed.
        t.ctx().state.latestVersion = QStringLiteral("1.2.0");
        window = new AboutBox(t.ctx());
    } else {
        // The page's script fetches every paper through one Promise.all and sets the title to
        // "done" once all fetches resolve. The wait below polls for that title.
        QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>x</title>"
                          "<link rel=\"stylesheet\" href=\"/static/site.css\"></head><body>"
                          "<img src=\"/static/logo.png\"><script src=\"/static/app.js\"></script>"
                          "<script>Promise.all([";
        // Paper sizes shrink by seven tenths each step: 180000, 126000, 88200, 61740, 43218. Each
        // route captures the size by value at the moment it is registered.
        int size = 180000;
        for (const char* paper : kPapers) {
            const QString path = QStringLiteral("/article/") + QString::fromLatin1(paper);
            server.route(path, [size](const HttpRequest&) {
                HttpResponse r = HttpResponse::Data(Body(size, "%PDF-1.5\n"), "application/pdf");
                r.setHeader("Cache-Control", "max-age=86400");
                return r;
            });
            // The loop leaves a trailing comma after the last fetch, which a JavaScript array
            // literal accepts.
            page += "fetch('" + path.toUtf8() + "'),";
            size = size * 7 / 10;
        }
        page += "]).then(() => document.title = 'done');</script></body></html>";
        // Asset bodies are 3000 + 97 × path length: 4552 bytes for the two 16-character paths and
        // 4358 for "/static/app.js". The captured pointers are string literals, so they outlive
        // the routes.
        for (const char* asset : {"/static/site.css", "/static/logo.png", "/static/app.js"})
            server.route(QString::fromLatin1(asset), [asset](const HttpRequest&) {
                HttpResponse r = HttpResponse::Data(Body(3000 + int(strlen(asset)) * 97, ""),
                                                    TestHttpServer::ContentTypeFor(QString::fromLatin1(asset)));
                r.setHeader("Cache-Control", "max-age=86400");
                return r;
            });
        server.route(QStringLiteral("/result/global/-char/en"), [page](const HttpRequest&) {
            HttpResponse r = HttpResponse::Html(page);
            r.setHeader("Cache-Control", "max-age=600");
            return r;
        });
        if (!server.start()) return 1;
        WebEngineBrowser browser;
        const QString address = server.url(QStringLiteral("/result/global/-char/en"));
        QElapsedTimer timer;
        timer.start();
        // The title wait shares the timer with the load, so both together stop at 20 s.
        OpenAndWait(browser, address, [&] { browser.navigate(address); });
        while (browser.title() != QStringLiteral("done") && timer.elapsed() < 20000)
            app.processEvents(QEventLoop::AllEvents, 50);
        auto* viewer = new CacheViewerWindow(t.ctx(), SharedCacheLayout());
        // Entries become whole once the browser has closed them.
        while (timer.elapsed() < 30000) {
            viewer->command(1)->click();
            int whole = 0;
            for (const CacheRow& row : viewer->viewer().list().rows())
                if (row.type == QStringLiteral("pdf")) ++whole;
            if (whole == int(std::size(kPapers)) &&
                viewer->viewer().list().rows().size() >= qsizetype(std::size(kPapers)) + 4)
                break;
            // Waits 200 ms while still handling events, so the browser keeps working between
            // counts.
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 200) app.processEvents(QEventLoop::AllEvents, 50);
        }
        std::printf("%lld entries listed after %lld ms\n",
                    qlonglong(viewer->viewer().list().rows().size()), timer.elapsed());
        PrintFigure("cache viewer filled and listed", double(timer.elapsed()), "ms");
        viewer->listView(1)->selectRow(0);
        window = viewer;
    }
    window->show();
    app.processEvents();
    // The grab happens one second after showing, and only when a picture path was given.
    QTimer::singleShot(1000, &app, [window, picture] {
        if (!picture.isEmpty()) window->grab().save(picture);
    });
    // The window is held for at least 2 s, so the deletion and quit always come after the 1 s
    // grab.
    QTimer::singleShot(std::max(holdSeconds, 2) * 1000, &app, [window] {
        delete window;
        QCoreApplication::quit();
    });
    return app.exec();
}
