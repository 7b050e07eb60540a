/*
 * Tests the content-based file-type detection 打开文件判断文件类型, the row correction CorrectRowType and
 * the three commands built on them. The detection tests write a file into a fresh QTemporaryDir
 * and compare the returned kind string, where an empty string means undetected or unreadable. The
 * correction tests fill a DownloadList with rows of key, name, type and folder. They write the
 * matching files, then check the return values, the changed cells and what is left on disk. The
 * command tests read their messages from TestContext's dialogs and set busy states through
 * DownloadRunState.
 */
#include "download/list/DownloadList.h"
#include "download/schedule/DownloadRunState.h"
#include "download/transfer/FileTypeCheck.h"
#include "support/BusyTransfers.h"
#include "support/DownloadCells.h"
#include "support/TestContext.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

using Placements = QList<QPair<int, QByteArray>>;
// Registering the list type lets it serve as a QTest column, both for addColumn and for QFETCH.
Q_DECLARE_METATYPE(Placements)

namespace {

// A file of `size` bytes of filler with the given bytes written at their offsets.
QByteArray Content(int size, const Placements& placements, char filler = 'z') {
    // The filler fills every byte that no placement covers, so the outcome depends only on the
    // placed runs.
    QByteArray bytes(size, filler);
    // A run that reaches past the end makes replace grow the array. For example, size 3 with a
    // 4-byte run at offset 0 gives 4 bytes here.
    for (const auto& [offset, run] : placements) bytes.replace(offset, run.size(), run);
    // The cut brings the file back to exactly `size` bytes. In that example only the run's first 3
    // bytes are kept.
    return bytes.left(size);
}

// The path is returned so that calls can be nested. When the open fails the result is an empty
// path, which the detection then sees as a path with no file.
QString Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return path;
}

QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

// The page has head, title and body tags and CRLF line ends. The content tests expect "htm" for
// it, and they pad it to push it past the detection's limits.
const QByteArray kWebPage = "<!DOCTYPE html>\r\n<html lang=\"en\"><head><title>Login</title></head>"
                            "<body>please log in</body></html>\r\n";

} // namespace

class FileTypeCheckTest : public QObject {
    Q_OBJECT
private slots:
    void signatures_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<Placements>("bytes");
        QTest::addColumn<QString>("kind");
        // This builds the common case: a single byte run at offset 0 with the rest filler.
        const auto at0 = [](const char* hex) { return Placements{{0, Hex(hex)}}; };
        QTest::newRow("pdf") << 64 << Placements{{0, "%PDF-1.4"}} << "pdf";
        QTest::newRow("caj") << 64 << at0("C8000000") << "caj";
        // The expected kind is kdh although the row name mentions CAJ. The row pins that result.
        QTest::newRow("CAJ is kdh") << 64 << at0("43414A00") << "kdh";
        QTest::newRow("kdh") << 64 << at0("4B444820") << "kdh";
        QTest::newRow("nh") << 64 << at0("484E0000") << "nh";
        QTest::newRow("tif") << 64 << at0("49492A00") << "tif";
        QTest::newRow("rtf") << 64 << Placements{{0, "{\\rtf1"}} << "rtf";
        // A 20-byte file still gets exe, so this result does not need the 64 bytes the other rows
        // give.
        QTest::newRow("exe, 20 bytes") << 20 << at0("4D5A") << "exe";
        QTest::newRow("rar") << 64 << at0("52617221") << "rar";
        QTest::newRow("zip") << 64 << at0("504B0304140000000800") << "zip";
        // The zip and docx rows differ only at byte offset 6, so the detection must look past the
        // first four bytes to tell them apart.
        QTest::newRow("docx") << 64 << at0("504B0304140006000800") << "docx";
        QTest::newRow("swf") << 64 << at0("43575306") << "swf";
        QTest::newRow("rm") << 64 << at0("2E524D46") << "rm";
        QTest::newRow("wma") << 64 << at0("3026B2758E") << "wma";
        QTest::newRow("mp3 ID3v2") << 64 << at0("49443303") << "mp3";
        QTest::newRow("png") << 64 << at0("89504E470D0A1A0A") << "png";
        QTest::newRow("gif") << 64 << Placements{{0, "GIF89a"}} << "gif";
        // Only the GIF89a header gives gif; GIF87a is left unknown.
        QTest::newRow("GIF87a unknown") << 64 << Placements{{0, "GIF87a"}} << "";
        QTest::newRow("jpg exif") << 64
                                  << Placements{{0, Hex("FFD8FFE1")},
                                                {6, "Exif"},
                                                {12, Hex("4D4D002A")}}
                                  << "jpg";
        // The rows at 73 and 78 share offsets 0 and 6 and differ only in the four bytes at offset
        // 12. Only the first variant is reported as jpg.
        QTest::newRow("jpg exif, Intel order unknown")
            << 64 << Placements{{0, Hex("FFD8FFE1")}, {6, "Exif"}, {12, Hex("49492A00")}} << "";
        QTest::newRow("jpg jfif") << 64 << at0("FFD8FFE000104A464946") << "jpg";
        // For the four compound rows the kind comes from four bytes at offset 512. With filler
        // there the result is empty.
        const QByteArray ole = Hex("D0CF11E0A1B11AE1");
        QTest::newRow("doc") << 1024 << Placements{{0, ole}, {512, Hex("ECA5C100")}} << "doc";
        QTest::newRow("xls") << 1024 << Placements{{0, ole}, {512, Hex("09081000")}} << "xls";
        QTest::newRow("ppt") << 1024 << Placements{{0, ole}, {512, Hex("A0A0A0F0")}} << "ppt";
        QTest::newRow("other compound") << 1024 << Placements{{0, ole}} << "";
        // The zero byte after a short file's end counts as its byte at offset "length".
        QTest::newRow("doc ending at 515")
            << 515 << Placements{{0, ole}, {512, Hex("ECA5C1")}} << "doc";
        // At 100 bytes the file ends before offset 512, so no compound kind can be chosen.
        QTest::newRow("compound too short") << 100 << Placements{{0, ole}} << "";
        // The first matching test wins: a PDF header before anything else.
        QTest::newRow("pdf before later tests")
            << 64 << Placements{{0, "%PDF"}, {4, "GIF89a"}} << "pdf";
        // A test that needs bytes past the end stops the detection.
        QTest::newRow("3 bytes") << 3 << Placements{{0, "MZ"}} << "";
        // One byte more than the 3-byte row turns the result from empty into exe.
        QTest::newRow("4 bytes reach test 8") << 4 << Placements{{0, "MZ"}} << "exe";
        QTest::newRow("9 bytes stop at test 18") << 9 << Placements{{0, "GIF87"}} << "";
        // An empty file yields an empty kind rather than an error.
        QTest::newRow("empty file") << 0 << Placements{} << "";
    }
    void signatures() {
        QFETCH(int, size);
        QFETCH(Placements, bytes);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = Write(dir.filePath("f.bin"), Content(size, bytes));
        QCOMPARE(打开文件判断文件类型(path), kind);
    }

    void contentTests_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");
        // The three bytes sit exactly 128 bytes before the end: 1000 - 128 = 872.
        QByteArray tagged(1000, 'z');
        tagged.replace(1000 - 128, 3, "TAG");
        QTest::newRow("ID3v1 tag at the end") << tagged << "mp3";
        // Here the tag is also 128 bytes from the end, yet the result is empty. The tail check
        // therefore needs a file longer than 128 bytes.
        QByteArray only128(128, 'z');
        only128.replace(0, 3, "TAG");
        QTest::newRow("128 bytes are too short for a tag") << only128 << "";
        QTest::newRow("web page") << kWebPage << "htm";
        // Upper-case tags count, so the markup check ignores case.
        QTest::newRow("upper-case page") << QByteArray("<HTML><HEAD></HEAD>hello</HTML>") << "htm";
        // The html tag alone is not enough for "htm".
        QTest::newRow("html without head, title or body")
            << QByteArray("<html lang=x>just text</html>") << "";
        // The same page padded with 300 KB of spaces is no longer reported, so the markup check
        // has a size limit.
        QTest::newRow("300 KB page") << kWebPage + QByteArray(300 * 1024, ' ') << "";
        // The tags only count when they appear near the start; 20000 leading spaces hide them.
        QTest::newRow("tags past the leading bytes") << QByteArray(20000, ' ') + kWebPage << "";
        // The caa form is a section header plus a fixed set of keys. Renaming a single key or
        // padding the text by 3 KB makes the result empty.
        const QByteArray caa = "[TARGET]\r\nA1=1\r\nA2=2\r\nB1=3\r\nb2=4\r\nC1=5\r\nC2=6\r\n"
                               "D1=7\r\nD2=8\r\nDocType=9\r\n";
        QTest::newRow("caa") << caa << "caa";
        QTest::newRow("caa missing a key") << QByteArray(caa).replace("D2=", "D3=") << "";
        QTest::newRow("caa too long") << caa + QByteArray(3 * 1024, ' ') << "";
    }
    void contentTests() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QCOMPARE(打开文件判断文件类型(Write(dir.filePath("f"), bytes)), kind);
    }

    // A missing file, a directory and an empty path each give an empty string instead of an error.
    void unusualPaths() {
        QTemporaryDir dir;
        QCOMPARE(打开文件判断文件类型(dir.filePath("missing.pdf")), QString());
        QCOMPARE(打开文件判断文件类型(dir.path()), QString());
        QCOMPARE(打开文件判断文件类型(QString()), QString());
        const QString pdf = Write(dir.filePath("a.pdf"), "%PDF-1.7 rest");
        QCOMPARE(打开文件判断文件类型("file://" + pdf), QStringLiteral("pdf"));
        // The path is taken as it is: "a.pdf " is another file than "a.pdf".
        QCOMPARE(打开文件判断文件类型(pdf + " "), QString());
        QCOMPARE(打开文件判断文件类型(Write(dir.filePath("b.pdf "), "%PDF-1.7")), QStringLiteral("pdf"));

        // A named pipe would block a reader: it is no file to look into.
        const QString fifo = dir.filePath("pipe.pdf");
        // mkfifo is run as an outside program. Where it fails, the pipe check is skipped;
        // otherwise the call must return empty instead of blocking.
        if (QProcess::execute("mkfifo", {fifo}) == 0)
            QCOMPARE(打开文件判断文件类型(fifo), QString());

        const QString locked = Write(dir.filePath("locked.pdf"), "%PDF-1.4");
        // Clearing every permission bit should make the open fail. The probe below detects
        // accounts that can read the file anyway.
        QFile::setPermissions(locked, {});
        QFile probe(locked);
        if (probe.open(QIODevice::ReadOnly)) QSKIP("running with rights that read any file");
        QCOMPARE(打开文件判断文件类型(locked), QString());
    }

    // A 4 GiB sparse file is told from its first bytes and its tail, not read whole.
    void hugeSparseFile() {
        QTemporaryDir dir;
        const qint64 size = 4LL * 1024 * 1024 * 1024;
        QFile pdf(dir.filePath("big.pdf"));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.5");
        // resize extends the file with a hole, so no 4 GiB is written. Filesystems that refuse it
        // skip the test.
        if (!pdf.resize(size)) QSKIP("no room for a sparse file here");
        pdf.close();
        QFile tagged(dir.filePath("big.mp3"));
        QVERIFY(tagged.open(QIODevice::WriteOnly));
        QVERIFY(tagged.resize(size));
        // The three tag bytes go 128 bytes before the end, as in the small ID3v1 row.
        QVERIFY(tagged.seek(size - 128));
        tagged.write("TAG");
        tagged.close();

        QElapsedTimer timer;
        timer.start();
        QCOMPARE(打开文件判断文件类型(pdf.fileName()), QStringLiteral("pdf"));
        QCOMPARE(打开文件判断文件类型(tagged.fileName()), QStringLiteral("mp3"));
        // Both calls must finish within one second together, which only holds if the detection
        // reads the start and the tail and not the whole file. The failure message prints the
        // elapsed milliseconds.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    }

    void correctRowType() {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/";
        DownloadList list;
        // 0: a web page saved as pdf while paper.htm is taken; 1: PDF in upper case is right;
        // 2: placeholder type; 3: unknown content; 4: no file; 5: name ending in a space.
        Write(folder + "paper.pdf", kWebPage);
        Write(folder + "paper.htm", "keep me");
        list.AddRow("0", "paper", "pdf", folder, {});
        Write(folder + "upper.PDF", "%PDF-1.4");
        list.AddRow("1", "upper", "PDF", folder, {});
        Write(folder + "again.xxx", "%PDF-1.4");
        list.AddRow("2", "again", "xxx", folder, {});
        Write(folder + "plain.pdf", QByteArray(50, 'q'));
        list.AddRow("3", "plain", "pdf", folder, {});
        list.AddRow("4", "gone", "pdf", folder, {});
        Write(folder + "space .pdf", kWebPage);
        list.AddRow("5", "space ", "pdf", folder, {});

        // Entry r is CorrectRowType's result for row r, matching the six cases in the comment
        // above.
        const bool expected[] = {true, false, true, false, false, true};
        for (int r = 0; r < list.count(); ++r) QCOMPARE(CorrectRowType(list, r), expected[r]);

        // paper.htm was taken, so the web page got the next counter-marked name, with a four-digit
        // counter. The existing paper.htm keeps its bytes.
        QCOMPARE(Cell(list, 0, ColName), QStringLiteral("paper[0001]"));
        QCOMPARE(Cell(list, 0, ColType), QStringLiteral("htm"));
        QVERIFY(QFile::exists(folder + "paper[0001].htm"));
        QVERIFY(!QFile::exists(folder + "paper.pdf"));
        QFile kept(folder + "paper.htm");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
        // An upper-case PDF type whose content is a PDF is left as it is, so the type comparison
        // ignores case.
        QCOMPARE(Cell(list, 1, ColType), QStringLiteral("PDF"));
        // The placeholder type is replaced by the detected one, and the file on disk is renamed to
        // match the path the row now gives.
        QCOMPARE(list.RowFilePath(2), folder + "again.pdf");
        QVERIFY(QFile::exists(folder + "again.pdf"));
        // Content the detection cannot type leaves the row's type untouched.
        QCOMPARE(Cell(list, 3, ColType), QStringLiteral("pdf"));
        // The row keeps finding its file when the name ends in a space.
        QVERIFY(QFile::exists(list.RowFilePath(5)));
        // A second run changes nothing.
        for (int r = 0; r < list.count(); ++r) QVERIFY(!CorrectRowType(list, r));
    }

    void correctionStaysInsideTheRowFolder() {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("rows"));
        const QString outside = Write(dir.filePath("victim.pdf"), kWebPage);
        const QString savedCwd = QDir::currentPath();
        // With the working directory at the temporary root, a row with no folder would resolve
        // "victim.pdf" to the planted file. The row must still not touch it.
        QDir::setCurrent(dir.path());
        DownloadList list;
        list.AddRow("a", "victim", "pdf", "", {});                      // no folder
        list.AddRow("b", "../victim", "pdf", dir.filePath("rows"), {}); // climbs out
        list.AddRow("c", "", "", dir.filePath("rows"), {});             // names the folder
        // Each row returns false: no folder, a name with "../", or an empty name under a folder.
        for (int r = 0; r < list.count(); ++r) QVERIFY(!CorrectRowType(list, r));
        QDir::setCurrent(savedCwd);
        QVERIFY(QFile::exists(outside));
        QVERIFY(!QFile::exists(dir.filePath("victim.htm")));
    }

    // Anything under the new name takes it, a folder too: the file gets the next free name
    // and the folder is left as it was.
    void folderUnderTheNewNameIsPassedOver() {
        QTemporaryDir dir;
        Write(dir.filePath("paper.pdf"), kWebPage);
        // A directory named paper.htm with content inside blocks that name just as a file would.
        QVERIFY(QDir().mkpath(dir.filePath("paper.htm/inside")));
        DownloadList list;
        list.AddRow("k", "paper", "pdf", dir.path(), {});
        QVERIFY(CorrectRowType(list, 0));
        QCOMPARE(Cell(list, 0, ColName), QStringLiteral("paper[0001]"));
        QCOMPARE(Cell(list, 0, ColType), QStringLiteral("htm"));
        QVERIFY(QFile::exists(dir.filePath("paper[0001].htm")));
        QVERIFY(!QFile::exists(dir.filePath("paper.pdf")));
        // The folder and its subfolder are still there after the rename.
        QVERIFY(QDir(dir.filePath("paper.htm/inside")).exists());
    }

    // The numbering of a taken name works on the first 100 characters of a long name.
    void longNameIsShortenedWhenTaken() {
        QTemporaryDir dir;
        const QString name(251, u'n'); // 251 + ".pdf" is the longest name the system allows
        Write(dir.filePath(name + ".pdf"), kWebPage);
        Write(dir.filePath(name + ".htm"), "taken");
        DownloadList list;
        list.AddRow("k", name, "pdf", dir.path(), {});
        QVERIFY(CorrectRowType(list, 0));
        // The result is the 100-character cut with no counter, because that shorter name with
        // ".htm" is free in the folder.
        QCOMPARE(Cell(list, 0, ColName), QString(100, u'n'));
        QVERIFY(QFile::exists(list.RowFilePath(0)));
    }

    void correctionCommand() {
        TestContext t;
        QTemporaryDir dir;
        DownloadList list;
        DownloadRunState state;
        检查并纠正磁盘文件类型(list, state, t.dialogs);
        // On an empty list the command returns without any message.
        QVERIFY(t.dialogs.messages.isEmpty()); // an empty list shows nothing

        for (const char* n : {"a", "b", "c"}) {
            Write(dir.filePath(QString(n) + ".pdf"), kWebPage);
            list.AddRow(n, n, "pdf", dir.path(), {});
        }
        Write(dir.filePath("d.pdf"), "%PDF");
        list.AddRow("d", "d", "pdf", dir.path(), {});

        // While the scheduler timer runs, the command only shows the busy guard and corrects
        // nothing: row 0 still has pdf.
        state.schedulerTimer()->start();
        检查并纠正磁盘文件类型(list, state, t.dialogs);
        QCOMPARE(t.dialogs.messageTexts(), QStringList{kBusyGuardMessage});
        QCOMPARE(t.dialogs.messages.last().icon, MessageIcon::Information);
        QCOMPARE(Cell(list, 0, ColType), QStringLiteral("pdf"));
        state.schedulerTimer()->stop();

        BusyTransfers busy;
        busy.instances = 1;
        // A running transfer instance also counts as busy and adds a second guard message.
        state.setTransfers(&busy);
        检查并纠正磁盘文件类型(list, state, t.dialogs);
        QCOMPARE(t.dialogs.messages.size(), 2);
        busy.instances = 0;

        检查并纠正磁盘文件类型(list, state, t.dialogs);
        // Only the three web pages are corrected and counted. d.pdf is a real PDF and is left out.
        QCOMPARE(t.dialogs.messages.last().text, QStringLiteral("纠正文件类型：3个."));
        QCOMPARE(t.dialogs.messages.last().icon, MessageIcon::Information);
    }

    void openFileCommand() {
        TestContext t;
        QTemporaryDir dir;
        // With no file answers queued the dialog counts as cancelled, and no message is shown.
        打开文件判断类型(t.dialogs); // cancelled
        QVERIFY(t.dialogs.messages.isEmpty());
        t.dialogs.fileAnswers = {Write(dir.filePath("x.dat"), "%PDF-1.4"),
                                 Write(dir.filePath("y.dat"), "nothing to see here")};
        // Each call takes the next queued answer: first the PDF, then the text the detection
        // cannot type.
        打开文件判断类型(t.dialogs);
        打开文件判断类型(t.dialogs);
        QCOMPARE(t.dialogs.messageTexts(), (QStringList{QStringLiteral("文件类型为：pdf"),
                                                        QStringLiteral("目前还无法判断。")}));
    }

    void existenceCheck() {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("gone"));
        Write(dir.filePath("here.pdf"), "%PDF");
        DownloadList list;
        list.AddRow("1", "here", "pdf", dir.path() + "/", {});
        list.AddRow("2", "x", "pdf", dir.filePath("gone") + "/", {});
        list.AddRow("3", "x", "pdf", "", {});
        // Row 1 is marked completed before its folder is deleted. The check must then flag it
        // while leaving its status as it was.
        list.setStatus(0, RowStatus::Completed);
        SetCell(list, 0, ColPercent, "100%");
        list.setStatus(1, RowStatus::Completed);
        QDir(dir.filePath("gone")).removeRecursively();
        检查文件是否存在(list);
        // Row 0's file exists, so its percent cell keeps "100%".
        QCOMPARE(Cell(list, 0, ColPercent), QStringLiteral("100%"));
        QCOMPARE(Cell(list, 1, ColPercent), QStringLiteral("不存在"));
        QCOMPARE(list.status(1), RowStatus::Completed);
        // A row with an empty folder is marked 不存在 as well, whatever its status.
        QCOMPARE(Cell(list, 2, ColPercent), QStringLiteral("不存在"));
    }
};

PELDORA_TEST_MAIN(FileTypeCheckTest)
#include "tst_filetypecheck.moc"
