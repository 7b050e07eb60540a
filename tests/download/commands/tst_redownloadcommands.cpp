/*
 * Tests the redownload commands against a DownloadList whose rows have real files in a temporary
 * folder. Each case builds rows, sets their status and progress cells, and records the file the
 * program wrote for each row. It then runs one command and checks several results: the returned
 * count, which rows went back to waiting with cleared cells, which files were deleted, and how
 * keys and types changed. The key rotation function is checked alone. The size-threshold command
 * reads its answer from a TestContext's queued input and is also checked for the prompt it showed.
 */
#include "download/commands/RedownloadCommands.h"
#include "download/list/OwnFiles.h"
#include "download/list/DownloadList.h"
#include "support/DownloadCells.h"
#include "support/TestContext.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace peldora;
using namespace peldora::test;

namespace {

// Creates or truncates the file with a short body so a command has something on disk to delete; a
// failing QVERIFY here only returns from this helper, while the test is still marked failed.
void Touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("body");
}

// Pairs a status with a type text so kRows can describe one row of each kind for rowChoices.
struct RowKind {
    RowStatus status;
    const char* type;
};

// One row of each kind the commands tell apart, each with its file on disk.
const RowKind kRows[] = {
    {RowStatus::Waiting, "pdf"},     // 0
    {RowStatus::Downloading, "pdf"}, // 1
    {RowStatus::Completed, "pdf"},   // 2
    {RowStatus::Failed, "pdf"},      // 3
    {RowStatus::Completed, "htm"},   // 4
    {RowStatus::Completed, "xml"},   // 5
    {RowStatus::Failed, "HTML"},     // 6
    {RowStatus::Failed, "xml"},      // 7
};

} // namespace

class DownloadCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // A bar-separated key moves its last address to the front for two or three parts, so "a|b|c"
    // gives "c|a|b"; one part and four parts come back unchanged, and an empty second part still
    // moves, so "a|" gives "|a".
    void rotateAddresses_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("rotated");
        QTest::newRow("one") << "a" << "a";
        QTest::newRow("two") << "a|b" << "b|a";
        QTest::newRow("three") << "a|b|c" << "c|a|b";
        QTest::newRow("four") << "a|b|c|d" << "a|b|c|d";
        QTest::newRow("empty second") << "a|" << "|a";
    }
    void rotateAddresses() {
        QFETCH(QString, key);
        QFETCH(QString, rotated);
        QCOMPARE(对调url(key), rotated);
    }

    // Three failed rows with size, received and percent cells, a row whose tag must survive, and a
    // third row that holds the rotation of the second row's key.
    void resetStep() {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        Touch(folder + "N.HTML");
        Touch(folder + "N.xxx");
        Touch(folder + "N.pdf");
        DownloadList list;
        list.AddRow("A|B", "N", "HTML", folder, "page");
        list.AddRow("C|D", "M", "pdf", folder, {});
        list.AddRow("D|C", "L", "pdf", folder, {}); // holds the rotation of row 1's key
        for (int r = 0; r < 3; ++r) {
            list.setStatus(r, RowStatus::Failed);
            SetCell(list, r, ColSize, "1,234");
            SetCell(list, r, ColReceived, "1000");
            SetCell(list, r, ColPercent, "81%");
        }
        // Row 2 is made completed so the failed-rows command passes it over, yet its key "D|C"
        // still blocks row 1's rotation.
        list.setStatus(2, RowStatus::Completed);
        // N.HTML is the file the program wrote for row 0; N.xxx and N.pdf are not its own.
        RecordWrittenFile(list, 0, folder + "N.HTML");

        // The command returns how many rows it reset: rows 0 and 1.
        QCOMPARE(重新下载出错项(list), 2);
        // Only the file recorded as written for row 0 is deleted; files with the same name but
        // another type stay.
        QVERIFY(!QFile::exists(folder + "N.HTML"));
        QVERIFY(QFile::exists(folder + "N.xxx"));
        QVERIFY(QFile::exists(folder + "N.pdf"));
        // The recorded written file is forgotten along with the file itself.
        QVERIFY(list.row(0).writtenPath.isEmpty());
        QCOMPARE(list.status(0), RowStatus::Waiting);
        // Row 0's type "HTML" is replaced by "xxx", while row 1 keeps "pdf".
        QCOMPARE(Cell(list, 0, ColType), QStringLiteral("xxx"));
        for (int column : {ColSize, ColReceived, ColPercent}) QCOMPARE(Cell(list, 0, column), QString());
        // Row 0's key rotates from "A|B" to "B|A", and the key index follows the change.
        QCOMPARE(list.key(0), QStringLiteral("B|A"));
        QCOMPARE(list.RowOfKey("B|A"), 0);
        QCOMPARE(list.tag(0), QStringLiteral("page"));
        // Keys stay unique: a rotation another row holds is not taken.
        QCOMPARE(list.status(1), RowStatus::Waiting);
        QCOMPARE(Cell(list, 1, ColType), QStringLiteral("pdf"));
        // Row 1 is still reset to waiting, but its rotation "D|C" belongs to row 2, so its key
        // stays "C|D".
        QCOMPARE(list.key(1), QStringLiteral("C|D"));
        QCOMPARE(list.RowOfKey("D|C"), 2);
    }

    // The command column indexes the commands array in rowChoices; reset lists the rows expected
    // back in waiting and placeholders those whose type becomes "xxx". The selection {0,1,2,3,3}
    // resets only 2 and 3, so waiting and downloading rows are passed over and the duplicate 3
    // counts once. The web-page command takes htm, xml and HTML rows whatever their status. With
    // failed and web pages together, completed xml row 5 is left alone, and failed xml row 7 is
    // reset but keeps its type.
    void rowChoices_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QList<int>>("reset");
        QTest::addColumn<QList<int>>("placeholders"); // rows whose type becomes "xxx"
        QTest::newRow("selected") << 0 << QList<int>{2, 3} << QList<int>{};
        QTest::newRow("failed") << 1 << QList<int>{3, 6, 7} << QList<int>{6};
        QTest::newRow("web pages") << 2 << QList<int>{4, 5, 6, 7} << QList<int>{4, 5, 6, 7};
        QTest::newRow("failed and web pages") << 3 << QList<int>{3, 4, 6, 7} << QList<int>{4, 6};
    }
    // Eight rows with distinct one-address keys, percent "100%" and a file recorded as written, so
    // a reset shows as an empty percent cell and a missing file, while other rows keep status,
    // cell and file.
    void rowChoices() {
        QFETCH(int, command);
        QFETCH(QList<int>, reset);
        QFETCH(QList<int>, placeholders);
        QTemporaryDir dir;
        DownloadList list;
        const int n = int(std::size(kRows));
        for (int r = 0; r < n; ++r) {
            list.AddRow(QStringLiteral("http://h/%1").arg(r), QStringLiteral("f%1").arg(r),
                        QString::fromLatin1(kRows[r].type), dir.path(), {});
            list.setStatus(r, kRows[r].status);
            SetCell(list, r, ColPercent, QStringLiteral("100%"));
            Touch(list.RowFilePath(r));
            RecordWrittenFile(list, r, list.RowFilePath(r)); // as a download left it
        }
        // The data row picks the command by its index in this array.
        const std::function<int()> commands[] = {
            [&] { return 重新下载选中项(list, {0, 1, 2, 3, 3}); },
            [&] { return 重新下载出错项(list); },
            [&] { return 重新下载文件类型为HTM和HTML项(list); },
            [&] { return 重新下载出错项和网页项(list); },
        };
        // The count equals the number of distinct rows reset, so the duplicate selected row is not
        // counted twice.
        QCOMPARE(commands[command](), reset.size());
        for (int r = 0; r < n; ++r) {
            const bool wasReset = reset.contains(r);
            QCOMPARE(Cell(list, r, ColPercent).isEmpty(), wasReset);
            QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("f%1.").arg(r) + kRows[r].type)),
                     !wasReset);
            if (wasReset) QCOMPARE(list.status(r), RowStatus::Waiting);
            else QCOMPARE(list.status(r), kRows[r].status);
            QCOMPARE(Cell(list, r, ColType) == QStringLiteral("xxx"), placeholders.contains(r));
        }
    }

    // The answer is what the queued input dialog returns, and an empty optional stands for a
    // cancelled dialog. The sizes must be strictly below the number. At 1024 only row 0 qualifies,
    // its grouped "1,000" reading as 1000. Row 3, failed at 2048, joins at 4096. Row 5, htm at
    // 16777216, joins only at 16777217. Rows 1, 2 and 4 are never reset: row 1 received 900 of
    // 1000, row 2 has a non-numeric size, and row 4 is waiting.
    void smallerThanANumber_data() {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QList<int>>("reset");
        // Rows: 0 completed 1,000/1000; 1 completed 1000/900; 2 completed 未知/1000;
        // 3 failed 2048/2048; 4 waiting 100/100; 5 completed 16777216/16777216 htm
        QTest::newRow("1024") << std::optional<QString>("1024") << QList<int>{0};
        // Spaces around the number are trimmed before it is read.
        QTest::newRow("trimmed") << std::optional<QString>("  4096 ") << QList<int>{0, 3};
        QTest::newRow("one byte above 16 MB")
            << std::optional<QString>("16777217") << QList<int>{0, 3, 5};
        // A size equal to the number is not below it, so row 5 stays.
        QTest::newRow("exactly 16 MB") << std::optional<QString>("16777216") << QList<int>{0, 3};
        // Text that is not a number, an empty answer and a cancel each reset nothing and return 0.
        QTest::newRow("not a number") << std::optional<QString>("abc") << QList<int>{};
        QTest::newRow("empty") << std::optional<QString>("") << QList<int>{};
        QTest::newRow("cancelled") << std::optional<QString>() << QList<int>{};
    }
    // Keys hold two addresses, so a reset row shows up as its key now starting with the second
    // address.
    void smallerThanANumber() {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QList<int>, reset);
        peldora::test::TestContext tc;
        // The answer is queued before the command runs, since the command asks exactly once.
        tc.dialogs.inputAnswers.push_back(answer);
        QTemporaryDir dir;
        DownloadList list;
        const struct {
            RowStatus status;
            const char* size;
            const char* received;
            const char* type;
        } rows[] = {
            {RowStatus::Completed, "1,000", "1000", "pdf"},
            {RowStatus::Completed, "1000", "900", "pdf"},
            {RowStatus::Completed, "未知", "1000", "pdf"},
            {RowStatus::Failed, "2048", "2048", "pdf"},
            {RowStatus::Waiting, "100", "100", "pdf"},
            {RowStatus::Completed, "16777216", "16777216", "htm"},
        };
        for (int r = 0; r < int(std::size(rows)); ++r) {
            list.AddRow(QStringLiteral("http://h/%1|http://m/%1").arg(r),
                        QStringLiteral("f%1").arg(r), rows[r].type, dir.path(), {});
            list.setStatus(r, rows[r].status);
            SetCell(list, r, ColSize, QString::fromUtf8(rows[r].size));
            SetCell(list, r, ColReceived, rows[r].received);
            Touch(list.RowFilePath(r));
            RecordWrittenFile(list, r, list.RowFilePath(r)); // as a download left it
        }
        QCOMPARE(重新下载文件大小小于指定数字的项(list, tc.dialogs), reset.size());
        // Exactly one prompt was shown, and it was kAskNumberPrompt.
        QCOMPARE(tc.dialogs.inputPrompts, QStringList{kAskNumberPrompt});
        for (int r = 0; r < int(std::size(rows)); ++r) {
            const bool wasReset = reset.contains(r);
            // Row 4 was already waiting, so it shows Waiting whether reset or not.
            QCOMPARE(list.status(r) == RowStatus::Waiting, wasReset || r == 4);
            QCOMPARE(Cell(list, r, ColSize).isEmpty(), wasReset);
            QCOMPARE(list.key(r).startsWith(QStringLiteral("http://m/")), wasReset);
            QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("f%1.").arg(r) + rows[r].type)),
                     !wasReset);
        }
        // Row 5 is an htm row, and when it is reset its type becomes "xxx" as in the other
        // web-page commands.
        if (reset.contains(5)) QCOMPARE(Cell(list, 5, ColType), QStringLiteral("xxx"));
    }
};

PELDORA_TEST_MAIN(DownloadCommandsTest)
#include "tst_redownloadcommands.moc"
