#include "app/CommandLine.h"

#include <QProcess>
#include <QtTest>

using namespace peldora;

// The installed program itself, started as a user would from a terminal: the answers to the
// arguments come back before any window or the embedded browser is set up.
class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void programAnswers_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString usage = UsageText();
        const QString version = ProgramNameAndVersion() + u'\n';
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
        const auto refused = [&](const QString& name) {
            return QStringLiteral("peldora: unknown argument: ") + name + u'\n' + usage;
        };
        QTest::newRow("unknown option") << QStringList{"--verbose"} << 2 << QString() << refused("--verbose");
        QTest::newRow("a file") << QStringList{"/tmp/a.pdf"} << 2 << QString() << refused("/tmp/a.pdf");
        QTest::newRow("an empty argument") << QStringList{""} << 2 << QString() << refused("");
        // Options Qt itself would take must not reach it.
        QTest::newRow("Qt's platform option") << QStringList{"-platform", "offscreen"} << 2
                                              << QString() << refused("-platform");
        QTest::newRow("version with more") << QStringList{"--version", "x"} << 2 << QString() << refused("x");
        QTest::newRow("help twice") << QStringList{"--help", "--help"} << 2 << QString() << refused("--help");
        QTest::newRow("chinese") << QStringList{"检索"} << 2 << QString() << refused("检索");
    }
    void programAnswers() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess p;
        // No display and no platform: a program that went on to open windows would fail here.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "none-such");
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PELDORA_PROGRAM), arguments);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), out);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), err);
    }

    void versionNamesTheProject() {
        QVERIFY(ProgramNameAndVersion().startsWith(QStringLiteral("Peldora ")));
        QCOMPARE(ProgramNameAndVersion().section(u' ', 1), QStringLiteral(PELDORA_VERSION));
        QVERIFY(ReadCommandLine({"peldora"}).run);
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
