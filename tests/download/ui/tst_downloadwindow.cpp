#include "context/SettingsStore.h"
#include "context/WindowPlacement.h"
#include "common/ui/WindowHelpers.h"
#include "download/commands/DownloadListEvents.h"
#include "download/list/OwnFiles.h"
#include "download/ui/DownloadWindow.h"
#include "support/BusyTransfers.h"
#include "support/DownloadCells.h"
#include "support/ui/UiTest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {

// Gives the primary screen's size in twips (pixels times kTwipsPerPixel), in the form the window
// stores under kResolution, so a stored placement counts as made on this screen.
QString Screen() {
    const QSize s = QGuiApplication::primaryScreen()->geometry().size();
    return ScreenDescription(s.width() * kTwipsPerPixel, s.height() * kTwipsPerPixel);
}

QString Setting(TestContext& t, const QString& section, const QString& key) {
    return t.settings.ReadSetting(section, key, QStringLiteral("<none>"));
}

// The file is closed by QFile's destructor when the helper returns, so the bytes are on disk
// before the code under test reads them.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A window on the heap, as the program makes it (it deletes itself on close).
struct Window {
    explicit Window(TestContext& t) : w(new DownloadWindow(t.ctx())) {}
    ~Window() { delete w.data(); }
    DownloadWindow* operator->() const { return w.data(); }
    QPointer<DownloadWindow> w;
};

} // namespace

class DownloadWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Fresh settings: the window picks method 2 and three enabled threads, the Rename option, a
    // pause list of 0 to 600 (601 entries) set at 0, and the supervisor timer on with the
    // scheduler timer off.
    void loadWithDefaults() {
        TestContext t;
        // The method stays Unset in the shared state until a window loads and writes it there.
        QCOMPARE(t.ctx().state.downloadMethod, DownloadMethod::Unset); // until the window loads
        Window w(t);
        QCOMPARE(w->objectName(), QStringLiteral("fFileDownload"));
        QVERIFY(!w->isVisible());
        QVERIFY(IsFormLoaded("fFileDownload"));
        QCOMPARE(w->windowTitle(), QStringLiteral("文件下载-Peldora"));
        QVERIFY(!w->windowIcon().isNull());
        QCOMPARE(w->methodLabel()->text(), QStringLiteral("下载方式：2"));
        QVERIFY(w->threadCountList()->isEnabled());
        QCOMPARE(w->threadCountList()->currentText(), QStringLiteral("3"));
        QCOMPARE(w->state().threadCount, 3);
        QVERIFY(w->policyOption(SameNamePolicy::Rename)->isChecked());
        QCOMPARE(w->pauseList()->count(), 601);
        QCOMPARE(w->pauseList()->itemText(600), QStringLiteral("600"));
        QCOMPARE(w->pauseList()->currentText(), QStringLiteral("0"));
        QCOMPARE(w->redownloadPolicyList()->currentIndex(), 0);
        // The last finish time starts at the fake clock's current steady time, so the pause counts
        // from the window's load.
        QCOMPARE(w->state().lastFinishTime, t.clock.steady);
        QVERIFY(w->state().supervisorTimer()->isActive());
        QVERIFY(!w->state().schedulerTimer()->isActive());
        // Never placed before: centred at its first-start size.
        QVERIFY(!w->isMaximized());
        // With no stored placement the window is centred within a pixel and at least
        // kFirstStartShare of the available width.
        const QRect area = w->screen()->availableGeometry();
        QVERIFY(area.contains(w->geometry()));
        QVERIFY(qAbs(w->geometry().center().x() - area.center().x()) <= 1);
        QVERIFY(w->width() >= area.width() * kFirstStartShare - 1);
        QCOMPARE(w->rowCountLabel()->text(), QStringLiteral("0条"));
        QCOMPARE(w->panelText(4), QStringLiteral("总数:0 正在下载:0 等待:0 已完成:0 失败:0"));
        for (const char* name :
             {"ListView3", "Label1",  "Label7",   "Combo1",     "Combo2",     "Combo4", "Option1",
              "Option2",   "Option3", "Command4", "Command26",  "Command31",  "Check3", "Check4",
              "Check5",    "Check6",  "Shape1",   "StatusBar1", "Timer_Down", "Timer1"})
            QVERIFY2(w->findChild<QObject*>(name), name);
        QVERIFY(!w->listView()->header()->isSortIndicatorShown());
        // The first column is set in twips and converted with integer division: 10583 / 15 gives
        // 705 pixels.
        QCOMPARE(w->listView()->header()->sectionSize(0), 10583 / 15);

        QVERIFY(w->list().AddRow("http://a/1.pdf", "one", "pdf", "/d/", {}));
        // A second row with the same key is refused even under another name, and the count label
        // still reads 1条.
        QVERIFY(!w->list().AddRow("http://a/1.pdf", "dup", "pdf", "/d/", {}));
        QCOMPARE(w->rowCountLabel()->text(), QStringLiteral("1条"));
    }

    // The stored thread value is an index into the list, so "5" shows as "6". An index out of
    // range ("9") or not a number ("x") shows "1". Method 1 shows "1" and disables the list
    // whatever is stored.
    void loadWithStoredSettings_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("threads");
        QTest::addColumn<QString>("policy");
        QTest::addColumn<QString>("threadShown");
        QTest::addColumn<bool>("threadsEnabled");
        QTest::addColumn<int>("option");
        QTest::newRow("method 1 ignores threads") << "1"
                                                  << "5"
                                                  << "跳过"
                                                  << "1" << false << 1;
        QTest::newRow("six threads, overwrite") << "2"
                                                << "5"
                                                << "覆盖"
                                                << "6" << true << 2;
        QTest::newRow("bad index keeps one") << "2"
                                             << "9"
                                             << "rename"
                                             << "1" << true << 3;
        // The policy text must match exactly: " 跳过" with a leading space, like "rename", falls to
        // Option3, while 跳过 gives Option1 and 覆盖 gives Option2.
        QTest::newRow("not a number") << "2"
                                      << "x"
                                      << " 跳过"
                                      << "1" << true << 3;
    }
    void loadWithStoredSettings() {
        QFETCH(QString, method);
        QFETCH(QString, threads);
        QFETCH(QString, policy);
        QFETCH(QString, threadShown);
        QFETCH(bool, threadsEnabled);
        QFETCH(int, option);
        TestContext t;
        // The proxy and maximum-size values are stored beside the download settings. The load
        // copies them into the shared state, turning "1" into 1 and "25" into 25.0.
        t.settings.WriteSetting(keys::kSettings, keys::kDownloadMethod, method);
        t.settings.WriteSetting(keys::kDownload, keys::kThreads, threads);
        t.settings.WriteSetting(keys::kPatentDownload, keys::kSameNamePolicy, policy);
        t.settings.WriteSetting(keys::kSettings, keys::kProxyAddress, "proxy.local");
        t.settings.WriteSetting(keys::kSettings, keys::kProxyPort, "3128");
        t.settings.WriteSetting(keys::kSettings, keys::kProxyEnabled, "1");
        t.settings.WriteSetting(keys::kSettings, keys::kMaxFileSize, "25");
        Window w(t);
        QCOMPARE(w->methodLabel()->text(), QStringLiteral("下载方式：") + method);
        QCOMPARE(w->threadCountList()->currentText(), threadShown);
        QCOMPARE(w->threadCountList()->isEnabled(), threadsEnabled);
        QVERIFY(w->findChild<QRadioButton*>(QStringLiteral("Option%1").arg(option))->isChecked());
        QCOMPARE(t.ctx().state.proxyAddress, QStringLiteral("proxy.local"));
        QCOMPARE(t.ctx().state.proxyPort, QStringLiteral("3128"));
        QCOMPARE(t.ctx().state.proxyEnabled, 1);
        QCOMPARE(t.ctx().state.maxFileSizeMB, 25.0);
    }

    void placementRoundTrip() {
        TestContext t;
        // The stored resolution matches this screen, so the stored top, left, width and height are
        // used rather than a centred default.
        t.settings.WriteSetting("fFileDownload", keys::kResolution, Screen());
        t.settings.WriteSetting("fFileDownload", keys::kTop, "-500");
        t.settings.WriteSetting("fFileDownload", keys::kLeft, "1500");
        t.settings.WriteSetting("fFileDownload", keys::kWidth, "100");
        t.settings.WriteSetting("fFileDownload", keys::kHeight, "6000");
        {
            Window w(t);
            QVERIFY(!w->isMaximized());
            // Worked values: a top of -500 becomes 0, left 1500 becomes 100 px, height 6000
            // becomes 400 px, and a stored width of 100 comes out as 4000/15 px, wider than
            // stored.
            QCOMPARE(w->geometry(), QRect(100, 0, 4000 / 15, 6000 / 15));
            w->setGeometry(30, 40, 700, 500);
            QVERIFY(w->close());
            // The close may already have removed the window or only hidden it, and either counts
            // as closed.
            QVERIFY(w.w.isNull() || !w->isVisible());
        }
        QCOMPARE(Setting(t, "fFileDownload", keys::kResolution), Screen());
        // Saved values are the pixels times fifteen: top 40 becomes 600, left 30 becomes 450,
        // width 700 becomes 10500 and height 500 becomes 7500.
        QCOMPARE(Setting(t, "fFileDownload", keys::kTop), QStringLiteral("600"));
        QCOMPARE(Setting(t, "fFileDownload", keys::kLeft), QStringLiteral("450"));
        QCOMPARE(Setting(t, "fFileDownload", keys::kWidth), QStringLiteral("10500"));
        QCOMPARE(Setting(t, "fFileDownload", keys::kHeight), QStringLiteral("7500"));

        Window again(t);
        QCOMPARE(again->geometry(), QRect(30, 40, 700, 500));
        // Closing maximised stores "0*0" as the resolution and leaves the earlier top of 600
        // untouched.
        again->setWindowState(Qt::WindowMaximized);
        again->close();
        QCOMPARE(Setting(t, "fFileDownload", keys::kResolution), QStringLiteral("0*0"));
        QCOMPARE(Setting(t, "fFileDownload", keys::kTop), QStringLiteral("600"));
    }

    // Each situation on its own counts as a download running: a waiting row, the scheduler timer
    // on, a single transfer executing, or parallel instances alive.
    void closeAsksWhileADownloadCounts_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("waiting row") << "waiting";
        QTest::newRow("scheduler on") << "scheduler";
        QTest::newRow("single transfer") << "single";
        QTest::newRow("parallel instance") << "parallel";
    }
    void closeAsksWhileADownloadCounts() {
        QFETCH(QString, situation);
        TestContext t;
        Window w(t);
        w->list().AddRow("k", "n", "pdf", "/d/", {});
        // The row is marked completed in the other three cases, so only the situation under test
        // keeps the download counting.
        if (situation != "waiting") w->list().setStatus(0, RowStatus::Completed);
        if (situation == "scheduler") w->state().schedulerTimer()->start();
        BusyTransfers busy;
        busy.executing = situation == "single";
        busy.instances = situation == "parallel" ? 2 : 0;
        // BusyTransfers is a fake that the run state asks instead of real transfers, with its
        // executing flag and instance count set by hand.
        if (situation == "single" || situation == "parallel") w->state().setTransfers(&busy);
        // The stop command says so by clearing the automatic options.
        QSignalSpy stopped(&w->scheduler(), &DownloadScheduler::autoOptionsCleared);
        const auto stops = [&] { return int(stopped.size()); };
        w->policyOption(SameNamePolicy::Skip)->setChecked(true);
        // Index 4 of the thread list, so the value saved once the close goes through is "4", the
        // index rather than the shown count.
        w->threadCountList()->setCurrentIndex(4);

        // Answering No refuses the close after one Question dialog with Yes and No. The window
        // stays, nothing is stopped and the supervisor timer keeps running.
        t.dialogs.messageAnswers = {MessageAnswer::No};
        QVERIFY(!w->close());
        QVERIFY(!w.w.isNull());
        QCOMPARE(t.dialogs.messages.size(), 1);
        const ShownMessage& asked = t.dialogs.messages.first();
        QCOMPARE(asked.text, QStringLiteral("正在下载文件或者下载没有完成，要强制关闭窗口吗？"));
        QCOMPARE(asked.icon, MessageIcon::Question);
        QCOMPARE(asked.buttons, MessageButtons::YesNo);
        // The choices are saved even when the close is refused; the rest is not.
        QCOMPARE(Setting(t, keys::kPatentDownload, keys::kSameNamePolicy), QStringLiteral("跳过"));
        QCOMPARE(Setting(t, keys::kSettings, keys::kDownloadMethod), QStringLiteral("2"));
        QCOMPARE(Setting(t, keys::kDownload, keys::kThreads), QStringLiteral("<none>"));
        QCOMPARE(stops(), 0);
        QVERIFY(w->state().supervisorTimer()->isActive());

        // Answering Yes runs the stop exactly once and only then saves the thread index.
        t.dialogs.messageAnswers = {MessageAnswer::Yes};
        QVERIFY(w->close());
        QCOMPARE(stops(), 1);
        QCOMPARE(Setting(t, keys::kDownload, keys::kThreads), QStringLiteral("4"));
    }

    // With nothing running no question is asked. The close only posts a deferred delete, so
    // flushing DeferredDelete is what nulls the pointer.
    void closeWithoutWorkDeletesTheWindow() {
        TestContext t;
        Window w(t);
        QVERIFY(w->close());
        QVERIFY(t.dialogs.messages.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.w.isNull());
    }

    // A close answered Yes while a handler of the window pumps events inside its work: the
    // window stops its timers and downloads at once, but goes only after the handler returns.
    void closeDuringWorkWaitsForTheWork() {
        TestContext t;
        Window w(t);
        w->list().AddRow("k", "n", "pdf", "/d/", {});
        w->list().setStatus(0, RowStatus::Downloading);
        QSignalSpy stopped(&w->scheduler(), &DownloadScheduler::autoOptionsCleared);
        const auto stops = [&] { return int(stopped.size()); };
        bool aliveAfterPump = false;
        w->supervisorTick = [&] {
            // A raw pointer, since the checks after the pump must reach the window even if the
            // QPointer has gone null.
            DownloadWindow* self = w.w;
            t.dialogs.messageAnswers = {MessageAnswer::Yes};
            QVERIFY(!self->close()); // held back while this handler runs
            QCOMPARE(stops(), 1);
            QVERIFY(!self->state().supervisorTimer()->isActive());
            t.ctx().pump.processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            aliveAfterPump = !w.w.isNull();
            SetCell(self->list(), 0, ColSize, QStringLiteral("still here"));
        };
        // An interval of 0 makes the replaced supervisor tick fire on the next pass of the event
        // loop.
        w->state().supervisorTimer()->setInterval(0);
        QTRY_VERIFY(aliveAfterPump);
        QTRY_VERIFY(w.w.isNull());
        QCOMPARE(stops(), 1);
        // The close that finally deletes the window after the handler returns reuses the earlier
        // Yes and asks nothing more.
        QCOMPARE(t.dialogs.messages.size(), 1); // asked once, not again when carried out
    }

    // A reload brings the kept list back; with keeping switched off it starts empty.
    void reloadKeepsTheListUnlessSwitchedOff_data() {
        QTest::addColumn<bool>("keep");
        QTest::newRow("kept") << true;
        QTest::newRow("switched off") << false;
    }
    void reloadKeepsTheListUnlessSwitchedOff() {
        QFETCH(bool, keep);
        TestContext t;
        // The keepLists switch is read when the window closes or when it loads, and decides
        // whether the list comes back.
        t.ctx().state.keepLists = keep;
        {
            Window w(t);
            w->list().AddRow("k", "n", "pdf", "/d/", {});
            // A waiting row counts as a download, so the close asks and needs a queued Yes.
            t.dialogs.messageAnswers = {MessageAnswer::Yes};
            QVERIFY(w->close());
        }
        Window w(t);
        QCOMPARE(w->list().count(), keep ? 1 : 0);
        QCOMPARE(w->rowCountLabel()->text(), keep ? QStringLiteral("1条") : QStringLiteral("0条"));
        if (keep) QCOMPARE(w->list().key(0), QStringLiteral("k"));
    }

    void headerClickSortsUnlessDownloading() {
        TestContext t;
        Window w(t);
        // Keys 0, 1 and 2 hold sizes 9, 100 and 10, so a text sort and a number sort give
        // different orders.
        for (const char* size : {"9", "100", "10"}) {
            const int r = w->list().count();
            w->list().AddRow(QString::number(r), "n", "pdf", "/d/", {});
            SetCell(w->list(), r, ColSize, size);
        }
        QHeaderView* header = w->listView()->header();
        // The scheduler timer and the run flag each refuse the sort on their own, with one
        // Information message apiece, and row 0 stays at 9.
        w->state().schedulerTimer()->start();
        emit header->sectionClicked(ColSize);
        w->state().schedulerTimer()->stop();
        w->state().downloadBusy = true;
        emit header->sectionClicked(ColSize);
        QCOMPARE(t.dialogs.messageTexts(), QStringList(2, QStringLiteral("停止下载后方可排序！")));
        QCOMPARE(t.dialogs.messages.first().icon, MessageIcon::Information);
        QCOMPARE(Cell(w->list(), 0, ColSize), QStringLiteral("9"));

        w->state().downloadBusy = false;
        // The accepted click sorts the sizes as numbers, largest first: 9, 100, 10 becomes 100,
        // 10, 9.
        emit header->sectionClicked(ColSize);
        QCOMPARE(Cell(w->list(), 0, ColSize), QStringLiteral("100"));
        QCOMPARE(Cell(w->list(), 2, ColSize), QStringLiteral("9"));
    }

    // Each guard looks at one condition only. The busy guard watches the transfers and answers
    // with an Information message; the run-flag guard watches downloadBusy and answers with a
    // Critical one.
    void guards() {
        TestContext t;
        DownloadRunState state;
        QVERIFY(!state.RefusedByBusyGuard(t.dialogs));
        QVERIFY(!state.RefusedByRunFlagGuard(t.dialogs));
        BusyTransfers busy;
        busy.executing = true;
        state.setTransfers(&busy);
        QVERIFY(state.RefusedByBusyGuard(t.dialogs));
        // The busy guard does not look at the run flag, nor the run-flag guard at transfers.
        QVERIFY(!state.RefusedByRunFlagGuard(t.dialogs));
        busy.executing = false;
        state.downloadBusy = true;
        QVERIFY(!state.RefusedByBusyGuard(t.dialogs));
        QVERIFY(state.RefusedByRunFlagGuard(t.dialogs));
        QCOMPARE(t.dialogs.messageTexts(),
                 (QStringList{"停止下载以后，才能执行此操作！", "停止下载后方可设置！"}));
        QCOMPARE(t.dialogs.messages.at(0).icon, MessageIcon::Information);
        QCOMPARE(t.dialogs.messages.at(1).icon, MessageIcon::Critical);
    }

    // Status, a file present or not, and whether the file is the program's own, mapped to the
    // status, file, opened address and message that should follow.
    void doubleClick_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<int>("statusAfter");
        QTest::addColumn<bool>("fileAfter");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("ours"); // the file is the one the program wrote for the row
        const int c = int(RowStatus::Completed), f = int(RowStatus::Failed),
                  w = int(RowStatus::Waiting), d = int(RowStatus::Downloading);
        // A completed row with its file opens it as "file:" followed by the path. Without the
        // file, the Critical 文件不存在！ message is shown and nothing opens.
        QTest::newRow("completed opens") << c << true << c << true << "file:"
                                         << "" << true;
        QTest::newRow("completed, file gone") << c << false << c << false << ""
                                              << "文件不存在！" << false;
        // A failed row goes back to Waiting, and its file is removed only when the program
        // recorded writing it.
        QTest::newRow("failed resets") << f << true << w << false << ""
                                       << "" << true;
        // A failed attempt left nothing of its own: the user's file under the name stays.
        QTest::newRow("failed, the user's file") << f << true << w << true << ""
                                                 << "" << false;
        QTest::newRow("failed without file") << f << false << w << false << ""
                                             << "" << false;
        QTest::newRow("waiting untouched") << w << true << w << true << ""
                                           << "" << true;
        QTest::newRow("downloading untouched") << d << true << d << true << ""
                                               << "" << true;
    }
    void doubleClick() {
        QFETCH(int, status);
        QFETCH(bool, fileThere);
        QFETCH(int, statusAfter);
        QFETCH(bool, fileAfter);
        QFETCH(QString, opened);
        QFETCH(QString, message);
        QFETCH(bool, ours);
        TestContext t;
        QTemporaryDir dir;
        const QString path = dir.filePath("paper.pdf");
        if (fileThere) Write(path, "%PDF");
        DownloadList list;
        list.AddRow("k", "paper", "pdf", dir.path() + "/", {});
        // RecordWrittenFile marks the path as the program's own, which lets the failed-row reset
        // delete it.
        if (fileThere && ours) RecordWrittenFile(list, 0, path);
        list.setStatus(0, RowStatus(status));
        // Size, received and percent are filled so the reset's clearing shows: only a failed row
        // ends with them empty.
        for (int c : {ColSize, ColReceived, ColPercent}) SetCell(list, 0, c, "4");
        双击下载项(list, 0, t.shell, t.dialogs);
        QCOMPARE(int(list.status(0)), statusAfter);
        QCOMPARE(QFile::exists(path), fileAfter);
        QCOMPARE(t.shell.opened, opened.isEmpty() ? QStringList() : QStringList{opened + path});
        QCOMPARE(t.dialogs.messageTexts(),
                 message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) QCOMPARE(t.dialogs.messages.first().icon, MessageIcon::Critical);
        const bool cleared = status == int(RowStatus::Failed);
        for (int c : {ColSize, ColReceived, ColPercent})
            QCOMPARE(Cell(list, 0, c).isEmpty(), cleared);
        // Index -1 stands for no focused row, and the test only needs the call to return.
        双击下载项(list, -1, t.shell, t.dialogs); // no focused row
    }

    // In the window: a double-click on the empty area below the rows acts on the focused row.
    void doubleClickBelowTheRowsActsOnTheFocusedRow() {
        TestContext t;
        QTemporaryDir dir;
        Window w(t);
        w->resize(900, 500);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.w));
        w->list().AddRow("k", "paper", "pdf", dir.path() + "/", {});
        w->list().setStatus(0, RowStatus::Failed);
        w->listView()->setCurrentIndex(w->list().index(0, 0));
        QWidget* area = w->listView()->viewport();
        // Five pixels above the viewport's bottom lies below the only row, yet the failed focused
        // row is still reset to Waiting.
        QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(20, area->height() - 5));
        QCOMPARE(w->list().status(0), RowStatus::Waiting);
    }

    void openFallsBackToTheAddressHandler() {
        TestContext t;
        QTemporaryDir dir;
        Write(dir.filePath("a.pdf"), "%PDF");
        DownloadList list;
        // The folder has no trailing slash, yet both opens use dir/a.pdf, so a separator is added
        // between folder and name.
        list.AddRow("k", "a", "pdf", dir.path(), {});
        list.setStatus(0, RowStatus::Completed);
        // The fake shell refuses the file open, so the handler tries the same path again through
        // the address handler.
        t.shell.answer = false;
        双击下载项(list, 0, t.shell, t.dialogs);
        QCOMPARE(t.shell.opened, (QStringList{"file:" + dir.filePath("a.pdf"),
                                              "address:" + dir.filePath("a.pdf")}));
    }

    void clicksOnTheListAndTheStatusBar() {
        TestContext t;
        QTemporaryDir dir;
        Write(dir.filePath("here.pdf"), "%PDF");
        Window w(t);
        w->list().AddRow("1", "here", "pdf", dir.path() + "/", {});
        w->list().AddRow("2", "absent", "pdf", dir.path() + "/", {});
        w->list().setStatus(0, RowStatus::Completed);
        w->setWindowState(Qt::WindowNoState);
        w->setGeometry(0, 0, 1200, 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.w));
        QTreeView* view = w->listView();
        const auto click = [&](int row) {
            const QRect r = view->visualRect(w->list().index(row, 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        };
        // Clicking a row with its file on disk shows the path in panel 2, and clicking the panel
        // opens that path as an address.
        click(0);
        QCOMPARE(w->panelText(2), dir.filePath("here.pdf"));
        auto* panel2 = w->findChild<QLabel*>("Panel2");
        QTest::mouseClick(panel2, Qt::LeftButton);
        QCOMPARE(t.shell.opened, QStringList{"address:" + dir.filePath("here.pdf")});
        // The second row's file is absent, so panel 2 is cleared and a click on it opens nothing.
        click(1);
        QVERIFY(w->panelText(2).isEmpty());
        QTest::mouseClick(panel2, Qt::LeftButton); // empty: nothing opens
        QCOMPARE(t.shell.opened.size(), 1);
        QCOMPARE(w->findChild<QLabel*>("Panel1")->text(), QStringLiteral("Quenvar软件"));
        QTest::mouseClick(w->findChild<QLabel*>("Panel1"), Qt::LeftButton);
        QVERIFY(t.shell.opened.last().startsWith("address:http"));

        const QRect r = view->visualRect(w->list().index(0, 0));
        view->setCurrentIndex(w->list().index(0, 0));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, r.center());
        // A double-click on a completed row opens its file, and with NoEditTriggers no cell editor
        // is ever started.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(t.shell.opened.last(), "file:" + dir.filePath("here.pdf"));
        // Editing never starts.
        QVERIFY(!view->isPersistentEditorOpen(w->list().index(0, 0)));
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void toolsMenuCommands() {
        TestContext t;
        QTemporaryDir dir;
        Window w(t);
        QMenu* tools = w->findChild<QMenu*>("menu工具");
        QVERIFY(tools);
        QStringList captions;
        for (QAction* a : tools->actions()) captions << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(captions, (QStringList{"设置", "自动定位到下载项", "-", "检查文件是否存在",
                                        "检查并纠正磁盘文件类型", "-", "清空IE浏览器缓存",
                                        "打开文件判断类型"}));
        w->list().AddRow("k", "x", "pdf", dir.path(), {});
        // x.pdf was never written, so the check writes 不存在 into that row's percent cell.
        w->command("menu检查文件是否存在")->trigger();
        QCOMPARE(Cell(w->list(), 0, ColPercent), QStringLiteral("不存在"));

        Write(dir.filePath("page.pdf"), "<html ><body></body></html>");
        w->list().AddRow("p", "page", "pdf", dir.path(), {});
        // With the scheduler timer on, the type correction is refused by the busy message. The
        // second run, with the timer off, finds the HTML inside page.pdf and sets its type to htm.
        w->state().schedulerTimer()->start();
        w->command("menu检查并纠正磁盘文件类型")->trigger();
        w->state().schedulerTimer()->stop();
        w->command("menu检查并纠正磁盘文件类型")->trigger();
        QCOMPARE(t.dialogs.messageTexts(),
                 (QStringList{"停止下载以后，才能执行此操作！", "纠正文件类型：1个."}));
        QCOMPARE(Cell(w->list(), 1, ColType), QStringLiteral("htm"));

        t.dialogs.fileAnswers = {dir.filePath("page.htm")};
        w->command("menu打开文件判断类型")->trigger();
        QCOMPARE(t.dialogs.messageTexts().last(), QStringLiteral("文件类型为：htm"));

        QAction* locate = w->command("menu自动定位到下载项");
        QVERIFY(locate->isCheckable() && !locate->isChecked());
        // Auto-locate is a checkable entry that starts unchecked, and triggering it sets
        // autoLocate in the run state.
        locate->trigger();
        QVERIFY(w->state().autoLocate);
        // Opening an address is among the entries other parts of the program enable, so it stays
        // off in a window on its own.
        QVERIFY(!w->command("menu打开网址")->isEnabled());
    }
};

PELDORA_UI_TEST_MAIN(DownloadWindowTest)
#include "tst_downloadwindow.moc"
