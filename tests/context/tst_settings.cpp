/*
 * Tests the settings store and the window placement rules built on it. Each test writes through
 * SettingsStore into an ini file under a QTemporaryDir, then reads back with the same store or a
 * fresh one, which stands for a later run. ReadSetting always returns text, and it gives the
 * default passed in when the key or the whole file is missing or unreadable. Placement is saved
 * and restored per window section together with a screen description, and FirstStartGeometry is
 * checked on its own against worked rectangles.
 */
#include "context/SettingsStore.h"
#include "context/WindowPlacement.h"
#include "support/TestContext.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace peldora;

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void missingKeysGiveDefaults() {
        QTemporaryDir dir;
        // The file sits in a subfolder that does not exist, so nothing can be read; each default
        // comes back as text, the integer 2 as "2".
        SettingsStore store(dir.path() + "/none/Peldora.ini");
        QCOMPARE(store.ReadSetting(keys::kSettings, keys::kMaxFileSize, "10"), QStringLiteral("10"));
        QCOMPARE(store.ReadSetting(keys::kSettings, keys::kDownloadMethod, 2), QStringLiteral("2"));
        QCOMPARE(store.ReadSetting(keys::kSearchWindow, keys::kLastPage, ""), QString());
    }

    // Values written by one store are read by the next (a later run), unchanged as text, and the
    // file is written at once.
    void roundTrip_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // NumberText keeps a real fraction, 12.5 as "12.5", and writes a whole 10 as "10", with no
        // decimal part.
        QTest::newRow("fraction") << keys::kSettings << keys::kMaxFileSize << QVariant(NumberText(12.5)) << "12.5";
        QTest::newRow("whole") << keys::kSettings << keys::kMaxFileSize << QVariant(NumberText(10)) << "10";
        QTest::newRow("integer") << keys::kDownload << keys::kThreads << QVariant(3) << "3";
        QTest::newRow("path with separators") << keys::kSettings << keys::kSaveFolder
                                              << QVariant("/home/u/论文/") << "/home/u/论文/";
        QTest::newRow("address") << keys::kSearchWindow << keys::kLastPage
                                 << QVariant("https://h/a?b=1&c=%20") << "https://h/a?b=1&c=%20";
        QTest::newRow("policy word") << keys::kPatentDownload << keys::kSameNamePolicy << QVariant("覆盖") << "覆盖";
        // A section holding a slash and a key holding a backslash must still come back under the
        // same names.
        QTest::newRow("key with slash") << "a/b" << "c\\d" << QVariant("x") << "x";
        // An empty value is stored as such: reading it gives the empty text, not the "default"
        // passed to ReadSetting.
        QTest::newRow("empty text") << keys::kSettings << keys::kProxyAddress << QVariant("") << "";
    }
    void roundTrip() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.path() + "/Peldora.ini";
        {
            SettingsStore store(path);
            store.WriteSetting(section, key, value);
            QVERIFY(QFile::exists(path));
            SettingsStore other(path); // written through, visible to a second reader at once
            QCOMPARE(other.ReadSetting(section, key, "default"), text);
        }
        SettingsStore again(path);
        QCOMPARE(again.ReadSetting(section, key, "default"), text);
        // A key never written, here the same key with an x appended, still gives the default after
        // a reload.
        QCOMPARE(again.ReadSetting(section, key + "x", "default"), QStringLiteral("default"));
    }

    void unreadableFilesGiveDefaultsAndStayUsable_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        // Bytes with nulls and stray brackets, from which the key read below cannot be found.
        QTest::newRow("garbage") << QByteArray("\x00\xff\xfe[[[=\n\x01=\x02\n[", 14);
        QTest::newRow("text") << QByteArray("just some words\nwithout any structure\n");
    }
    void unreadableFilesGiveDefaultsAndStayUsable() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.path() + "/Peldora.ini";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        SettingsStore store(path);
        QCOMPARE(store.ReadSetting(keys::kSettings, keys::kMaxFileSize, "10"), QStringLiteral("10"));
        // A file the store could not read must not block writing: a fresh store on the same path
        // reads back "20".
        store.WriteSetting(keys::kSettings, keys::kMaxFileSize, "20");
        QCOMPARE(SettingsStore(path).ReadSetting(keys::kSettings, keys::kMaxFileSize, "10"),
                 QStringLiteral("20"));
    }

    void screenDescription() {
        // The expected texts divide each value by 15 and round: 28800/15 = 1920 and 16200/15 =
        // 1080, while 20487/15 = 1365.8 becomes 1366.
        QCOMPARE(ScreenDescription(28800, 16200), QStringLiteral("1920*1080"));
        QCOMPARE(ScreenDescription(20487, 12000), QStringLiteral("1366*800"));
    }

    void placementRules() {
        QTemporaryDir dir;
        SettingsStore store(dir.path() + "/p.ini");
        const QString win = QStringLiteral("fFileDownload");
        const QString screen = QStringLiteral("1920*1080");
        // Never saved: no placement of its own, for the window to open at its first-start size.
        QVERIFY(!RestoreWindowPlacement(store, win, screen).stored);

        // The fields follow the order maximized, top, left, width, height, as the comparisons
        // below confirm.
        SaveWindowPlacement(store, win, {false, 300, 450, 12000, 9000}, screen);
        WindowGeometry g = RestoreWindowPlacement(store, win, screen);
        QVERIFY(!g.maximized);
        QVERIFY(g.stored);
        QCOMPARE(g.top, 300L);
        QCOMPARE(g.left, 450L);
        QCOMPARE(g.width, 12000L);
        QCOMPARE(g.height, 9000L);

        // Another screen size: maximized, whatever is stored.
        g = RestoreWindowPlacement(store, win, QStringLiteral("1280*1024"));
        QVERIFY(g.maximized && g.stored);

        // Closed maximized: only the screen entry changes.
        SaveWindowPlacement(store, win, {true, 1, 2, 3, 4}, screen);
        // A maximized close stores "0*0", which matches no real screen, so the next restore comes
        // back maximized while the earlier top of 300 stays.
        QCOMPARE(store.ReadSetting(win, keys::kResolution, ""), QStringLiteral("0*0"));
        QCOMPARE(store.ReadSetting(win, keys::kTop, ""), QStringLiteral("300"));
        g = RestoreWindowPlacement(store, win, screen);
        QVERIFY(g.maximized && g.stored);
    }

    // The first-start rectangle: centred on the available area, 80% of it, within the window's
    // minimum and never beyond the area (a panel at the top, a second screen to the right).
    void firstStartGeometry_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("expected");
        // 80% of 1600x1000 is 1280x800; centring leaves (1600-1280)/2 = 160 on the left and
        // (1000-800)/2 = 100 on top.
        QTest::newRow("1600x1000") << QRect(0, 0, 1600, 1000) << QSize(600, 333) << QRect(160, 100, 1280, 800);
        // 80% of 1366x740 is 1092.8, kept as 1093, by 592; left (1366-1093)/2 = 136.5 gives 136,
        // top 28 + (740-592)/2 = 102, below the panel.
        QTest::newRow("1366x768 below a panel") << QRect(0, 28, 1366, 740) << QSize(600, 333)
                                                << QRect(136, 102, 1093, 592);
        // The area's origin is added: 1024x819 from 1280x1024, left 1920 + 128 = 2048, top
        // (1024-819)/2 = 102.5 gives 102.
        QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QSize() << QRect(2048, 102, 1024, 819);
        // 80% would be 546x307, under the 600x333 minimum, so the minimum is centred: (683-600)/2
        // = 41 and (384-333)/2 = 25.
        QTest::newRow("minimum above 80%") << QRect(0, 0, 683, 384) << QSize(600, 333)
                                           << QRect(41, 25, 600, 333);
        // The area wins over the minimum: the window is cut to 500x300 at the area's corner.
        QTest::newRow("minimum above the area") << QRect(0, 0, 500, 300) << QSize(600, 333)
                                                << QRect(0, 0, 500, 300);
        QTest::newRow("no screen") << QRect() << QSize(600, 333) << QRect(0, 0, 600, 333);
    }
    void firstStartGeometry() {
        QFETCH(QRect, available);
        QFETCH(QSize, minimum);
        QFETCH(QRect, expected);
        QCOMPARE(FirstStartGeometry(available, minimum), expected);
    }

    void placementClamps() {
        QTemporaryDir dir;
        SettingsStore store(dir.path() + "/p.ini");
        const QString win = QStringLiteral("w");
        store.WriteSetting(win, keys::kResolution, "800*600");
        // Out of range or not numeric: top -500 is raised to 0, width 100 to 4000 and height 2999
        // to 3000, the lower bounds of these fields.
        store.WriteSetting(win, keys::kTop, "-500");
        store.WriteSetting(win, keys::kLeft, "abc");
        store.WriteSetting(win, keys::kWidth, "100");
        store.WriteSetting(win, keys::kHeight, "2999");
        // Stored and current screen are both "800*600", so the stored values are used instead of
        // maximizing.
        const WindowGeometry g = RestoreWindowPlacement(store, win, "800*600");
        QVERIFY(!g.maximized);
        QCOMPARE(g.top, 0L);
        QCOMPARE(g.left, 100L); // not a number: its default
        QCOMPARE(g.width, 4000L);
        QCOMPARE(g.height, 3000L);
    }
};

PELDORA_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
