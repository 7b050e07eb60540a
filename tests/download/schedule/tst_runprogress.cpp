// The run's bytes, files and time left for the status bar, followed through the list's own
// changes as the transfers make them.
#include "download/schedule/RunProgress.h"
#include "support/TestContext.h"

#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {

struct Run {
    DownloadList list;
    RunProgress progress{list};
    double now = 100;

    explicit Run(int rows) {
        for (int i = 0; i < rows; ++i)
            list.AddRow(QStringLiteral("https://h/%1.pdf").arg(i), QStringLiteral("f%1").arg(i),
                        QStringLiteral("pdf"), QStringLiteral("/tmp/"), {});
    }
    void start(int r, qint64 size) {
        list.setStatus(r, RowStatus::Downloading);
        list.setProgress(r, RowProgress().withAnnouncedLength(size));
    }
    void receive(int r, qint64 received) {
        list.setProgress(r, list.progress(r).withReceived(received));
    }
    void second() {
        now += 1;
        progress.sample(now);
    }
};

} // namespace

class RunProgressTest : public QObject {
    Q_OBJECT
private slots:
    // Bytes count once per byte whatever the row's cells say later; the estimate stays blank
    // until a file has ended and ten seconds of rate are known, then follows the rate.
    void bytesFilesAndTimeLeft() {
        Run run(6);
        QCOMPARE(run.progress.line(), QString());
        run.progress.setDownloading(true, run.now);
        run.start(0, 100'000);
        QCOMPARE(run.progress.line(), QString());
        for (int s = 1; s <= 10; ++s) {
            run.receive(0, s * 10'000); // 10 kB a second
            run.second();
        }
        QCOMPARE(run.progress.bytes(), 100'000);
        QVERIFY(run.progress.secondsLeft() < 0); // no file has ended yet
        run.list.setStatus(0, RowStatus::Completed);
        QCOMPARE(run.progress.filesDone(), 1);
        // The same count written again (the completion rewrites the cells) adds nothing.
        run.receive(0, 100'000);
        QCOMPARE(run.progress.bytes(), 100'000);
        run.start(1, 100'000);
        run.receive(1, 50'000);
        run.second();
        // Left: half of row 1 and four waiting rows of the average size, at the rate of the
        // last minute (150 kB in 11 s).
        const double rate = 150'000.0 / 11;
        QCOMPARE(qRound(run.progress.secondsLeft()), qRound((50'000 + 4 * 100'000) / rate));
        QVERIFY2(run.progress.line().startsWith(
                     QStringLiteral("本次已下载 146.5 KB，文件 1/6，预计剩余 0:3")),
                 qPrintable(run.progress.line()));
    }

    // A run restarts only after the list has finished; the automatic re-download switching
    // downloading off and on in between keeps counting.
    void runsEndWhenTheListIsFinished() {
        Run run(2);
        run.progress.setDownloading(true, run.now);
        run.start(0, 1000);
        run.receive(0, 1000);
        run.list.setStatus(0, RowStatus::Failed);
        run.progress.setDownloading(false, run.now);
        run.progress.setDownloading(true, run.now);
        QCOMPARE(run.progress.bytes(), 1000);
        run.list.setStatus(1, RowStatus::Completed);
        run.progress.setDownloading(false, run.now);
        run.progress.setDownloading(true, run.now);
        QCOMPARE(run.progress.bytes(), 0);
    }

    void byteTexts() {
        QCOMPARE(RunProgress::Bytes(999), QStringLiteral("999 B"));
        QCOMPARE(RunProgress::Bytes(1536), QStringLiteral("1.5 KB"));
        QCOMPARE(RunProgress::Bytes(5 * 1048576 + 104858), QStringLiteral("5.1 MB"));
        QCOMPARE(RunProgress::Bytes(1288490189), QStringLiteral("1.20 GB"));
    }
};

PELDORA_TEST_MAIN(RunProgressTest)
#include "tst_runprogress.moc"
