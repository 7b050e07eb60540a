// Reading an article page's meta tags (ReadArticleMeta, libxml2's HTML parser under it) on 8 MiB
// pages of hostile meta values: one value of "&" repeated, one value of plain letters, one value
// of named references, and many short tags; and, for scale, an ordinary article page of about
// 60 KiB. Each page is read kRuns times; the figures are the median, with the spread beside it.
#include "Figure.h"
#include "RunStats.h"
#include "record/ArticleMeta.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

using namespace peldora;

namespace {

constexpr qsizetype kPageBytes = 8 * 1024 * 1024;
constexpr int kRuns = 5;

QByteArray OneValue(const QByteArray& piece) {
    QByteArray value = piece.repeated(kPageBytes / piece.size());
    return "<html><head><meta name=\"citation_title\" content=\"" + value + "\"></head></html>";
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

} // namespace

int main() {
    struct Case {
        const char* name;
        QByteArray page;
        double target;
    };
    const std::vector<Case> cases{
        {"8 MiB page, one value of \"&\"", OneValue("&"), 200},
        {"8 MiB page, one value of letters", OneValue("a"), 200},
        {"8 MiB page, one value of &hellip;", OneValue("&hellip;"), 200},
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
    return 0;
}
