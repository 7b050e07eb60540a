// Walks over a download list of 20,000 rows, the way the supervisor does once a second: the
// statistics line, the finished test, the count of rows with empty columns 2 to 4, and a sort
// by "文件大小" (size). Prints the median of several runs of each.
#include "Figure.h"
#include "download/list/DownloadList.h"
#include "RunStats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

using namespace peldora;

namespace {

constexpr int kRows = 20000;

void Fill(DownloadList& list) {
    // A fixed seed, so every run of the benchmark fills the same rows with the same statuses and
    // numbers.
    QRandomGenerator random(20000);
    const QString words[] = {QStringLiteral("未知"), QStringLiteral("下载失败"),
                             QStringLiteral("下载取消"), QStringLiteral("等待重新下载")};
    for (int r = 0; r < kRows; ++r) {
        list.AddRow(QStringLiteral("https://www.example.org/article/%1/_pdf|https://m/%1").arg(r),
                    QStringLiteral("Article title number %1 about something").arg(r),
                    QStringLiteral("pdf"), QStringLiteral("/home/user/12345/"),
                    QStringLiteral("https://www.example.org/result?page=%1").arg(r / 20));
        // kind is 0..9: 0-3 stay waiting with empty columns (about 40%), 4-5 become Completed, 6-7
        // Failed, and 8-9 Downloading; only kind 9 gets a size word instead of a total.
        const int kind = int(random.bounded(10));
        if (kind < 4) continue; // waiting, columns empty
        RowProgress progress;
        if (kind == 9)
            progress.sizeWord = words[random.bounded(4)];
        else
            progress.total = random.bounded(50'000'000);
        // Drawn separately from total, so a row may have received more than its total, and percent
        // does not follow from either.
        progress.received = random.bounded(50'000'000);
        progress.percent = int(random.bounded(101));
        list.setProgress(r, progress);
        list.setStatus(r, kind < 6   ? RowStatus::Completed
                          : kind < 8 ? RowStatus::Failed
                                     : RowStatus::Downloading);
    }
}

// Median of the runs, in milliseconds.
double Measure(int runs, const std::function<void()>& work) {
    // One timing per call of work; with 200 runs the median is the mean of the 100th and 101st
    // sorted times, with 9 it is the fifth.
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return Summarise(ms).median;
}

// "ok" only when strictly below the target, e.g. 5.0 ms against a target of 5 prints SLOW.
void Report(const char* what, double ms, double targetMs) {
    std::printf("%-40s %10.4f ms   (target < %g ms) %s\n", what, ms, targetMs,
                ms < targetMs ? "ok" : "SLOW");
    PrintFigure(what, ms, "ms", "<", targetMs);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    DownloadList list;
    QElapsedTimer fill;
    fill.start();
    Fill(list);
    std::printf("%d rows filled in %lld ms\n", list.count(), fill.elapsed());

    // Each measured lambda adds its result into this volatile, so every call's result is stored
    // and read, not left unused.
    volatile qsizetype sink = 0;
    Report("statistics line", Measure(200, [&] { sink = sink + list.StatisticsLine().size(); }), 5);
    Report("finished test (检测是否下载列表完毕)",
           Measure(200, [&] { sink = sink + list.检测是否下载列表完毕(); }), 5);
    Report("empty columns 2-4 (统计未下载项数目)",
           Measure(200, [&] { sink = sink + list.统计未下载项数目(); }), 5);
    // The same column is sorted nine times in a row on the same list; later runs start from the
    // order the run before left.
    Report("sort by 文件大小 (header click)", Measure(9, [&] { list.ToggleSortByColumn(ColSize); }),
           300);
    Report("sort by 百分比 (header click)",
           Measure(9, [&] { list.ToggleSortByColumn(ColPercent); }), 300);
    Report("sort by 名称 (header click)", Measure(9, [&] { list.ToggleSortByColumn(ColName); }),
           300);
    // Run after the three sorts, so the key of row 777 is looked up in a list whose order has
    // changed since the fill.
    Report("key lookup after sort",
           Measure(9,
                   [&] {
                       sink = sink + list.RowOfKey(QStringLiteral(
                                         "https://www.example.org/article/777/_pdf|https://m/777"));
                   }),
           5);
    // 1,000 rows moved by removing each and adding it again at the end, picked at random.
    QRandomGenerator pick(1000);
    Report("1,000 remove-and-add moves",
           Measure(5,
                   [&] {
                       for (int i = 0; i < 1000; ++i) {
                           // Each move removes one row and adds one, so count() stays 20,000 and
                           // every pick is a valid index.
                           const int r = int(pick.bounded(list.count()));
                           // The row is copied before RemoveRowAt; the copy's key, name, type,
                           // folder and tag are all that AddRow gets back, so progress and status
                           // are not carried over.
                           const DownloadListRow row = list.row(r);
                           list.RemoveRowAt(r);
                           list.AddRow(row.key, row.name, row.type, row.folder, row.tag);
                       }
                   }),
           50);
    // Built after the moves, from the current count: indices 0 to count-1.
    std::vector<int> order(list.count());
    std::iota(order.begin(), order.end(), 0);
    Report("permutation of all rows (reverse)", Measure(9, [&] {
               // Reversed in place each run, so odd runs pass the reversed order and even runs the
               // original one, e.g. with 3 rows {2,1,0} and then {0,1,2}.
               std::reverse(order.begin(), order.end());
               list.PermuteRows(order);
           }),
           100);
    // Printed after every operation, so it shows the list as the sorts, moves and permutations
    // left it.
    std::printf("%s\n", qPrintable(list.StatisticsLine()));
    return 0;
}
