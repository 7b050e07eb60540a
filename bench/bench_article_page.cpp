// Reading an article page's meta tags (ReadArticleMeta, libxml2's HTML parser under it) on 8 MiB
// pages of hostile meta values: one value of "&" repeated, of plain letters, of named
// references, of DEL, of DEL and letters in turn and of U+0001, and many short tags; and, for
// scale, an ordinary article page of about 60 KiB. Each page is read kRuns times; the figures
// are the median, with the spread beside it.
//
// Then the way a user meets such a page: "补全文献信息" on a search window's row whose article
// page a local server serves, timed from the menu command to the record in the row and the
// run's summary (the request, the 8 MiB answer, the reading aside and the row's update).
#include "Figure.h"
#include "RunStats.h"
#include "platform/qt/Resources.h"
#include "record/ArticleMeta.h"
#include "record/RecordCompletion.h"
#include "search/SearchList.h"
#include "search/ui/SearchWindow.h"
#include "support/TestContext.h"
#include "support/TestHttpServer.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QMenu>
#include <QTableView>
#include <cstdio>
#include <vector>

using namespace peldora;
using namespace peldora::test;

namespace {

constexpr qsizetype kPageBytes = 8 * 1024 * 1024;
constexpr int kRuns = 5;

// A page of about `bytes`, one meta value of `piece` repeated.
QByteArray OneValue(const QByteArray& piece, qsizetype bytes = kPageBytes) {
    const QByteArray head = "<html><head><meta name=\"citation_title\" content=\"";
    const QByteArray tail = "\"></head></html>";
    return head + piece.repeated(bytes / piece.size()) + tail;
}

// The largest page "补全文献信息" reads, one meta value of `piece` repeated.
QByteArray LargestServedPage(const QByteArray& piece) {
    return OneValue(piece, RecordCompletion::kMaxPageBytes - 128);
}

QByteArray ManyTags() {
    QByteArray page = "<html><head>";
    const QByteArray tag = "<meta name=\"citation_author\" content=\"Taro &amp; YAMADA\">";
    while (page.size() < kPageBytes) page += tag;
    return page + "</head></html>";
}

QByteArray OrdinaryPage() {
    QByteArray page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>An article</title>"
                      "<meta name=\"citation_title\" content=\"Flood risk &amp; rice\">"
                      "<meta name=\"citation_author\" content=\"Taikan OKI\">"
                      "<meta name=\"citation_doi\" content=\"10.20965/jdr.2019.p0451\">";
    for (int i = 0; i < 100; ++i)
        page += "<meta name=\"citation_reference\" content=\"citation_title=A cited work " +
                QByteArray::number(i) + "; citation_author=Someone; citation_journal_title=J\">";
    page += "<meta name=\"citation_abstract\" content=\"" + QByteArray("An abstract of words. ").repeated(80) +
            "\"></head><body>";
    while (page.size() < 60 * 1024) page += "<p class=\"text\">Body text of the article &amp; more.</p>";
    return page + "</body></html>";
}

double Read(const QByteArray& page, qsizetype* titleChars) {
    QElapsedTimer t;
    t.start();
    const ArticleRecord r = ReadArticleMeta(page, QStringLiteral("https://h/article"));
    const double ms = double(t.nsecsElapsed()) / 1e6;
    *titleChars = r.title.size() + r.authors.size();
    return ms;
}

// "补全文献信息" through the search window, kRuns times on each page; false when a record was not
// read.
bool ThroughTheWindow() {
    struct Served {
        const char* name;
        QByteArray page;
        QString title;
    };
    const std::vector<Served> pages{
        {"8 MiB page, one value of \"&\"", LargestServedPage("&"), QString(kMaxMetaValueChars, u'&')},
        {"8 MiB page, one value of letters", LargestServedPage("a"), QString(kMaxMetaValueChars, u'a')},
        {"60 KiB ordinary article page", OrdinaryPage(), QStringLiteral("Flood risk & rice")},
    };
    TestHttpServer server;
    for (size_t i = 0; i < pages.size(); ++i) {
        const QByteArray page = pages[i].page;
        server.route(QStringLiteral("/article/%1").arg(i), [page](const HttpRequest&) { return HttpResponse::Html(page); });
    }
    if (!server.start()) return false;
    TestContext tc(true);
    SearchWindow window(tc.ctx());
    window.askSaveFolder = [] {};
    QAction* complete = window.exportMenu()->findChild<QAction*>(QStringLiteral("menu补全文献信息"));
    if (!complete) return false;
    for (size_t i = 0; i < pages.size(); ++i) {
        std::vector<double> runs;
        for (int run = 0; run < kRuns; ++run) {
            window.searchList().clear();
            ArticleRecord record;
            record.articlePage = server.url(QStringLiteral("/article/%1").arg(i));
            window.searchList().加入LV1(QStringLiteral("Row"), record.articlePage + QStringLiteral("/_pdf"),
                                       record.articlePage, QStringLiteral("pdf"), QString(), QString(), record);
            window.listView1()->selectRow(0);
            const qsizetype messages = tc.dialogs.messageTexts().size();
            QElapsedTimer t;
            t.start();
            complete->trigger();
            runs.push_back(double(t.nsecsElapsed()) / 1e6);
            if (window.searchList().row(0).record.title != pages[i].title ||
                tc.dialogs.messageTexts().size() != messages + 1) {
                std::printf("%s: the record was not read through the window (%s)\n", pages[i].name,
                            qPrintable(tc.dialogs.messageTexts().value(messages)));
                return false;
            }
        }
        const RunStats s = Summarise(runs);
        std::printf("补全文献信息 through the search window, %s: median %.1f ms, spread %.1f..%.1f ms, %d runs\n",
                    pages[i].name, s.median, s.min, s.max, kRuns);
        const QByteArray figure =
            QByteArray("补全文献信息 through the search window, command to record: ") + pages[i].name + ", median";
        PrintFigure(figure.constData(), s.median, "ms");
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    IsolateUserFolders();
    QApplication app(argc, argv);
    InitResources();
    struct Case {
        const char* name;
        QByteArray page;
        double target;
    };
    const std::vector<Case> cases{
        {"8 MiB page, one value of \"&\"", OneValue("&"), 200},
        {"8 MiB page, one value of letters", OneValue("a"), 200},
        {"8 MiB page, one value of &hellip;", OneValue("&hellip;"), 200},
        {"8 MiB page, one value of DEL", OneValue("\x7f"), 200},
        {"8 MiB page, one value of DEL and letters in turn", OneValue("\x7f" "a"), 200},
        {"8 MiB page, one value of U+0001", OneValue("\x01"), 200},
        {"8 MiB page, 150k short meta tags", ManyTags(), 200},
        {"60 KiB ordinary article page", OrdinaryPage(), 5},
    };
    for (const Case& c : cases) {
        std::vector<double> runs;
        qsizetype read = 0;
        for (int i = 0; i < kRuns; ++i) runs.push_back(Read(c.page, &read));
        const RunStats s = Summarise(runs);
        std::printf("%s (%lld bytes, %lld characters or entries read): median %.1f ms, spread %.1f..%.1f ms, %d runs\n",
                    c.name, qlonglong(c.page.size()), qlonglong(read), s.median, s.min, s.max, kRuns);
        const QByteArray figure = QByteArray("reading an article page: ") + c.name + ", median";
        PrintFigure(figure.constData(), s.median, "ms", "<", c.target);
    }
    return ThroughTheWindow() ? 0 : 1;
}
