// The options dialog over the program-wide state, with the download window loaded and not.
#include "app/Options.h"
#include "context/SettingsStore.h"
#include "app/ui/OptionsDialog.h"
#include "download/ui/DownloadWindow.h"
#include "support/ui/UiTest.h"
#include "system/BrowserEmulation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {

QString Setting(TestContext& t, const QString& key) {
    return t.settings.ReadSetting(keys::kSettings, key, QStringLiteral("<none>"));
}

} // namespace

class OptionsTest : public QObject {
    Q_OBJECT
private slots:
    void loadAndOkWithoutDownloadWindow() {
        TestContext t;
        t.ctx().state.osBitness = QStringLiteral("64");
        t.ctx().state.promptSaveFolder = 0;
        t.ctx().state.maxFileSizeMB = 12.5;
        t.ctx().state.browserEmulation = QStringLiteral("IE9");
        OptionsDialog d(t.ctx(), nullptr);
        QCOMPARE(d.objectName(), QStringLiteral("fOption"));
        QCOMPARE(d.windowTitle(), QStringLiteral("设置-Peldora"));
        QVERIFY(!d.windowIcon().isNull());
        // The method was never loaded: the design state, method 1, and an empty proxy.
        QVERIFY(d.option(1)->isChecked());
        QVERIFY(!d.check1()->isChecked());
        QVERIFY(d.text6()->text().isEmpty() && d.text8()->text().isEmpty());
        QVERIFY(!d.check2()->isChecked());
        QCOMPARE(d.text1()->text(), QStringLiteral("12.5"));
        // IE9 in the state selects optionIE(2).
        QVERIFY(d.optionIE(2)->isChecked());
        QCOMPARE(d.keepListsBox()->text(), QStringLiteral("关闭后保留列表"));
        QVERIFY(d.keepListsBox()->isChecked()); // on by default

        // optionIE(4) gives IE11 on OK, written both to the state and through BrowserEmulation to
        // the registry.
        d.optionIE(4)->setChecked(true);
        d.keepListsBox()->setChecked(false);
        d.okButton()->click();
        QVERIFY(!t.ctx().state.keepLists);
        QCOMPARE(Setting(t, keys::kKeepLists), QStringLiteral("0"));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Method 1 from a dialog that never loaded a method is stored as 1 and becomes
        // DownloadMethod::Single.
        QCOMPARE(Setting(t, keys::kDownloadMethod), QStringLiteral("1"));
        QCOMPARE(t.ctx().state.downloadMethod, DownloadMethod::Single);
        // Proxy off is stored as 0, with an empty address and port.
        QCOMPARE(Setting(t, keys::kProxyEnabled), QStringLiteral("0"));
        QCOMPARE(Setting(t, keys::kProxyAddress), QString());
        QCOMPARE(Setting(t, keys::kProxyPort), QString());
        QCOMPARE(Setting(t, keys::kPromptFolder), QStringLiteral("0"));
        QCOMPARE(Setting(t, keys::kMaxFileSize), QStringLiteral("12.5"));
        QCOMPARE(t.ctx().state.browserEmulation, QStringLiteral("IE11"));
        // Reads back under the program's executable name, in view 64.
        BrowserEmulation emulation(t.registry, t.ctx().executableName);
        QCOMPARE(emulation.read(64).first, QStringLiteral("IE11"));
        QVERIFY(t.dialogs.messages.isEmpty());

        // "默认" leaves the level empty and takes the value away.
        OptionsDialog again(t.ctx(), nullptr);
        // The second dialog loads IE11 from the state and so checks optionIE(4).
        QVERIFY(again.optionIE(4)->isChecked());
        // optionIE(10) is the default choice the comment above describes.
        again.optionIE(10)->setChecked(true);
        again.okButton()->click();
        QVERIFY(t.ctx().state.browserEmulation.isEmpty());
        QCOMPARE(emulation.read(64).first, kDefaultEmulationName);
    }

    void okUpdatesTheLoadedDownloadWindow() {
        TestContext t;
        // Written before the download window is built, which then shows method 1 with the thread
        // list off.
        t.settings.WriteSetting(keys::kSettings, keys::kDownloadMethod, 1);
        QPointer<DownloadWindow> w = new DownloadWindow(t.ctx());
        QCOMPARE(w->methodLabel()->text(), QStringLiteral("下载方式：1"));
        QVERIFY(!w->threadCountList()->isEnabled());
        {
            // Given the window, OK updates its method label and thread list directly.
            OptionsDialog d(t.ctx(), w);
            QVERIFY(d.option(1)->isChecked());
            d.option(2)->setChecked(true);
            d.okButton()->click();
        }
        QCOMPARE(w->methodLabel()->text(), QStringLiteral("下载方式：2"));
        // Switching to method 2 enables the list at 1 thread, in the window's state as well.
        QVERIFY(w->threadCountList()->isEnabled());
        QCOMPARE(w->threadCountList()->currentText(), QStringLiteral("1"));
        QCOMPARE(w->state().threadCount, 1);
        QCOMPARE(Setting(t, keys::kDownloadMethod), QStringLiteral("2"));
        // Back to method 1 the list goes off and keeps its choice; only the switch sets it to 1.
        w->threadCountList()->setCurrentIndex(3);
        {
            OptionsDialog d(t.ctx(), w);
            QVERIFY(d.option(2)->isChecked());
            d.option(1)->setChecked(true);
            d.okButton()->click();
        }
        QCOMPARE(w->methodLabel()->text(), QStringLiteral("下载方式：1"));
        QVERIFY(!w->threadCountList()->isEnabled());
        QCOMPARE(w->threadCountList()->currentText(), QStringLiteral("4"));

        // While downloading the method stays; other options may change.
        w->state().schedulerTimer()->start();
        {
            OptionsDialog d(t.ctx(), w);
            d.option(2)->setChecked(true);
            d.okButton()->click();
            // The method change is refused with a message, the dialog stays open and the state
            // keeps Single.
            QCOMPARE(d.result(), int(QDialog::Rejected));
            QCOMPARE(t.dialogs.messageTexts(), QStringList{"停止下载后方可设置！"});
            QCOMPARE(t.ctx().state.downloadMethod, DownloadMethod::Single);
            // With the method set back, the same dialog accepts and stores the new size of 30.
            d.option(1)->setChecked(true);
            d.text1()->setText(QStringLiteral("30"));
            d.okButton()->click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(t.ctx().state.maxFileSizeMB, 30.0);
        }
        w->state().schedulerTimer()->stop();
        delete w.data();
    }

    void proxyChecks_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("warned");
        // Spaces around both values are trimmed before storing.
        QTest::newRow("good") << true << " proxy.lan " << " 80 " << false;
        QTest::newRow("empty address") << true << "  " << "3128" << true;
        QTest::newRow("port not a number") << true << "proxy.lan" << "80a" << true;
        // 70000 lies above the largest port number, 65535.
        QTest::newRow("port out of range") << true << "proxy.lan" << "70000" << true;
        QTest::newRow("empty port") << true << "proxy.lan" << "" << true;
        // With the proxy off, address and port are not checked, yet they are still stored as
        // entered, trimmed.
        QTest::newRow("off: not checked") << false << "" << "x" << false;
    }
    void proxyChecks() {
        QFETCH(bool, enabled);
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(bool, warned);
        TestContext t;
        OptionsDialog d(t.ctx(), nullptr);
        d.check1()->setChecked(enabled);
        d.text6()->setText(address);
        d.text8()->setText(port);
        d.okButton()->click();
        // A warning only: the values are stored, trimmed, and the dialog closes.
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(t.dialogs.messageTexts(),
                 warned ? QStringList{"代理服务器网址或者端口格式不对！"} : QStringList());
        // The warning comes as a critical message.
        if (warned) QCOMPARE(t.dialogs.messages[0].icon, MessageIcon::Critical);
        QCOMPARE(Setting(t, keys::kProxyEnabled), enabled ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(Setting(t, keys::kProxyAddress), address.trimmed());
        QCOMPARE(Setting(t, keys::kProxyPort), port.trimmed());
        QCOMPARE(t.ctx().state.proxyAddress, address.trimmed());
    }

    void maximumSizeMustBeAPositiveNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        // Only finite values above zero are stored; empty text, words, zero, negatives, inf and
        // nan are refused.
        QTest::newRow("whole") << " 25 " << "25";
        QTest::newRow("fraction") << "0.5" << "0.5";
        QTest::newRow("empty") << "" << "<none>";
        QTest::newRow("text") << "ten" << "<none>";
        QTest::newRow("zero") << "0" << "<none>";
        QTest::newRow("negative") << "-3" << "<none>";
        QTest::newRow("infinite") << "inf" << "<none>";
        QTest::newRow("not a number") << "nan" << "<none>";
    }
    void maximumSizeMustBeAPositiveNumber() {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        TestContext t;
        OptionsDialog d(t.ctx(), nullptr);
        // This turns the proxy on with an empty address and port, which alone would only warn, so
        // any refusal here comes from the size.
        d.check1()->setChecked(true);
        d.text1()->setText(text);
        d.okButton()->click();
        const bool refused = stored == QStringLiteral("<none>");
        QCOMPARE(d.result(), refused ? int(QDialog::Rejected) : int(QDialog::Accepted));
        QCOMPARE(Setting(t, keys::kMaxFileSize), stored);
        if (refused) {
            // Nothing at all is stored, and the dialog stays for a correction.
            QCOMPARE(t.dialogs.messageTexts(), QStringList{kMaxFileSizeRefused});
            QCOMPARE(Setting(t, keys::kDownloadMethod), QStringLiteral("<none>"));
            QCOMPARE(Setting(t, keys::kProxyEnabled), QStringLiteral("<none>"));
            // 10.0 is the state's size before any dialog has accepted.
            QCOMPARE(t.ctx().state.maxFileSizeMB, 10.0);
        }
    }

    void closeStoresNothing() {
        TestContext t;
        OptionsDialog d(t.ctx(), nullptr);
        d.option(2)->setChecked(true);
        d.check1()->setChecked(true);
        d.text1()->setText(QStringLiteral("99"));
        // Close rejects without storing: the method stays Unset and the size stays at 10.
        d.closeButton()->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(Setting(t, keys::kDownloadMethod), QStringLiteral("<none>"));
        QCOMPARE(t.ctx().state.downloadMethod, DownloadMethod::Unset);
        QCOMPARE(t.ctx().state.maxFileSizeMB, 10.0);
    }
};

PELDORA_UI_TEST_MAIN(OptionsTest)
#include "tst_options.moc"
