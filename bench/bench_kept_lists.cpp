// The kept lists with 20,000 rows each, end to end on the program's path: the save as the
// store makes it (rows taken on the UI thread, then encoded and written aside on the store's
// worker), and the restore as a window opening makes it (file read, rows checked, list filled).
// Prints the median and the spread (min..max) of several runs, and the time the UI thread
// spends on one save (taking the rows; the rest runs on the worker).
#include "common/KeptListStore.h"
#include "download/list/DownloadListFile.h"
#include "search/SearchListFile.h"
#include "support/TestContext.h"
#include "Figure.h"
#include "RunStats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace peldora;
using namespace peldora::test;

namespace {

constexpr int kRows = 20000;
constexpr int kRuns = 7;

struct Figures {
    std::vector<double> ms;
    void report(const char* what, const char* list) {
        const RunStats s = Summarise(ms);
        std::printf("%s %d rows: %.1f ms (median of %d, spread %.1f..%.1f) [%s]\n", what, kRows,
                    s.median, int(ms.size()), s.min, s.max, list);
        char name[160];
        std::snprintf(name, sizeof name, "%s of %d rows: %s, median", list, kRows, what);
        PrintFigure(name, s.median, "ms");
    }
};

double Time(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

void FillDownloadList(DownloadList& list) {
    list.Clear();
    for (int r = 0; r < kRows; ++r) {
        list.AddRow(QStringLiteral("https://www.jstage.jst.go.jp/article/abc/%1/_pdf|https://m/%1").arg(r),
                    QStringLiteral("論文タイトル number %1 about something long enough").arg(r),
                    QStringLiteral("pdf"), QStringLiteral("/home/user/文献/12345/"),
                    QStringLiteral("https://www.jstage.jst.go.jp/result?page=%1").arg(r / 20));
        list.setProgress(r, RowProgress::Done(123456 + r, 123456 + r));
        list.setStatus(r, r % 3 == 0 ? RowStatus::Completed : RowStatus::Waiting);
    }
}

void FillSearchList(SearchList& list) {
    std::vector<SearchListRow> rows;
    for (int r = 0; r < kRows; ++r)
        rows.push_back({QStringLiteral("https://www.jstage.jst.go.jp/article/abc/%1/_pdf").arg(r),
                        QStringLiteral("論文タイトル number %1 about something long enough").arg(r),
                        QStringLiteral("pdf"), QString(), QStringLiteral("/home/user/文献/12345/"),
                        QStringLiteral("ss-en"),
                        QStringLiteral("https://www.jstage.jst.go.jp/result?page=%1").arg(r / 20), {}, {}});
    list.restoreRows(rows);
}

template <class List, class Keep, class Fill, class Snapshot, class Encode>
void Measure(const char* name, Keep keep, Fill fill, Snapshot snapshot, Encode encode) {
    TestContext tc;
    Figures save, restore, uiThread, encodeOnly, writeOnly;
    qint64 bytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        {
            List list;
            auto store = keep(tc.ctx(), list);
            fill(list);
            uiThread.ms.push_back(Time([&] { snapshot(list); }));
            {
                auto rows = snapshot(list);
                QByteArray bytes;
                encodeOnly.ms.push_back(Time([&] { bytes = encode(rows); }));
                writeOnly.ms.push_back(Time([&] { WriteFileAside(store->path() + QStringLiteral(".x"), bytes); }));
            }
            // The store's own save: rows taken, encoded and written aside, waited for.
            save.ms.push_back(Time([&] { store->flush(); }));
            bytes = QFileInfo(store->path()).size();
        }
        List list;
        restore.ms.push_back(Time([&] { auto store = keep(tc.ctx(), list); }));
        if (list.rowCount() != kRows) std::printf("restore lost rows: %d\n", list.rowCount());
    }
    save.report("save", name);
    uiThread.report("UI thread per save", name);
    encodeOnly.report("of which encoding", name);
    writeOnly.report("of which writing aside", name);
    restore.report("restore", name);
    std::printf("file: %lld bytes [%s]\n", bytes, name);
    char figure[160];
    std::snprintf(figure, sizeof figure, "%s of %d rows: file", name, kRows);
    PrintFigure(figure, double(bytes) / 1e6, "MB");
}

} // namespace

int main(int argc, char** argv) {
    IsolateUserFolders();
    QCoreApplication app(argc, argv);
    Measure<DownloadList>("download list", &KeepDownloadList, FillDownloadList,
                          [](DownloadList& l) { return l.SnapshotRows(); },
                          [](const std::vector<DownloadListRow>& r) { return EncodeDownloadList(r); });
    Measure<SearchList>("search list", &KeepSearchList, FillSearchList, [](SearchList& l) {
        return std::vector<SearchListRow>(l.rows().begin(), l.rows().end());
    }, [](const std::vector<SearchListRow>& r) { return EncodeSearchList(r); });
    return 0;
}
