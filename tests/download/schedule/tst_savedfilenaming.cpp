/*
 * Tests how a row's saved file is named in a temporary folder. 重命名保存路径 picks the target path under
 * each same-name policy, and 确定是需要下载 decides whether a row still needs downloading, marking it
 * done when the skip policy finds its file. Each case first creates the files already present with
 * Touch. It then compares the chosen name and path, or the row's status and cells. Counters in
 * brackets at the end of a name are renumbered with three digits, other brackets are replaced, and
 * parts that lead outside the folder give an empty path.
 */
#include "download/list/DownloadList.h"
#include "download/schedule/SavedFileNaming.h"
#include "support/DownloadCells.h"
#include "support/TestContext.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {
// QVERIFY inside this void helper only returns from the helper, so a failed open is recorded while
// the calling test keeps running.
void Touch(const QString& path, const QByteArray& bytes = "x") {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class SavedFileNamingTest : public QObject {
    Q_OBJECT
private slots:
    void skipPolicyMarksExistingFilesDone() {
        QTemporaryDir dir;
        // The 1234-byte file lets the size and received cells be checked against the real length
        // of the file.
        Touch(dir.filePath("paper.pdf"), QByteArray(1234, 'p'));
        DownloadList list;
        // Row 0's folder has no trailing separator and row 1's has one; both must be looked up
        // inside the same folder.
        list.AddRow("a", "paper", "pdf", dir.path(), {}); // no trailing separator yet
        list.AddRow("b", "other", "pdf", dir.path() + "/", {});

        // paper.pdf exists, so the row needs no download: it becomes Completed with size and
        // received both set to the file's 1234 bytes.
        QVERIFY(!确定是需要下载(list, 0, SameNamePolicy::Skip));
        QCOMPARE(list.status(0), RowStatus::Completed);
        QCOMPARE(Cell(list, 0, ColSize), QStringLiteral("1234"));
        QCOMPARE(Cell(list, 0, ColReceived), QStringLiteral("1234"));
        QCOMPARE(Cell(list, 0, ColPercent), QStringLiteral("已存在，跳过"));

        QVERIFY(确定是需要下载(list, 1, SameNamePolicy::Skip));
        QCOMPARE(list.status(1), RowStatus::Waiting);
        // Row 0 is reset to Waiting so that the overwrite and rename policies start from the same
        // state; under them an existing file never stops the download.
        list.setStatus(0, RowStatus::Waiting);
        for (auto policy : {SameNamePolicy::Overwrite, SameNamePolicy::Rename}) {
            QVERIFY(确定是需要下载(list, 0, policy));
            QCOMPARE(list.status(0), RowStatus::Waiting);
        }
    }

    void targetPath_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("name");
        // The policy is stored as an int and cast back with SameNamePolicy(policy) in targetPath.
        QTest::addColumn<int>("policy");
        QTest::addColumn<QString>("finalName");
        const int overwrite = int(SameNamePolicy::Overwrite);
        const int rename = int(SameNamePolicy::Rename);
        const int skip = int(SameNamePolicy::Skip);
        QTest::newRow("free") << QStringList{} << "paper" << rename << "paper";
        QTest::newRow("overwrite keeps the name")
            << QStringList{"paper.pdf"} << "paper" << overwrite << "paper";
        QTest::newRow("first number")
            << QStringList{"paper.pdf"} << "paper" << rename << "paper[001]";
        QTest::newRow("next number")
            << QStringList{"paper.pdf", "paper[001].pdf"} << "paper" << rename << "paper[002]";
        // The skip policy still numbers the path, as rename does; the skipping itself is decided
        // by 确定是需要下载.
        QTest::newRow("skip numbers too")
            << QStringList{"paper.pdf"} << "paper" << skip << "paper[001]";
        // The trailing [7] is read as a counter: its three-digit form paper[007].pdf is taken, so
        // the next free number, 008, is used.
        QTest::newRow("counter continues") << QStringList{"paper[7].pdf", "paper[007].pdf"}
                                           << "paper[7]" << rename << "paper[008]";
        // paper[7].pdf exists, but its padded form paper[007] is free, so the number stays 7.
        QTest::newRow("counter kept when free")
            << QStringList{"paper[7].pdf"} << "paper[7]" << rename << "paper[007]";
        // A counter counts only at the end of the name; text after it stays.
        QTest::newRow("text after a bracket kept")
            << QStringList{"report [12] draft.pdf"} << "report [12] draft" << rename
            << "report 『12』 draft";
        QTest::newRow("counter alone, taken")
            << QStringList{"[5].pdf", "[005].pdf"} << "[5]" << rename << "[006]";
        // A counter too large to be counted is treated like other bracketed text, and its brackets
        // are replaced.
        QTest::newRow("counter too large to count")
            << QStringList{"p[9223372036854775807].pdf"} << "p[9223372036854775807]" << rename
            << "p『9223372036854775807』";
        QTest::newRow("brackets replaced")
            << QStringList{"A [review] B.pdf"} << "A [review] B" << rename << "A 『review』 B";
        // A zero counter gives p[001] here, even though p[000].pdf is not present.
        QTest::newRow("zero counter")
            << QStringList{"p[0].pdf", "p.pdf"} << "p[0]" << rename << "p[001]";
        // Beyond 999 the number simply grows to four digits.
        QTest::newRow("thousand") << QStringList{"p[999].pdf"} << "p[999]" << rename << "p[1000]";
        // Slashes and dot segments are removed, so the name cannot leave the folder.
        QTest::newRow("unsafe name cleaned") << QStringList{} << "../../etc/x" << rename << "etcx";
    }
    void targetPath() {
        QFETCH(QStringList, present);
        QFETCH(QString, name);
        QFETCH(int, policy);
        QFETCH(QString, finalName);
        QTemporaryDir dir;
        for (const QString& f : present) Touch(dir.filePath(f));
        const SavePath got = 重命名保存路径(dir.path(), name, "pdf", SameNamePolicy(policy));
        QCOMPARE(got.name, finalName);
        // The path is always the folder, one separator, the final name, then a dot and the type.
        QCOMPARE(got.path, dir.path() + "/" + finalName + ".pdf");
    }

    // Names and types that end in a space are files of their own: the numbering and the skip
    // policy must see the file that is there, not a trimmed one.
    void trailingSpacesNameTheirOwnFile() {
        QTemporaryDir dir;
        Touch(dir.filePath("a "));
        Touch(dir.filePath("b.pdf "));
        // The trailing space stays in the name, so "a " becomes "a [001]", with no dot because
        // there is no type.
        SavePath got = 重命名保存路径(dir.path(), "a ", "", SameNamePolicy::Rename);
        QCOMPARE(got.path, dir.path() + "/a [001]");
        got = 重命名保存路径(dir.path(), "b", "pdf ", SameNamePolicy::Rename);
        // The type's trailing space stays at the very end of the path.
        QCOMPARE(got.path, dir.path() + "/b[001].pdf ");
        DownloadList list;
        list.AddRow("k", "a ", "", dir.path(), {});
        QVERIFY(!确定是需要下载(list, 0, SameNamePolicy::Skip));
        QCOMPARE(Cell(list, 0, ColPercent), QStringLiteral("已存在，跳过"));
    }

    // A name that is only a counter is numbered, never emptied: the folder itself or a hidden
    // ".pdf" is no target.
    void counterAloneNeverEmptiesTheName_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("file");
        QTest::newRow("no type") << "" << "[000]";
        QTest::newRow("pdf") << "pdf" << "[000].pdf";
    }
    void counterAloneNeverEmptiesTheName() {
        QFETCH(QString, type);
        QFETCH(QString, file);
        QTemporaryDir dir;
        // The exact file "[0]" or "[0].pdf" is created so that the counter must move on.
        Touch(dir.filePath(type.isEmpty() ? "[0]" : "[0]." + type));
        const SavePath got = 重命名保存路径(dir.path(), "[0]", type, SameNamePolicy::Rename);
        QCOMPARE(got.path, dir.path() + "/" + file);
        QCOMPARE(got.name, QStringLiteral("[000]"));
    }

    void emptyPartsStillGiveAPathInTheFolder() {
        QTemporaryDir dir;
        // An empty name with a type still gives ".pdf" inside the folder, and the folder's
        // trailing separator is not doubled.
        SavePath got = 重命名保存路径(dir.path() + "/", "", "pdf", SameNamePolicy::Rename);
        QCOMPARE(got.path, dir.path() + "/.pdf");
        Touch(dir.filePath("paper"));
        got = 重命名保存路径(dir.path(), "paper", "", SameNamePolicy::Rename);
        QCOMPARE(got.path, dir.path() + "/paper[001]");
    }

    // Without a folder, or with parts that name no file inside it, there is no target: never
    // the root of the file system, the folder itself or a place beside it.
    void noTargetOutsideTheFolder_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("no folder") << "" << "paper" << "pdf";
        QTest::newRow("blank folder") << "   " << "paper" << "pdf";
        QTest::newRow("nothing to name") << "sub" << "" << "";
        QTest::newRow("name cleans away") << "sub" << "..." << "";
        QTest::newRow("dot type") << "sub" << "" << ".";
        QTest::newRow("type climbs out") << "sub" << "paper" << "/../../x";
    }
    void noTargetOutsideTheFolder() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("sub"));
        // "sub" is made into a real subfolder of the temporary directory; the empty and blank
        // folders are passed as they are.
        const QString at = folder == "sub" ? dir.filePath("sub") : folder;
        for (auto policy : {SameNamePolicy::Overwrite, SameNamePolicy::Rename})
            QCOMPARE(重命名保存路径(at, name, type, policy).path, QString());
    }

    void longNamesEndTheLoop() {
        QTemporaryDir dir;
        // A name the file system refuses exists nowhere, so the first candidate is taken.
        const QString longName(255, u'n');
        const SavePath got = 重命名保存路径(dir.path(), longName, "pdf", SameNamePolicy::Rename);
        // The 255-character name is cut to 200 characters before the path is formed.
        QCOMPARE(got.name.size(), 200); // cleaned like every file name
        DownloadList list;
        list.AddRow("k", longName, "pdf", dir.path(), {});
        // No file exists under the long name, so even the skip policy sends the row to download.
        QVERIFY(确定是需要下载(list, 0, SameNamePolicy::Skip));
    }
};

PELDORA_TEST_MAIN(SavedFileNamingTest)
#include "tst_savedfilenaming.moc"
