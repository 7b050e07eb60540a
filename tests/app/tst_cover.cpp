/*
 * Drives the cover window against the test context. load() fills the window's labels and the
 * shared ProgramState from the settings, the system description and the registry, then starts a
 * 100 ms timer that starts the version check once. Quitting, through the quit button or the title
 * bar's close, calls the program's end and writes the browser emulation level to the registry.
 * Emulation reads that value back in both the 32 and 64 views, so the tests check what is stored
 * and not only the state.
 */
#include "context/SettingsStore.h"
#include "app/ui/CoverWindow.h"
#include "common/Maker.h"
#include "support/ui/UiTest.h"
#include "system/BrowserEmulation.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {
// Reads the value stored under peldora.exe in the given view ("32" or "64") as text, for example
// "11000" after a first-run exit.
QString Emulation(Registry& r, const QString& view) {
    return r.readDword(kEmulationKey, QStringLiteral("peldora.exe"), view);
}
} // namespace

class CoverTest : public QObject {
    Q_OBJECT
private slots:
    void loadFillsTheProgramState() {
        TestContext t;
        // Stored as text; load must turn it into the double 12.5 that maxFileSizeMB holds, as
        // checked below.
        t.settings.WriteSetting(keys::kSettings, keys::kMaxFileSize, "12.5");
        CoverWindow cover(t.ctx());
        // Label 5 is visible before load; load hides it, as checked after the titles.
        QVERIFY(cover.label(5)->isVisibleTo(&cover));
        cover.load();
        QCOMPARE(cover.windowTitle(), QStringLiteral("Peldora"));
        QCOMPARE(cover.label(2)->text(), QStringLiteral("版本:1.0.0"));
        QVERIFY(cover.label(1)->text().startsWith(QStringLiteral("J-STAGE(日本Free Access学术期刊)")));
        QCOMPARE(cover.label(4)->text(),
                 QStringLiteral("(该软件仅用于科研人员辅助少量下载；请不要恶意下载和大量下载！)"));
        QCOMPARE(cover.command1()->text(), QStringLiteral("资料检索下载"));
        QCOMPARE(cover.command3()->text(), QStringLiteral("退出软件"));
        QVERIFY(!cover.label(5)->isVisible());
        QVERIFY(cover.isVisible());
        QVERIFY(t.pump.pumps >= 1); // painted before the slow steps

        // load writes into the context's shared state, which the other windows read later.
        const ProgramState& s = t.ctx().state;
        QCOMPARE(s.osBitness, QStringLiteral("64"));
        QCOMPARE(s.windowsDescription,
                 QStringLiteral("Debian GNU/Linux 12 (bookworm) 版本:12 (内部版本:6.1.0-18-amd64)[64位]"));
        QCOMPARE(s.browserEmulation, QStringLiteral("IE默认"));
        QCOMPARE(s.maxFileSizeMB, 12.5);
        QVERIFY(s.saveFolder.endsWith(QStringLiteral("/12345/")));
    }

    void timerStartsTheVersionCheckOnce() {
        TestContext t;
        CoverWindow cover(t.ctx());
        int checks = 0;
        // Replaced by a counter, so the test sees how often the timer's timeout starts the check.
        cover.startVersionCheck = [&] { ++checks; };
        QVERIFY(!cover.timer1()->isActive());
        cover.load();
        QVERIFY(cover.timer1()->isActive());
        QCOMPARE(cover.timer1()->interval(), 100);
        // QTRY_COMPARE spins the event loop until the 100 ms timer has fired.
        QTRY_COMPARE(checks, 1);
        QVERIFY(!cover.timer1()->isActive());
        // Waiting past two more intervals shows the timer does not fire again.
        QTest::qWait(250);
        QCOMPARE(checks, 1);
    }

    void searchButtonAndVersionLink() {
        TestContext t;
        CoverWindow cover(t.ctx());
        cover.load();
        QSignalSpy requested(&cover, &CoverWindow::searchRequested);
        cover.command1()->click();
        QCOMPARE(requested.size(), 1);
        // The search request only emits a signal; the cover does not end the program.
        QCOMPARE(t.endProgramCalls, 0);
        // Label3 opens the program's page, where newer versions are offered.
        QTest::mouseClick(cover.label(3), Qt::LeftButton);
        QCOMPARE(t.shell.opened, QStringList{QStringLiteral("address:") + kMakerLatestVersion});
    }

    // First run: quitting writes IE11, so the next run reads IE11. A chosen level is left alone.
    void exitWritesTheDefaultLevelOnlyWhenNoneIsSet() {
        TestContext t;
        {
            CoverWindow cover(t.ctx());
            cover.load();
            cover.command3()->click();
            QCOMPARE(t.endProgramCalls, 1);
        }
        // The first exit found no level set, so it wrote 11000 under both views.
        QCOMPARE(Emulation(t.registry, "32"), QStringLiteral("11000"));
        QCOMPARE(Emulation(t.registry, "64"), QStringLiteral("11000"));
        {
            CoverWindow second(t.ctx());
            second.load();
            QCOMPARE(t.ctx().state.browserEmulation, QStringLiteral("IE11"));
        }

        // A level chosen before load: the third cover reads IE8, and its exit keeps 8000 instead
        // of writing 11000.
        BrowserEmulation(t.registry, "peldora").write("IE8", 1, 64);
        CoverWindow third(t.ctx());
        third.load();
        QCOMPARE(t.ctx().state.browserEmulation, QStringLiteral("IE8"));
        third.close(); // the title bar's close runs the same path
        QCOMPARE(t.endProgramCalls, 2);
        QCOMPARE(Emulation(t.registry, "32"), QStringLiteral("8000"));

        // Choosing the default level in the options empties the variable: exit writes IE11 again.
        t.ctx().state.browserEmulation.clear();
        third.show();
        third.close();
        QCOMPARE(Emulation(t.registry, "64"), QStringLiteral("11000"));
    }
};

PELDORA_UI_TEST_MAIN(CoverTest)
#include "tst_cover.moc"
