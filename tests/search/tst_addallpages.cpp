/*
 * Tests the run that reads every result page in turn, against a fake browser on the test clock.
 * BuildSite chains pages through next-page links, and Run wires AddAllPages's hooks and signals to
 * counters and to a delay text the test can change. Each test starts a run with command4Clicked.
 * Calling command4Clicked again while addAllStop is false acts as the stop request. Tests drive
 * clicks, hangs and delay changes through the browser's onClick and the pump's onPump, then check
 * the rows read, the number of clicks and the times on the clock.
 */
#include "search/ResultPageMarkup.h"
#include "search/AddAllPages.h"
#include "search/SearchList.h"
#include "support/FakeBrowser.h"
#include "support/TestContext.h"

#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {
const QString kHost = QStringLiteral("https://www.jstage.jst.go.jp");

// For example, PageUrl(3) gives kHost followed by "/result?page=3".
QString PageUrl(int n) {
    return kHost + QStringLiteral("/result?page=%1").arg(n);
}

// Pages 1..count, two articles each, joined by next-page links.
void BuildSite(FakeBrowser& browser, int count) {
    // Page n holds "Article na" and "Article nb", linking "/na.pdf" and "/nb.pdf". With count 3,
    // pages 1 and 2 link to their successor, and page 3 gets the closing bar with no next link.
    for (int n = 1; n <= count; ++n) {
        const QStringList entries{
            EntryMarkup({QStringLiteral("Article %1a").arg(n), QStringLiteral("/%1a.pdf").arg(n)}),
            EntryMarkup({QStringLiteral("Article %1b").arg(n), QStringLiteral("/%1b.pdf").arg(n)})};
        const QString next = n < count ? PageUrl(n + 1) : QString();
        browser.site.insert(PageUrl(n), SnapshotFromMarkup(PageMarkup(entries, next), PageUrl(n)));
    }
    // The run starts from whatever page is on screen, so page 1 is loaded first.
    browser.navigate(PageUrl(1));
}

// A run over a fake browser, with the window's parts recorded.
struct Run {
    // Members are initialised in declaration order, so pages must stay last: it uses tc.ctx(),
    // browser and list.
    TestContext tc;
    FakeBrowser browser;
    SearchList list;
    QString delay = QStringLiteral("0");
    QList<bool> shown;
    int autoSizes = 0;
    int folderDialogs = 0;
    AddAllPages pages{tc.ctx(), PageHarvest{browser, list, {}}};

    Run() {
        // The folder prompt is off by default. Only promptedFolderGoesIntoEveryRow turns it on.
        tc.ctx().state.promptSaveFolder = 0;
        // The delay is read through this callback on every call, so a test can change delay while
        // a wait is already running.
        pages.delayText = [this] { return delay; };
        // Records each running state, so a complete run leaves exactly {true, false}.
        QObject::connect(&pages, &AddAllPages::runningChanged,
                         [this](bool running) { shown << running; });
        QObject::connect(&pages, &AddAllPages::columnsToFit, [this] { ++autoSizes; });
        // Stands in for the folder dialog: it counts how often it is shown and sets a fixed save
        // folder.
        pages.askSaveFolder = [this] {
            ++folderDialogs;
            tc.ctx().state.saveFolder = QStringLiteral("/home/u/chosen/");
        };
        // The run only learns that a load finished through this forwarding of the browser's
        // documentComplete.
        QObject::connect(&browser, &Browser::documentComplete, &browser,
                         [this] { pages.documentComplete(); });
    }
    double now() const { return tc.clock.now; }
};
} // namespace

class AddAllPagesTest : public QObject {
    Q_OBJECT
private slots:
    void threePagesEndByThemselves();
    void singlePage();
    void stopDuringFirstWait();
    void stopDuringLoadWait();
    void pageThatNeverFinishesIsReadAfterNinetySeconds();
    void rateDelay_data();
    void rateDelay();
    void promptedFolderGoesIntoEveryRow();
};

void AddAllPagesTest::threePagesEndByThemselves() {
    Run r;
    BuildSite(r.browser, 3);
    const double start = r.now();
    r.pages.command4Clicked();
    QCOMPARE(r.list.size(), 6);
    QCOMPARE(r.list.row(5).title, QStringLiteral("Article 3b"));
    // Row 2 is "Article 2a", the first entry of page 2, so its tag is the address of the page it
    // was read from.
    QCOMPARE(r.list.row(2).tag, PageUrl(2));
    // Three pages need two next-page clicks, 1 to 2 and 2 to 3.
    QCOMPARE(r.browser.clicks.size(), 2);
    QCOMPARE(r.shown, (QList<bool>{true, false}));
    QCOMPARE(r.autoSizes, 1);
    QVERIFY(r.pages.addAllStop());
    QVERIFY(!r.pages.running());
    // Each click waits at least one second.
    QVERIFY(r.now() - start >= 2.0);
    // Pages are read before and after every step: the last one several times.
    QVERIFY(r.browser.textRequests.size() >= 6);
}

void AddAllPagesTest::singlePage() {
    Run r;
    BuildSite(r.browser, 1);
    r.pages.command4Clicked();
    QCOMPARE(r.list.size(), 2);
    // A page without a next link finishes with no click, yet the run still reports itself stopped.
    QVERIFY(r.browser.clicks.isEmpty());
    QCOMPARE(r.shown, (QList<bool>{true, false}));
    QVERIFY(r.pages.addAllStop());
}

// The second click inside the run: the page on screen then is read and the run ends.
void AddAllPagesTest::stopDuringFirstWait() {
    Run r;
    BuildSite(r.browser, 3);
    double clickedAt = -1;
    r.browser.onClick = [&](int link) {
        clickedAt = r.now();
        r.browser.navigate(r.browser.page.at(link).href);
    };
    // Half a second after the first click, the second call to command4Clicked stops the run. Page
    // 2 is already on screen, so its two rows are added to page 1's, giving 4.
    r.tc.pump.onPump = [&] {
        if (clickedAt >= 0 && r.now() - clickedAt >= 0.5 && !r.pages.addAllStop())
            r.pages.command4Clicked();
    };
    r.pages.command4Clicked();
    QCOMPARE(r.browser.clicks.size(), 1);
    QCOMPARE(r.list.size(), 4);
    QVERIFY(r.now() - clickedAt < 1.0);
    QCOMPARE(r.autoSizes, 2); // after the stop request and after the run
    QVERIFY(!r.pages.running());
    QCOMPARE(r.shown, (QList<bool>{true, false}));
}

void AddAllPagesTest::stopDuringLoadWait() {
    Run r;
    BuildSite(r.browser, 3);
    double clickedAt = -1;
    // The click leaves the browser busy and page 1 still showing. Stopping after 5 seconds
    // therefore ends the run with page 1's two rows only.
    r.browser.onClick = [&](int) {
        clickedAt = r.now();
        r.browser.isBusy = true; // still loading page 1's successor
    };
    r.tc.pump.onPump = [&] {
        if (clickedAt >= 0 && r.now() - clickedAt >= 5 && !r.pages.addAllStop())
            r.pages.command4Clicked();
    };
    r.pages.command4Clicked();
    QCOMPARE(r.browser.clicks.size(), 1);
    QCOMPARE(r.list.size(), 2);
    QVERIFY(r.now() - clickedAt < 6);
    QVERIFY(r.pages.addAllStop());
}

void AddAllPagesTest::pageThatNeverFinishesIsReadAfterNinetySeconds() {
    Run r;
    BuildSite(r.browser, 2);
    QList<double> clickTimes;
    // The first click hangs the browser for good. The run gives up waiting and clicks again
    // between 91 and 93 seconds later, and the second click loads page 2.
    r.browser.onClick = [&](int link) {
        clickTimes << r.now();
        if (clickTimes.size() == 1)
            r.browser.isBusy = true; // hangs, never completes
        else {
            r.browser.isBusy = false;
            r.browser.navigate(r.browser.page.at(link).href);
        }
    };
    r.pages.command4Clicked();
    QCOMPARE(clickTimes.size(), 2);
    QVERIFY(clickTimes[1] - clickTimes[0] >= 91);
    QVERIFY(clickTimes[1] - clickTimes[0] < 93);
    QCOMPARE(r.list.size(), 4);
}

// The delay is read anew on every pass: a change during the wait takes effect at once.
void AddAllPagesTest::rateDelay_data() {
    QTest::addColumn<QString>("delay");
    QTest::addColumn<double>("changeAfter"); // seconds; < 0 no change
    QTest::addColumn<QString>("changedTo");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<double>("minSeconds");
    QTest::addColumn<double>("maxSeconds");
    QTest::newRow("zero: one pass") << "0" << -1.0 << QString() << false << 0.0 << 0.15;
    QTest::newRow("three seconds") << "3" << -1.0 << QString() << false << 3.0 << 3.15;
    // Examples: a delay of 10 changed to 0 after 2 seconds ends the wait at about 2 seconds. A
    // delay of 2 raised to 5 after 1 second ends at 5 seconds, counted from the wait's start and
    // not from the change.
    QTest::newRow("ten changed to zero") << "10" << 2.0 << "0" << false << 2.0 << 2.25;
    QTest::newRow("two raised to five") << "2" << 1.0 << "5" << false << 5.0 << 5.15;
    QTest::newRow("stop ends it") << "60" << 1.0 << QString() << true << 1.0 << 1.25;
    // A delay that is not a number acts like zero, giving a single pass.
    QTest::newRow("not a number") << "x" << -1.0 << QString() << false << 0.0 << 0.15;
}

void AddAllPagesTest::rateDelay() {
    QFETCH(QString, delay);
    QFETCH(double, changeAfter);
    QFETCH(QString, changedTo);
    QFETCH(bool, stop);
    QFETCH(double, minSeconds);
    QFETCH(double, maxSeconds);
    // One delay: between the two pages of a run. Its first and last reading of Combo2 mark it.
    Run r;
    BuildSite(r.browser, 2);
    r.delay = delay;
    double first = -1;
    double last = -1;
    // The first and last reads of the delay mark where the wait between the two pages begins and
    // ends.
    r.pages.delayText = [&] {
        if (first < 0) first = r.now();
        last = r.now();
        return r.delay;
    };
    r.tc.pump.onPump = [&] {
        // Nothing happens until the wait has begun, and nothing happens in rows that never change
        // the delay. After changeAfter seconds, the delay is changed or the stop is requested.
        if (first < 0 || changeAfter < 0 || r.now() - first < changeAfter) return;
        if (!stop)
            r.delay = changedTo;
        else if (!r.pages.addAllStop())
            r.pages.command4Clicked();
    };
    r.pages.command4Clicked();
    QVERIFY(first >= 0);
    const double elapsed = last - first;
    // The lower bound allows 0.15 seconds below minSeconds.
    QVERIFY2(elapsed >= minSeconds - 0.15 && elapsed <= maxSeconds,
             qPrintable(QString::number(elapsed)));
    QCOMPARE(r.list.size(), 4); // the page after the delay is read, stopped or not
}

// With the prompt setting on, the dialog is shown once and its folder goes into every row.
void AddAllPagesTest::promptedFolderGoesIntoEveryRow() {
    Run r;
    r.tc.ctx().state.promptSaveFolder = 1;
    BuildSite(r.browser, 2);
    r.pages.command4Clicked();
    // The folder dialog is shown once for the whole two-page run, and all four rows carry the
    // folder it chose.
    QCOMPARE(r.folderDialogs, 1);
    QCOMPARE(r.list.size(), 4);
    for (const SearchListRow& row : r.list.rows())
        QCOMPARE(row.saveFolder, QStringLiteral("/home/u/chosen/"));
}

PELDORA_TEST_MAIN(AddAllPagesTest)
#include "tst_addallpages.moc"
