/*
 * Tests drive DownloadScheduler through its two entry points over a real DownloadList and
 * DownloadRunState: schedulerTick starts rows, and supervisorTick keeps the busy flag, auto start,
 * automatic retries and the error stop. FakeTransfers takes the place of both transfer methods. A
 * single transfer runs to its end inside the call and moves the test clock three seconds, while
 * parallel downloads stay in its running map until a test calls finish. Fixture builds the pieces
 * in dependency order and stamps the last finish one second before the test begins, so a first
 * tick may start at once. Every pause is checked against lastFinishTime, which is stamped whenever
 * a transfer ends.
 */
#include "download/list/DownloadList.h"
#include "download/schedule/DownloadScheduler.h"
#include "download/schedule/DownloadRunState.h"
#include "download/schedule/TransferMethods.h"
#include "support/DownloadCells.h"
#include "support/TestContext.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <map>

using namespace peldora;
using namespace peldora::test;
using peldora::test::FakeClock;

namespace {

// Writes three bytes so the path exists on disk, and the scheduler's same-name handling then finds
// a file already there.
void Touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
}

// Both methods as the scheduler sees them. The single transfer "takes" a few seconds of the
// fake clock and completes its row; a parallel download runs until the test ends it.
class FakeTransfers : public TransferMethods {
public:
    // One parallel start as the scheduler passed it to 多线程下载; the same record goes into
    // parallelStarts and, until its slot ends, into running.
    struct Start {
        int slot;
        RowId row;
        QString address;
        QString path;
    };

    // Holds references only, so the list, the run state and the clock must outlive this object;
    // Fixture ensures this by declaring them first.
    FakeTransfers(DownloadList& list, DownloadRunState& state, FakeClock& clock)
        : m_list(list), m_state(state), m_clock(clock) {}

    QList<RowId> singleStarts;
    // Every parallel start in call order, never trimmed, so its size counts all starts over the
    // whole test, unlike running.
    QList<Start> parallelStarts;
    // Downloads not yet ended, keyed by slot. slotBusy, instanceCount and isPathReserved all read
    // it, and finish and unloadAll shrink it.
    std::map<int, Start> running;
    // True only while Inet下载当前文件 runs, unless a test sets it by hand to stand for a single
    // transfer still in flight.
    bool executing = false;
    // Call counts for cancelSingle and unloadAll, checked after stopDownloading.
    int cancels = 0;
    int unloads = 0;
    // Runs while the single transfer is at work, as events pumped during it would.
    std::function<void(RowId)> duringSingle;

    bool singleExecuting() const override { return executing; }
    // Runs the whole single transfer synchronously. It marks the run state busy, lets duringSingle
    // act as events would during the transfer, then spends three seconds of the test clock before
    // settling the row.
    void Inet下载当前文件(RowId id) override {
        singleStarts << id;
        m_state.downloadBusy = true;
        executing = true;
        if (duringSingle) duringSingle(id);
        m_clock.advance(3);
        executing = false;
        // The row is looked up again by id because duringSingle may have removed rows and shifted
        // the indices; a removed row gives a negative index and is left alone.
        const int r = m_list.rowOfId(id);
        // Only a row still Downloading is completed; a row that a stop turned Failed in the
        // meantime keeps that status.
        if (r >= 0 && m_list.status(r) == RowStatus::Downloading) {
            m_list.setStatus(r, RowStatus::Completed);
            SetCell(m_list, r, ColPercent, QStringLiteral("100%"));
        }
        // The pause before the next start counts from here: a transfer begun at 1 s ends at 4 s,
        // plus whatever the hook advanced.
        m_state.lastFinishTime = m_clock.elapsedSeconds();
        m_state.downloadBusy = false;
    }
    void cancelSingle() override { ++cancels; }

    bool slotBusy(int slot) const override { return running.count(slot) > 0; }
    int instanceCount() const override { return int(running.size()); }
    // Records the start and leaves it running. The row's Downloading status is set by the
    // scheduler, not here.
    void 多线程下载(int slot, RowId row, const QString& address, const QString& path) override {
        const Start s{slot, row, address, path};
        parallelStarts << s;
        running[slot] = s;
        m_state.downloadBusy = true;
    }
    // Drops every running entry without touching rows, so any row statuses seen after a stop come
    // from the scheduler.
    void unloadAll() override {
        ++unloads;
        running.clear();
    }
    // Compares exact strings against the paths of running downloads. This is what keeps a second
    // row from taking a name that a download still holds before any file exists.
    bool isPathReserved(const QString& path) const override {
        for (const auto& [slot, s] : running)
            if (s.path == path) return true;
        return false;
    }

    // The downloader on a slot ends its row now.
    void finish(int slot, RowStatus outcome = RowStatus::Completed) {
        // The slot must be running, since running.at throws std::out_of_range otherwise. Stamping
        // lastFinishTime makes the next start in any freed slot wait out the pause from this
        // moment.
        const int r = m_list.rowOfId(running.at(slot).row);
        if (r >= 0) m_list.setStatus(r, outcome);
        running.erase(slot);
        m_state.lastFinishTime = m_clock.elapsedSeconds();
    }

private:
    DownloadList& m_list;
    DownloadRunState& m_state;
    FakeClock& m_clock;
};

struct Fixture {
    peldora::test::TestContext tc;
    QTemporaryDir dir;
    DownloadList list;
    DownloadRunState state;
    // Declared after tc, list and state so the references it takes point at members already
    // constructed; the scheduler comes last for the same reason.
    FakeTransfers transfers{list, state, tc.clock};
    DownloadScheduler scheduler{tc.ctx(), list, state, transfers};

    // The download method lives in the shared context state, so a test can change it between
    // ticks, as the method-switch and run-flag tests do.
    Fixture(DownloadMethod method = DownloadMethod::Parallel, int threads = 3) {
        tc.ctx().state.downloadMethod = method;
        state.setTransfers(&transfers); // as the download session wires them
        state.threadCount = threads;
        // The last finish is stamped now and the clock is moved one second, so with the default
        // pause of 0 the first tick is already past it; without the advance nothing would start
        // until the clock moved.
        state.lastFinishTime = tc.clock.elapsedSeconds();
        tc.clock.advance(1);
        // Cues are on by default so that stops show up in tc.sound.played; one errorStop row
        // switches them off.
        scheduler.options.soundCues = true;
    }
    QString folder() const { return dir.path(); }
    // Rows "r0", "r1", ... with keys "http://h/rN.pdf|http://m/rN.pdf".
    void addRows(int n, const QString& name = {}) {
        // Numbering starts at the current count, so a second call continues with r1, r2 and so on.
        // A given name is used for every added row, which is how tests make names collide. The
        // part of the key before '|' is the address a parallel start receives.
        const int first = list.count();
        for (int i = first; i < first + n; ++i) {
            const QString base = QStringLiteral("r%1").arg(i);
            list.AddRow(QStringLiteral("http://h/%1.pdf|http://m/%1.pdf").arg(base),
                        name.isNull() ? base : name, QStringLiteral("pdf"), folder(), {});
        }
    }
    // Indices of matching rows in ascending order, so whole sets of rows can be compared at once.
    QList<int> rowsIn(RowStatus status) const {
        QList<int> rows;
        for (int r = 0; r < list.count(); ++r)
            if (list.status(r) == status) rows << r;
        return rows;
    }
    // Row ids of the parallel starts in start order, for comparing with singleStarts in tests that
    // run either method.
    QList<RowId> startedRows() const {
        QList<RowId> ids;
        for (const auto& s : transfers.parallelStarts) ids << s.row;
        return ids;
    }
};

} // namespace

class DownloadSchedulerTest : public QObject {
    Q_OBJECT
private slots:
    // On an empty list the scheduler tick itself switches downloading off without a cue. A
    // supervisor tick treats an empty list as finished and does play the cue.
    void emptyListSwitchesDownloadingOff() {
        Fixture f;
        QSignalSpy shown(&f.scheduler, &DownloadScheduler::downloadingChanged);
        f.scheduler.startDownloading();
        QVERIFY(f.state.schedulerTimer()->isActive());
        f.scheduler.schedulerTick();
        QVERIFY(!f.scheduler.downloading());
        QCOMPARE(f.tc.sound.played, QList<int>{}); // the scheduler's own stop plays nothing
        // Two changes: on from startDownloading, then off from the tick.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1).at(0).toBool(), false);

        f.scheduler.startDownloading();
        f.scheduler.supervisorTick(); // a finished list: off, with the cue
        QVERIFY(!f.scheduler.downloading());
        QCOMPARE(f.tc.sound.played, QList<int>{102});
    }

    // With pause 0 and one slot, the first waiting row downloads entirely inside one
    // schedulerTick. The hook checks what the scheduler has set up by the time the transfer
    // begins: Downloading status, the size cell's status word cleared, slot 1 holding the row, and
    // the folder cell ending in a slash.
    void singleMethodDownloadsOneRowInsideTheTick() {
        Fixture f(DownloadMethod::Single, 1);
        f.state.autoLocate = true;
        QSignalSpy located(&f.scheduler, &DownloadScheduler::locateRow);
        f.addRows(3);
        SetCell(f.list, 0, ColSize, QStringLiteral("等待重新下载"));
        f.scheduler.startDownloading();
        const RowId first = f.list.idOfRow(0);
        f.transfers.duringSingle = [&](RowId id) {
            QCOMPARE(id, first);
            QCOMPARE(f.list.status(0), RowStatus::Downloading);
            QCOMPARE(Cell(f.list, 0, ColSize), QString());
            QCOMPARE(f.state.slotTable[1], first);
            QCOMPARE(Cell(f.list, 0, ColFolder), QDir(f.folder()).path() + u'/');
            // Ticks that arrive while the file downloads start nothing.
            f.tc.clock.advance(5);
            f.scheduler.schedulerTick();
            f.scheduler.supervisorTick();
            QVERIFY(f.scheduler.downloading());
        };
        f.scheduler.schedulerTick();
        QCOMPARE(f.transfers.singleStarts, QList<RowId>{first});
        QCOMPARE(f.list.status(0), RowStatus::Completed);
        QCOMPARE(located.size(), 1);
        QCOMPARE(located.at(0).at(0).toInt(), 0);

        // The pause of 0 still needs the clock to move past the end of the last file.
        f.transfers.duringSingle = {};
        // Trace: the file ended at the clock's current time, so this tick is not past it and
        // starts nothing. Half a second later the busy flag still blocks, and row 1 starts only
        // once the flag is cleared.
        f.scheduler.schedulerTick();
        QCOMPARE(f.transfers.singleStarts.size(), 1);
        f.tc.clock.advance(0.5);
        f.state.downloadBusy = true; // a single transfer still winding up
        f.scheduler.schedulerTick();
        QCOMPARE(f.transfers.singleStarts.size(), 1);
        f.state.downloadBusy = false;
        f.scheduler.schedulerTick();
        QCOMPARE(f.transfers.singleStarts, (QList<RowId>{first, f.list.idOfRow(1)}));
    }

    // The hook removes the very row being downloaded. The tick must neither complete the row that
    // shifts into index 0 nor start it, and the statistics line counts only the two rows left.
    void rowsRemovedDuringASingleDownloadAreLeftAlone() {
        Fixture f(DownloadMethod::Single, 1);
        f.addRows(3);
        f.scheduler.startDownloading();
        QSignalSpy statistics(&f.scheduler, &DownloadScheduler::statisticsChanged);
        f.transfers.duringSingle = [&](RowId) { f.list.RemoveRowAt(0); };
        f.scheduler.schedulerTick();
        QCOMPARE(f.list.count(), 2);
        QCOMPARE(f.rowsIn(RowStatus::Waiting), (QList<int>{0, 1}));
        QCOMPARE(statistics.last().at(0).toString(),
                 QStringLiteral("总数:2 正在下载:0 等待:2 已完成:0 失败:0"));
    }

    void parallelFillsEveryFreeSlot() {
        Fixture f(DownloadMethod::Parallel, 3);
        f.state.autoLocate = true;
        QSignalSpy located(&f.scheduler, &DownloadScheduler::locateRow);
        f.addRows(5);
        f.list.setStatus(0, RowStatus::Completed); // not waiting: passed over
        f.scheduler.startDownloading();
        f.scheduler.schedulerTick();

        QCOMPARE(f.transfers.parallelStarts.size(), 3);
        const QString dir = QDir(f.folder()).path() + u'/';
        for (int i = 0; i < 3; ++i) {
            const auto& s = f.transfers.parallelStarts.at(i);
            const int row = i + 1;
            QCOMPARE(s.slot, i + 1);
            QCOMPARE(s.row, f.list.idOfRow(row));
            QCOMPARE(s.address, QStringLiteral("http://h/r%1.pdf").arg(row));
            QCOMPARE(s.path, dir + QStringLiteral("r%1.pdf").arg(row));
            QCOMPARE(f.state.slotTable[i + 1], f.list.idOfRow(row));
            QCOMPARE(f.list.status(row), RowStatus::Downloading);
            QCOMPARE(located.at(i).at(0).toInt(), row);
        }
        QCOMPARE(f.list.status(4), RowStatus::Waiting);

        // Every slot busy: nothing more; slot 2 ends and its place is filled after the pause.
        f.tc.clock.advance(5);
        f.scheduler.schedulerTick();
        QCOMPARE(f.transfers.parallelStarts.size(), 3);
        // Slot 2 ends at the current time, so with pause 0 the tick right after still starts
        // nothing. Half a second later row 4 goes into slot 2, the only free one.
        f.transfers.finish(2);
        f.scheduler.schedulerTick();
        QCOMPARE(f.transfers.parallelStarts.size(), 3);
        f.tc.clock.advance(0.5);
        f.scheduler.schedulerTick();
        QCOMPARE(f.transfers.parallelStarts.size(), 4);
        QCOMPARE(f.transfers.parallelStarts.last().slot, 2);
        QCOMPARE(f.transfers.parallelStarts.last().row, f.list.idOfRow(4));
    }

    // threadCount caps the slots started in one tick: 2 gives two starts, 0 gives none, and 9 is
    // held to six even with eight rows waiting.
    void threadCountBoundsTheSlots_data() {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("started");
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("not a number") << 0 << 0;
        QTest::newRow("more than six") << 9 << 6;
    }
    void threadCountBoundsTheSlots() {
        QFETCH(int, threads);
        QFETCH(int, started);
        Fixture f(DownloadMethod::Parallel, threads);
        f.addRows(8);
        f.scheduler.startDownloading();
        f.scheduler.schedulerTick();
        QCOMPARE(f.transfers.parallelStarts.size(), started);
        QCOMPARE(f.rowsIn(RowStatus::Waiting).size(), 8 - started);
    }

    void pauseIsMeasuredOnTheSteadyClock_data() {
        QTest::addColumn<double>("timeOfDay");
        QTest::newRow("morning") << 36000.0;
        QTest::newRow("across midnight") << 86395.0; // the time of day wraps to 5 s
    }
    // With a pause of 10 s, the clock is first moved 11 s so the fixture's stamp is far enough
    // behind. After both slots end, ten one-second ticks start nothing, including the one at
    // exactly 10 s, and the tick at 10.5 s fills both slots. Moving the time of day near midnight
    // must not change this.
    void pauseIsMeasuredOnTheSteadyClock() {
        QFETCH(double, timeOfDay);
        Fixture f(DownloadMethod::Parallel, 2);
        f.state.pauseSeconds = 10;
        f.addRows(4);
        f.tc.clock.advance(11);
        f.scheduler.startDownloading();
        f.scheduler.schedulerTick();
        QCOMPARE(f.transfers.parallelStarts.size(), 2);

        f.tc.clock.now = timeOfDay;
        f.transfers.finish(1);
        f.transfers.finish(2);
        for (int s = 0; s < 10; ++s) {
            f.tc.clock.advance(1);
            f.scheduler.schedulerTick();
            QCOMPARE(f.transfers.parallelStarts.size(), 2);
        }
        f.tc.clock.advance(0.5);
        f.scheduler.schedulerTick(); // both free slots in the same tick
        QCOMPARE(f.transfers.parallelStarts.size(), 4);
    }

    void existingFilesUnderSkipStartNothing_data() {
        QTest::addColumn<int>("method");
        QTest::newRow("method 1") << int(DownloadMethod::Single);
        QTest::newRow("method 2") << int(DownloadMethod::Parallel);
    }
    // When every row's target file exists under Skip, neither method starts anything. Each row is
    // marked Completed with the skip word in its percent cell, and the next supervisor tick sees a
    // finished list and switches off with the cue.
    void existingFilesUnderSkipStartNothing() {
        QFETCH(int, method);
        Fixture f(DownloadMethod(method), 3);
        f.state.sameNamePolicy = SameNamePolicy::Skip;
        f.addRows(4);
        for (int r = 0; r < 4; ++r) Touch(f.list.RowFilePath(r));
        f.scheduler.startDownloading();
        f.scheduler.schedulerTick();
        QVERIFY(f.transfers.parallelStarts.isEmpty());
        QVERIFY(f.transfers.singleStarts.isEmpty());
        QCOMPARE(f.rowsIn(RowStatus::Completed).size(), 4);
        for (int r = 0; r < 4; ++r)
            QCOMPARE(Cell(f.list, r, ColPercent), QStringLiteral("已存在，跳过"));
        f.scheduler.supervisorTick();
        QVERIFY(!f.scheduler.downloading());
        QCOMPARE(f.tc.sound.played, QList<int>{102});
    }

    // Three rows named "paper" start in one tick. Numbering from [001] is used whenever the plain
    // name is taken, either by a file on disk under Rename or by a download started earlier in the
    // same tick under any policy.
    void sameNamesInOneTickAreNumberedApart_data() {
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("filePresent");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("rename") << int(SameNamePolicy::Rename) << false
                                << QStringList{"paper", "paper[001]", "paper[002]"};
        QTest::newRow("rename, file present")
            << int(SameNamePolicy::Rename) << true
            << QStringList{"paper[001]", "paper[002]", "paper[003]"};
        QTest::newRow("skip") << int(SameNamePolicy::Skip) << false
                              << QStringList{"paper", "paper[001]", "paper[002]"};
        // The first replaces the file on disk; the others never share a name a running
        // download holds.
        QTest::newRow("overwrite") << int(SameNamePolicy::Overwrite) << true
                                   << QStringList{"paper", "paper[001]", "paper[002]"};
    }
    // The chosen name is written back to the name cell and also used for the path, so the test
    // compares both.
    void sameNamesInOneTickAreNumberedApart() {
        QFETCH(int, policy);
        QFETCH(bool, filePresent);
        QFETCH(QStringList, names);
        Fixture f(DownloadMethod::Parallel, 3);
        f.state.sameNamePolicy = SameNamePolicy(policy);
        f.addRows(3, QStringLiteral("paper"));
        if (filePresent) Touch(f.folder() + QStringLiteral("/paper.pdf"));
        f.scheduler.startDownloading();
        f.scheduler.schedulerTick();
        QCOMPARE(f.transfers.parallelStarts.size(), 3);
        const QString dir = QDir(f.folder()).path() + u'/';
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(Cell(f.list, i, ColName), names.at(i));
            QCOMPARE(f.transfers.parallelStarts.at(i).path, dir + names.at(i) + ".pdf");
        }
    }

    // With one thread the first row starts alone; raising the count lets the second row start
    // while slot 1 still holds the same name. No file exists, so only isPathReserved can cause the
    // clash, and the expected second name swaps the square brackets for 『』 instead of adding a
    // number.
    void pathHeldByARunningDownloaderIsTaken() {
        Fixture f(DownloadMethod::Parallel, 1);
        f.addRows(1, QStringLiteral("A [review] B"));
        f.addRows(1, QStringLiteral("A [review] B"));
        f.scheduler.startDownloading();
        f.scheduler.schedulerTick();
        f.state.threadCount = 2;
        f.tc.clock.advance(1);
        f.scheduler.schedulerTick(); // slot 1 still holds the first name, with no file on disk
        QCOMPARE(f.transfers.parallelStarts.size(), 2);
        QCOMPARE(Cell(f.list, 0, ColName), QStringLiteral("A [review] B"));
        QCOMPARE(Cell(f.list, 1, ColName), QStringLiteral("A 『review』 B"));
        QVERIFY(QDir(f.folder()).entryList(QDir::Files).isEmpty());
    }

    // A row fails in the following cases: its key's first address is empty or blank, even with a
    // second address after it; its folder is missing, unusable or relative; or its name and type
    // give no usable target. Each case gives the word expected in the percent cell.
    void rowsThatCannotBeDownloadedFail_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("key");
        // Below the test folder; "-" for none at all; "./" before a folder used as it stands.
        QTest::addColumn<QString>("subfolder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("word");
        const int one = int(DownloadMethod::Single);
        const int two = int(DownloadMethod::Parallel);
        QTest::newRow("empty address") << two << "|http://h/b.pdf" << "" << "a" << "pdf"
                                       << kNoAddressText;
        QTest::newRow("blank address, method 1")
            << one << "  |http://h/b.pdf" << "" << "a" << "pdf" << kNoAddressText;
        QTest::newRow("no folder") << two << "http://h/a.pdf" << "-" << "a" << "pdf"
                                   << kFolderFailedText;
        QTest::newRow("folder is a file") << one << "http://h/a.pdf" << "file.txt/sub" << "a"
                                          << "pdf" << kFolderFailedText;
        QTest::newRow("folder piece without a name")
            << two << "http://h/a.pdf" << "sub/?" "?/deeper" << "a" << "pdf" << kFolderFailedText;
        // Nothing is made below wherever the program runs.
        for (const int method : {one, two})
            QTest::addRow("relative folder, method %d", method)
                << method << "http://h/a.pdf" << "./peldora-relative/sub" << "a" << "pdf"
                << kFolderFailedText;
        QTest::newRow("no file name") << two << "http://h/a.pdf" << "" << "" << ""
                                      << kBadTargetText;
        QTest::newRow("name that leaves the folder")
            << two << "http://h/a.pdf" << "" << ".." << "" << kBadTargetText;
    }
    void rowsThatCannotBeDownloadedFail() {
        QFETCH(int, method);
        QFETCH(QString, key);
        QFETCH(QString, subfolder);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, word);
        Fixture f(DownloadMethod(method), 1);
        // file.txt is created first so the "file.txt/sub" case asks for a folder below a plain
        // file.
        Touch(f.folder() + QStringLiteral("/file.txt"));
        // A "./" prefix is dropped to leave a relative folder as it stands; "-" gives an empty
        // folder and "" gives the test folder itself.
        const bool relative = subfolder.startsWith(QStringLiteral("./"));
        const QString folder = subfolder == QStringLiteral("-") ? QString()
                               : relative                       ? subfolder.mid(2)
                               : subfolder.isEmpty()            ? f.folder()
                                                                : f.folder() + u'/' + subfolder;
        // The bad row goes first and a good row after it, with one thread, to show that a failed
        // row does not use up the tick. The good row still starts in it, and is completed at once
        // by the single method or left Downloading by the parallel one.
        f.list.AddRow(key, name, type, folder, {});
        f.addRows(1);
        f.scheduler.startDownloading();
        f.scheduler.schedulerTick();

        QCOMPARE(f.list.status(0), RowStatus::Failed);
        QCOMPARE(Cell(f.list, 0, ColPercent), word);
        const bool one = DownloadMethod(method) == DownloadMethod::Single;
        QCOMPARE(f.list.status(1), one ? RowStatus::Completed : RowStatus::Downloading);
        const RowId good = f.list.idOfRow(1);
        QCOMPARE(one ? f.transfers.singleStarts : f.startedRows(), QList<RowId>{good});
        // The relative folder must not have been created below the working directory.
        if (relative) QVERIFY(!QDir(QStringLiteral("peldora-relative")).exists());
    }

    void autoStart_data() {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("sizeCell");
        QTest::addColumn<bool>("on");
        QTest::newRow("row not yet tried") << true << "" << true;
        QTest::newRow("row with a status word") << true << "下载失败" << false;
        QTest::newRow("not checked") << false << "" << false;
    }
    // With auto start, a supervisor tick switches downloading on only while some row looks untried
    // by its cells. Row 1 is Failed yet counts as untried while its size cell is empty; a status
    // word there marks it as tried.
    void autoStart() {
        QFETCH(bool, checked);
        QFETCH(QString, sizeCell);
        QFETCH(bool, on);
        Fixture f;
        f.scheduler.options.autoStart = checked;
        f.addRows(2);
        f.list.setStatus(0, RowStatus::Completed);
        SetCell(f.list, 0, ColPercent, QStringLiteral("100%"));
        f.list.setStatus(1, RowStatus::Failed); // columns 2 to 4 count, not the status
        SetCell(f.list, 1, ColSize, sizeCell);
        QSignalSpy shown(&f.scheduler, &DownloadScheduler::downloadingChanged);
        f.scheduler.supervisorTick();
        QCOMPARE(f.scheduler.downloading(), on);
        // One downloadingChanged when downloading is switched on, none otherwise.
        QCOMPARE(shown.size(), on ? 1 : 0);
    }

    void autoRedownload_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QList<int>>("reset");
        // Rows: 0 failed pdf, 1 completed htm, 2 completed xml, 3 completed pdf, 4 downloading
        QTest::newRow("failed rows") << 0 << QList<int>{0};
        QTest::newRow("web-page rows") << 1 << QList<int>{1, 2};
        QTest::newRow("both") << 2 << QList<int>{0, 1, 2};
    }
    // Choice 0 resets failed rows, 1 resets the completed htm and xml rows, and 2 resets both; the
    // completed pdf and the row still downloading are never reset. The reset comes only on a tick
    // kFirstRetrySeconds after the first look.
    void autoRedownload() {
        QFETCH(int, choice);
        QFETCH(QList<int>, reset);
        Fixture f;
        f.scheduler.options.autoRedownload = true;
        f.scheduler.options.redownloadChoice = choice;
        f.addRows(5);
        const RowStatus statuses[] = {RowStatus::Failed, RowStatus::Completed, RowStatus::Completed,
                                      RowStatus::Completed, RowStatus::Downloading};
        const char* types[] = {"pdf", "htm", "xml", "pdf", "pdf"};
        for (int r = 0; r < 5; ++r) {
            f.list.setStatus(r, statuses[r]);
            SetCell(f.list, r, ColType, QString::fromLatin1(types[r]));
            SetCell(f.list, r, ColPercent, QStringLiteral("100%"));
        }
        // The first look only starts the rows' wait; the list is not finished, so downloading
        // goes on meanwhile.
        f.scheduler.supervisorTick();
        QVERIFY(f.scheduler.downloading());
        QVERIFY(f.rowsIn(RowStatus::Waiting).isEmpty());
        f.state.schedulerTimer()->stop();
        f.tc.clock.advance(DownloadScheduler::kFirstRetrySeconds);
        f.scheduler.supervisorTick();
        QVERIFY(f.scheduler.downloading());
        QCOMPARE(f.rowsIn(RowStatus::Waiting), reset);

        // Downloading on: nothing is reset again.
        f.list.setStatus(3, RowStatus::Failed);
        f.scheduler.supervisorTick();
        QCOMPARE(f.list.status(3), RowStatus::Failed);
    }

    // With a finished list, the first tick switches off with one cue and the second stays silent.
    // Once the retry is due, a single tick switches off with the cue, resets the row to Waiting
    // and switches on again. Counted from the spy, that makes four signals: off, on from
    // startDownloading, off, and on.
    void autoRedownloadOnAFinishedListSwitchesOffAndOnInOneTick() {
        Fixture f;
        f.scheduler.options.autoRedownload = true;
        f.addRows(1);
        f.list.setStatus(0, RowStatus::Failed);
        f.scheduler.startDownloading();
        QSignalSpy shown(&f.scheduler, &DownloadScheduler::downloadingChanged);
        // The failed row's attempt is not due yet: downloading stays off (no cue every tick).
        f.scheduler.supervisorTick();
        f.scheduler.supervisorTick();
        QVERIFY(!f.scheduler.downloading());
        QCOMPARE(f.tc.sound.played, QList<int>{102});
        QCOMPARE(shown.size(), 1);
        f.tc.clock.advance(DownloadScheduler::kFirstRetrySeconds);
        f.scheduler.startDownloading();
        f.scheduler.supervisorTick();
        QVERIFY(f.scheduler.downloading());
        QCOMPARE(f.list.status(0), RowStatus::Waiting);
        QCOMPARE(f.tc.sound.played, (QList<int>{102, 102}));
        QCOMPARE(shown.size(), 4); // on, off, then on again
    }

    // Each automatic attempt waits twice as long as the one before, starting from the pause
    // between files (at least 10 s); after the last one the row stays failed and says why.
    void autoRedownloadWaitsLongerEachTimeAndGivesUp_data() {
        QTest::addColumn<int>("pause");
        QTest::addColumn<double>("first");
        QTest::newRow("no pause") << 0 << 10.0;
        QTest::newRow("pause of 15 s") << 15 << 15.0;
    }
    // Worked waits: with no pause they are 10, 20, 40 s and so on; with 15 s they are 15, 30, 60
    // s. Each wait counts from the tick that first sees the row failed, and one second short of it
    // the row is still Failed.
    void autoRedownloadWaitsLongerEachTimeAndGivesUp() {
        QFETCH(int, pause);
        QFETCH(double, first);
        Fixture f;
        f.state.pauseSeconds = pause;
        f.scheduler.options.autoRedownload = true;
        f.addRows(1);
        for (int attempt = 0; attempt < DownloadScheduler::kMaxAutoRetries; ++attempt) {
            f.list.setStatus(0, RowStatus::Failed);
            f.scheduler.supervisorTick();
            const double wait = first * (1 << attempt);
            f.tc.clock.advance(wait - 1);
            f.scheduler.supervisorTick();
            QCOMPARE(f.list.status(0), RowStatus::Failed);
            f.tc.clock.advance(1);
            f.scheduler.supervisorTick();
            QCOMPARE(f.list.status(0), RowStatus::Waiting);
        }
        // After kMaxAutoRetries attempts, a further failure is never retried, even 100000 s later,
        // and the percent cell gives the reason.
        f.list.setStatus(0, RowStatus::Failed);
        f.scheduler.supervisorTick();
        f.tc.clock.advance(100000);
        f.scheduler.supervisorTick();
        QCOMPARE(f.list.status(0), RowStatus::Failed);
        QCOMPARE(Cell(f.list, 0, ColPercent), DownloadScheduler::RetriesSpentText());
    }

    void errorStop_data() {
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("htmRow");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("stops");
        QTest::newRow("four failed and a completed htm") << 4 << true << true << true;
        QTest::newRow("without sound") << 4 << true << false << true;
        QTest::newRow("four failed") << 4 << false << true << false;
        QTest::newRow("five failed") << 5 << false << true << true;
    }
    // One Completed and one Downloading row follow the failures. Four failures stop the run only
    // when the completed row's type is HTM, written in capitals here; five failures stop it on
    // their own. The cue sounds only when a stop happens with sound cues on.
    void errorStop() {
        QFETCH(int, failed);
        QFETCH(bool, htmRow);
        QFETCH(bool, sound);
        QFETCH(bool, stops);
        Fixture f;
        f.scheduler.options.errorStop = true;
        f.scheduler.options.soundCues = sound;
        f.addRows(failed + 2);
        for (int r = 0; r < failed; ++r) f.list.setStatus(r, RowStatus::Failed);
        f.list.setStatus(failed, RowStatus::Completed);
        if (htmRow) SetCell(f.list, failed, ColType, QStringLiteral("HTM"));
        f.list.setStatus(failed + 1, RowStatus::Downloading);
        f.scheduler.startDownloading();
        f.scheduler.supervisorTick();
        QCOMPARE(f.scheduler.downloading(), !stops);
        QCOMPARE(f.tc.sound.played, stops && sound ? QList<int>{102} : QList<int>{});
    }

    // Under the parallel method, the supervisor sets downloadBusy again while a slot is busy, but
    // once the scheduler timer stops, busy slots no longer hold it. Under the single method, a
    // transfer still executing keeps the flag even with the timer stopped.
    void supervisorKeepsTheRunFlag() {
        Fixture f(DownloadMethod::Parallel, 2);
        f.addRows(3);
        f.scheduler.startDownloading();
        f.scheduler.schedulerTick();
        f.state.downloadBusy = false;
        f.scheduler.supervisorTick();
        QVERIFY(f.state.downloadBusy); // a slot is busy
        f.state.schedulerTimer()->stop();
        f.scheduler.supervisorTick();
        QVERIFY(!f.state.downloadBusy);

        f.tc.ctx().state.downloadMethod = DownloadMethod::Single;
        f.state.downloadBusy = true;
        f.transfers.executing = true;
        f.scheduler.supervisorTick();
        QVERIFY(f.state.downloadBusy);
        f.transfers.executing = false;
        f.scheduler.startDownloading();
        f.scheduler.supervisorTick();
        QVERIFY(f.state.downloadBusy);
        f.state.schedulerTimer()->stop();
        f.scheduler.supervisorTick();
        QVERIFY(!f.state.downloadBusy);
    }

    // startEntryEnabledChanged fires only when the value changes: enabled for an empty list,
    // disabled once downloading runs, and silent on an unchanged tick.
    void startEntryFollowsDownloading() {
        Fixture f;
        QSignalSpy entry(&f.scheduler, &DownloadScheduler::startEntryEnabledChanged);
        f.scheduler.supervisorTick(); // empty list: on
        QCOMPARE(entry.size(), 1);
        QCOMPARE(entry.at(0).at(0).toBool(), true);
        f.addRows(1);
        f.scheduler.startDownloading();
        f.scheduler.supervisorTick();
        QCOMPARE(entry.size(), 2);
        QCOMPARE(entry.at(1).at(0).toBool(), false);
        QVERIFY(!f.scheduler.startEntryEnabled());
        f.scheduler.supervisorTick(); // unchanged: no signal
        QCOMPARE(entry.size(), 2);
    }

    // Switching from parallel to single sets the thread count to 1 and emits the new method as 1.
    // The two running downloads are neither cancelled nor unloaded, and the next tick still runs a
    // single transfer for row 2 beside them. Switching back emits 2.
    void methodSwitchLeavesRunningTransfersAlone() {
        Fixture f(DownloadMethod::Parallel, 2);
        f.addRows(3);
        f.scheduler.startDownloading();
        f.scheduler.schedulerTick();
        QCOMPARE(f.transfers.running.size(), size_t(2));

        QSignalSpy switched(&f.scheduler, &DownloadScheduler::downloadMethodChanged);
        f.scheduler.switchDownloadMethod();
        QCOMPARE(f.tc.ctx().state.downloadMethod, DownloadMethod::Single);
        QCOMPARE(f.state.threadCount, 1);
        QCOMPARE(switched.at(0).at(0).toInt(), 1);
        f.scheduler.supervisorTick();

        f.tc.clock.advance(1);
        f.scheduler.schedulerTick();
        QCOMPARE(f.transfers.running.size(), size_t(2));
        QCOMPARE(f.transfers.singleStarts, QList<RowId>{f.list.idOfRow(2)});
        QCOMPARE(f.list.status(2), RowStatus::Completed);

        f.scheduler.switchDownloadMethod();
        QCOMPARE(f.tc.ctx().state.downloadMethod, DownloadMethod::Parallel);
        QCOMPARE(switched.at(1).at(0).toInt(), 2);
    }

    // Stopping clears both auto options with one signal and switches downloading and the busy flag
    // off. Here it calls cancelSingle twice and unloadAll once and fails only the two rows that
    // were downloading. The waiting and completed rows keep their status, and the busy guard is
    // released.
    void stopEndsEveryTransfer() {
        Fixture f(DownloadMethod::Parallel, 2);
        f.scheduler.options.autoStart = true;
        f.scheduler.options.autoRedownload = true;
        f.addRows(4);
        f.list.setStatus(3, RowStatus::Completed);
        f.scheduler.startDownloading();
        f.scheduler.schedulerTick();
        QSignalSpy cleared(&f.scheduler, &DownloadScheduler::autoOptionsCleared);
        f.scheduler.stopDownloading(); // as the window's close runs it
        QCOMPARE(cleared.size(), 1);
        QVERIFY(!f.scheduler.options.autoStart && !f.scheduler.options.autoRedownload);
        QVERIFY(!f.scheduler.downloading());
        QVERIFY(!f.state.downloadBusy);
        QCOMPARE(f.transfers.cancels, 2);
        QCOMPARE(f.transfers.unloads, 1);
        QCOMPARE(f.rowsIn(RowStatus::Failed), (QList<int>{0, 1}));
        QCOMPARE(f.rowsIn(RowStatus::Waiting), QList<int>{2});
        QCOMPARE(f.rowsIn(RowStatus::Completed), QList<int>{3});
        QVERIFY(!f.state.BusyGuardHolds());
    }

    // Stopping from inside the single transfer fails its row, which the transfer then leaves
    // Failed, and keeps row 1 waiting. Five seconds later a new start downloads row 1, so the stop
    // leaves nothing blocking the next run.
    void stopDuringASingleDownload() {
        Fixture f(DownloadMethod::Single, 1);
        f.addRows(2);
        f.scheduler.startDownloading();
        f.transfers.duringSingle = [&](RowId) { f.scheduler.stopDownloading(); };
        f.scheduler.schedulerTick();
        QCOMPARE(f.list.status(0), RowStatus::Failed);
        QCOMPARE(f.list.status(1), RowStatus::Waiting);
        QVERIFY(!f.scheduler.downloading());
        f.transfers.duringSingle = {};
        f.tc.clock.advance(5);
        f.scheduler.startDownloading(); // downloading again after the stop
        f.scheduler.schedulerTick();
        QCOMPARE(f.list.status(1), RowStatus::Completed);
    }
};

PELDORA_TEST_MAIN(DownloadSchedulerTest)
#include "tst_downloadscheduler.moc"
