// The copy dialog's pass with real files: the five same-name rules, the renaming copy, the
// stop in the middle, copies written aside, moves that never lose a source, the folder history.
#include "context/SaveLocation.h"
#include "context/SettingsStore.h"
#include "support/GzipBytes.h"
#include "support/TestContext.h"
#include "tools/CopyFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {

// The flush comes before setFileTime so that no buffered write lands after the time is set and
// moves it back to now. With the default invalid time the file keeps whatever time the write gave
// it. A failed QVERIFY here returns only from this helper.
void WriteBytes(const QString& path, const QByteArray& bytes, const QDateTime& time = {}) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.flush();
    if (time.isValid()) f.setFileTime(time, QFileDevice::FileModificationTime);
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Only files are listed, hidden ones included and folders left out, sorted by name, so expected
// lists must be written in name order.
QStringList Files(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The most memory the process has held so far, in bytes (0 where the system does not say).
qint64 PeakMemory() {
    // VmHWM is given in kB. For example "VmHWM:   123456 kB" becomes "123456 kB" after mid(6) and
    // trimming, its first word is 123456, and 123456 * 1024 = 126418944 bytes. Without /proc or
    // that line the result is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// These are two distinct modification times. Sources get kTime1 unless told otherwise, so a
// destination stamped kTime2 differs from them in time alone.
const QDateTime kTime1 = QDateTime(QDate(2020, 5, 1), QTime(10, 0, 0));
const QDateTime kTime2 = QDateTime(QDate(2021, 6, 2), QTime(11, 0, 0));

// Each test builds a fresh Rig over its own TestContext. src and dst end in a slash so names can
// be appended directly, and they and form depend on t being declared first.
struct Rig {
    TestContext t;
    QString src = t.dir() + QStringLiteral("/src/");
    QString dst = t.dir() + QStringLiteral("/dst/");
    CopyMoveForm form{t.ctx()};
    Rig() {
        QDir().mkpath(src);
        QDir().mkpath(dst);
        // load runs before folderText is set, so the destination used is always dst, whatever load
        // brought in.
        form.load();
        form.folderText = dst;
    }
    // The file is written with the given time, and sources then grows in call order, which is the
    // order the pass works through.
    void add(const QString& name, const QByteArray& bytes, const QDateTime& time = kTime1) {
        WriteBytes(src + name, bytes, time);
        form.sources << CopySource::File(src + name);
    }
};

} // namespace

// Each slot with a matching _data slot runs once per row added there.
class CopyFilesTest : public QObject {
    Q_OBJECT
private slots:
    void splitPath_data();
    void splitPath();
    void sameNameRules_data();
    void sameNameRules();
    void renamingCopy_data();
    void renamingCopy();
    void passKeepsSettingsHistoryAndMessage();
    void sourcesMissingOrInPlaceAreLeftOut();
    void stopInTheMiddle();
    void folderThatCannotBeCreated();
    void failedCopyLeavesNoTruncatedFile();
    void moveDeletesOnlyWithAnIdenticalCopy();
    void moveThroughALinkKeepsTheFile_data();
    void moveThroughALinkKeepsTheFile();
    void linksInTheDestination_data();
    void linksInTheDestination();
    void encodedCacheBodyInPieces();
};

// Per these rows, input is trimmed and the folder keeps its trailing slash, or is empty with none.
// A suffix of up to six characters counts as an extension: "abcdef" does, "verylong" stays in the
// base. A name that is only a dot-suffix stays whole.
void CopyFilesTest::splitPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ext");
    QTest::newRow("plain") << "/a/b/report.pdf" << "/a/b/" << "report" << "pdf";
    QTest::newRow("spaces trimmed") << " /a/x .pdf " << "/a/" << "x" << "pdf";
    QTest::newRow("long extension") << "/a/x.verylong" << "/a/" << "x.verylong" << "";
    QTest::newRow("six is an extension") << "/a/x.abcdef" << "/a/" << "x" << "abcdef";
    QTest::newRow("no dot") << "/a/README" << "/a/" << "README" << "";
    QTest::newRow("dot only") << "/a/.pdf" << "/a/" << ".pdf" << "";
    QTest::newRow("no folder") << "f.txt" << "" << "f" << "txt";
}

void CopyFilesTest::splitPath() {
    QFETCH(QString, path);
    const CopyPathParts parts = SplitCopyPath(path);
    QTEST(parts.folder, "folder");
    QTEST(parts.base, "base");
    QTEST(parts.extension, "ext");
}

// Rule meanings as these rows pin them: 1 keeps the old file, 2 overwrites, and 3 always writes a
// numbered copy. Rule 4 overwrites only when length and time both match, otherwise it numbers.
// Rule 5 overwrites when the length matches, whatever the time. "SOURCE" and "OTHER!" are both 6
// bytes and "OLD" is 3, so in "5 same length" the 6-byte match overwrites despite kTime2.
void CopyFilesTest::sameNameRules_data() {
    QTest::addColumn<int>("rule");
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QDateTime>("existingTime");
    // What the folder holds afterwards: file names and their contents, in name order.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<QByteArray>>("contents");
    using B = QList<QByteArray>;
    QTest::newRow("1 skip") << 1 << QByteArray("OLD") << kTime1 << QStringList{"a.pdf"}
                            << B{"OLD"};
    QTest::newRow("2 overwrite") << 2 << QByteArray("OLD") << kTime1 << QStringList{"a.pdf"}
                                 << B{"SOURCE"};
    QTest::newRow("3 rename") << 3 << QByteArray("SOURCE") << kTime1
                              << QStringList{"a.pdf", "a[001].pdf"} << B{"SOURCE", "SOURCE"};
    QTest::newRow("4 same length and time") << 4 << QByteArray("OTHER!") << kTime1
                                            << QStringList{"a.pdf"} << B{"SOURCE"};
    QTest::newRow("4 same length, other time") << 4 << QByteArray("OTHER!") << kTime2
                                               << QStringList{"a.pdf", "a[001].pdf"}
                                               << B{"OTHER!", "SOURCE"};
    QTest::newRow("4 other length, same time") << 4 << QByteArray("OLD") << kTime1
                                               << QStringList{"a.pdf", "a[001].pdf"}
                                               << B{"OLD", "SOURCE"};
    QTest::newRow("5 same length") << 5 << QByteArray("OTHER!") << kTime2
                                   << QStringList{"a.pdf"} << B{"SOURCE"};
    QTest::newRow("5 other length") << 5 << QByteArray("OLD") << kTime1
                                    << QStringList{"a.pdf", "a[001].pdf"} << B{"OLD", "SOURCE"};
}

void CopyFilesTest::sameNameRules() {
    QFETCH(int, rule);
    QFETCH(QByteArray, existing);
    QFETCH(QDateTime, existingTime);
    QFETCH(QStringList, files);
    QFETCH(QList<QByteArray>, contents);
    Rig r;
    r.add(QStringLiteral("a.pdf"), "SOURCE", kTime1);
    WriteBytes(r.dst + QStringLiteral("a.pdf"), existing, existingTime);
    // opIndex holds the rule number itself, 1 to 5, as the rows supply it.
    r.form.opIndex = rule;
    // Run with false, this pass is expected to leave no message box, which the last check
    // confirms.
    r.form.执行(false);
    QCOMPARE(Files(r.dst), files);
    // contents pairs with files by index, so both columns follow the name order Files returns.
    for (int i = 0; i < files.size(); ++i) QCOMPARE(ReadBytes(r.dst + files[i]), contents[i]);
    // Every copy keeps its source's time, so copying the same file again counts as the same.
    for (const QString& f : files)
        if (ReadBytes(r.dst + f) == "SOURCE")
            QCOMPARE(QFileInfo(r.dst + f).lastModified(), kTime1);
    QVERIFY(r.t.dialogs.messages.isEmpty());
}

// Per these rows, a trailing numeric [n] on the source name is dropped before a free name is
// chosen. Free names then take a three-digit counter, [001], [002] and so on. Non-numeric or bare
// bracket text stays part of the base, and a name without extension takes the counter at its end.
void CopyFilesTest::renamingCopy_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("written");
    QTest::newRow("counter dropped") << "report[2].pdf" << QStringList{"report[2].pdf"}
                                     << "report.pdf";
    QTest::newRow("first number") << "report[2].pdf" << QStringList{"report[2].pdf", "report.pdf"}
                                  << "report[001].pdf";
    QTest::newRow("next number")
        << "report[2].pdf" << QStringList{"report[2].pdf", "report.pdf", "report[001].pdf"}
        << "report[002].pdf";
    QTest::newRow("not a number") << "data[x].txt" << QStringList{"data[x].txt"}
                                  << "data[x][001].txt";
    QTest::newRow("bracket only") << "[7].txt" << QStringList{"[7].txt"} << "[7][001].txt";
    QTest::newRow("no extension") << "notes" << QStringList{"notes"} << "notes[001]";
}

void CopyFilesTest::renamingCopy() {
    QFETCH(QString, name);
    QFETCH(QStringList, present);
    QFETCH(QString, written);
    Rig r;
    r.add(name, "NEW");
    // Each listed name is planted in dst with "PRESENT", and only when it is not there already, so
    // none is written twice.
    for (const QString& p : present)
        if (!QFileInfo::exists(r.dst + p)) WriteBytes(r.dst + p, "PRESENT");
    r.form.opIndex = 3;
    r.form.执行(false);
    // Example: "report[2].pdf" with report[2].pdf and report.pdf present drops the counter to
    // report.pdf, which is taken, so the copy lands in report[001].pdf.
    QCOMPARE(ReadBytes(r.dst + written), QByteArray("NEW"));
    for (const QString& p : present) QCOMPARE(ReadBytes(r.dst + p), QByteArray("PRESENT"));
}

// The destination is two levels deep and does not exist yet, so the pass must create both folders
// before copying under rule 2.
void CopyFilesTest::passKeepsSettingsHistoryAndMessage() {
    Rig r;
    r.add(QStringLiteral("one.pdf"), "1");
    r.add(QStringLiteral("two.txt"), "22");
    const QString dest = r.t.dir() + QStringLiteral("/new/deeper");
    r.form.folderText = dest;
    r.form.opIndex = 2;
    int progressSeen = 0;
    QStringList shown;
    // Every changed signal is sampled: the highest progress value, each non-empty announced file,
    // and the running caption while the pass is live.
    connect(&r.form, &CopyMoveForm::changed, this, [&] {
        progressSeen = std::max(progressSeen, r.form.progressValue);
        if (!r.form.currentFile.isEmpty()) shown << r.form.currentFile;
        if (r.form.running()) QCOMPARE(r.form.command1Caption(), QStringLiteral("停止"));
    });
    r.form.执行(true);
    QCOMPARE(Files(dest), (QStringList{"one.pdf", "two.txt"}));
    QCOMPARE(shown, (QStringList{"one.pdf", "two.txt"}));
    QCOMPARE(progressSeen, 2);
    QCOMPARE(r.form.progressValue, 0);
    QCOMPARE(r.form.command1Caption(), QStringLiteral("开始"));
    QCOMPARE(r.t.dialogs.messageTexts(), QStringList{kCopyDoneMessage});
    QCOMPARE(r.t.dialogs.messages.first().icon, MessageIcon::Information);
    // The folder, the rule and the history are kept for next time.
    QCOMPARE(r.t.settings.ReadSetting(keys::kCopyMove, keys::kTargetFolder, {}), dest + u'/');
    QCOMPARE(r.t.settings.ReadSetting(keys::kCopyMove, keys::kOpIndex, {}), QStringLiteral("2"));
    QStringList history;
    LoadComboFromFile(history, SaveListPath(r.t.ctx()));
    QCOMPARE(history, QStringList{dest + u'/'});
    // A second form over the same context reads back the folder, the rule and the history, showing
    // that load restores what the pass saved.
    CopyMoveForm again(r.t.ctx());
    again.load();
    QCOMPARE(again.folderText, dest + u'/');
    QCOMPARE(again.opIndex, 2);
    QCOMPARE(again.history, history);
}

// A source that no longer exists and one named ".hidden" are both expected to drop out of sources,
// which leaves nothing to copy.
void CopyFilesTest::sourcesMissingOrInPlaceAreLeftOut() {
    Rig r;
    r.form.sources << CopySource::File(r.src + QStringLiteral("gone.pdf"));
    r.add(QStringLiteral(".hidden"), "h");
    r.form.执行(true);
    // Nothing left to copy: the pass ends without a message.
    QVERIFY(r.form.sources.isEmpty());
    QVERIFY(r.t.dialogs.messages.isEmpty());

    // The second run names a source that already sits in the destination; under rule 3 it would
    // otherwise turn into here[001].pdf.
    WriteBytes(r.dst + QStringLiteral("here.pdf"), "HERE");
    r.form.sources << CopySource::File(r.dst + QStringLiteral("here.pdf"));
    r.form.opIndex = 3;
    r.form.执行(true);
    QCOMPARE(Files(r.dst), QStringList{"here.pdf"}); // passed by, not copied onto itself
    QCOMPARE(r.t.dialogs.messageTexts(), QStringList{kCopyDoneMessage});
}

// Each source holds ten copies of its digit, so a wrong or partial copy shows in the content.
void CopyFilesTest::stopInTheMiddle() {
    Rig r;
    for (int i = 1; i <= 5; ++i) r.add(QStringLiteral("f%1.bin").arg(i), QByteArray(10, char('0' + i)));
    // "停止" pressed while the third file is announced: the pass ends before copying it.
    r.t.pump.onPump = [&] {
        if (r.form.currentFile == QStringLiteral("f3.bin")) r.form.执行(true);
    };
    r.form.执行(true);
    QCOMPARE(Files(r.dst), (QStringList{"f1.bin", "f2.bin"}));
    QCOMPARE(ReadBytes(r.dst + QStringLiteral("f2.bin")), QByteArray(10, '2'));
    QVERIFY(!r.form.running());
    QCOMPARE(r.form.command1Caption(), QStringLiteral("开始"));
    QCOMPARE(r.form.sources.size(), 5); // the stop press left the list alone
    QCOMPARE(r.t.dialogs.messageTexts(), QStringList{kCopyDoneMessage});
}

// plainfile is a regular file, so no folder can be made beneath it. The pass reports the critical
// error, clears folderText and is no longer running.
void CopyFilesTest::folderThatCannotBeCreated() {
    Rig r;
    r.add(QStringLiteral("a.pdf"), "A");
    WriteBytes(r.t.dir() + QStringLiteral("/plainfile"), "x");
    r.form.folderText = r.t.dir() + QStringLiteral("/plainfile/sub");
    r.form.执行(true);
    QCOMPARE(r.t.dialogs.messageTexts().last(), kCreateFolderError);
    QCOMPARE(r.t.dialogs.messages.last().icon, MessageIcon::Critical);
    QVERIFY(r.form.folderText.isEmpty());
    QVERIFY(!r.form.running());
}

// short.bin holds 10 bytes.
void CopyFilesTest::failedCopyLeavesNoTruncatedFile() {
    Rig r;
    WriteBytes(r.src + QStringLiteral("short.bin"), "0123456789");
    // A source whose bytes run out early (a cache entry cut off after it was listed).
    CopySource cut = CopySource::File(r.src + QStringLiteral("short.bin"));
    cut.name = QStringLiteral("paper.pdf");
    // Offset 4 with length 100 asks for bytes 4 to 103, but only 6 remain, so CopySourceTo returns
    // false for both targets. The existing paper.pdf keeps its content and no new.pdf or leftover
    // file appears.
    cut.offset = 4;
    cut.length = 100;
    WriteBytes(r.dst + QStringLiteral("paper.pdf"), "KEEP ME");
    QVERIFY(!CopySourceTo(cut, r.dst + QStringLiteral("paper.pdf")));
    QVERIFY(!CopySourceTo(cut, r.dst + QStringLiteral("new.pdf")));
    QCOMPARE(ReadBytes(r.dst + QStringLiteral("paper.pdf")), QByteArray("KEEP ME"));
    QCOMPARE(Files(r.dst), QStringList{"paper.pdf"}); // no half file, no temporary left
    // A range inside the file copies exactly that range, under the source's name.
    cut.length = 3;
    r.form.sources = {cut};
    r.form.opIndex = 2;
    r.form.执行(false);
    QCOMPARE(ReadBytes(r.dst + QStringLiteral("paper.pdf")), QByteArray("456"));
}

// Under rule 1 all three sources meet a different case. moved.pdf has no file waiting, so it is
// copied and removed. kept.pdf meets different content, so it is skipped and its source stays.
// twin.pdf meets identical content, so it is skipped yet its source is deleted.
void CopyFilesTest::moveDeletesOnlyWithAnIdenticalCopy() {
    Rig r;
    r.form.moveMode = true;
    QCOMPARE(r.form.caption(), QStringLiteral("移动文件..."));
    r.add(QStringLiteral("moved.pdf"), "M");
    r.add(QStringLiteral("kept.pdf"), "NEW");
    r.add(QStringLiteral("twin.pdf"), "SAME");
    WriteBytes(r.dst + QStringLiteral("kept.pdf"), "DIFFERENT");
    WriteBytes(r.dst + QStringLiteral("twin.pdf"), "SAME");
    r.form.opIndex = 1; // skip: the files in place stay
    r.form.执行(true);
    QCOMPARE(r.t.dialogs.messageTexts(), QStringList{kMoveDoneMessage});
    QCOMPARE(Files(r.src), QStringList{"kept.pdf"}); // its copy differs: the source stays
    QCOMPARE(ReadBytes(r.dst + QStringLiteral("kept.pdf")), QByteArray("DIFFERENT"));
    QCOMPARE(ReadBytes(r.dst + QStringLiteral("moved.pdf")), QByteArray("M"));
    QCOMPARE(ReadBytes(r.dst + QStringLiteral("twin.pdf")), QByteArray("SAME"));
}

void CopyFilesTest::moveThroughALinkKeepsTheFile_data() {
    QTest::addColumn<bool>("linkedFolder");
    QTest::addColumn<int>("rule");
    QTest::newRow("a link to the file, rule 1") << false << 1;
    QTest::newRow("a link to the folder, rule 4") << true << 4;
    QTest::newRow("a link to the folder, rule 2") << true << 2;
}

// The destination reaches the source itself through a link: the "copy" found there is the
// source, so the move deletes nothing and says which files it left.
void CopyFilesTest::moveThroughALinkKeepsTheFile() {
    // Two setups are covered. With a folder link, linked/ is the src folder itself. With a file
    // link, linked/only.pdf points at the source file. Either way, reading the destination reads
    // the source, so the source must survive with its content, and the pass reports it with
    // SameFileMessage before the move-done message.
    QFETCH(bool, linkedFolder);
    QFETCH(int, rule);
    Rig r;
    r.form.moveMode = true;
    r.form.opIndex = rule;
    r.add(QStringLiteral("only.pdf"), "ONLY COPY");
    const QString destination = r.t.dir() + QStringLiteral("/linked/");
    if (linkedFolder) {
        QVERIFY(QFile::link(r.src, r.t.dir() + QStringLiteral("/linked")));
    } else {
        QVERIFY(QDir().mkpath(destination));
        QVERIFY(QFile::link(r.src + QStringLiteral("only.pdf"), destination + QStringLiteral("only.pdf")));
    }
    r.form.folderText = destination;
    r.form.执行(true);
    QCOMPARE(ReadBytes(r.src + QStringLiteral("only.pdf")), QByteArray("ONLY COPY"));
    QCOMPARE(r.t.dialogs.messageTexts(),
             (QStringList{CopyMoveForm::SameFileMessage({QStringLiteral("only.pdf")}), kMoveDoneMessage}));
}

void CopyFilesTest::linksInTheDestination_data() {
    QTest::addColumn<int>("rule");
    for (int rule = 1; rule <= 5; ++rule) QTest::addRow("rule %d", rule) << rule;
}

// The destination holds links, to a file of the user's elsewhere and to nothing. No rule
// writes through either: a copy replaces the link itself or takes another name.
void CopyFilesTest::linksInTheDestination() {
    // a.pdf links to a real file outside the rig and b.pdf links to a path that does not exist.
    // Afterwards the outside file must be unchanged, and no nowhere.pdf may appear beside it.
    QFETCH(int, rule);
    Rig r;
    QTemporaryDir outside;
    const QString victim = outside.path() + QStringLiteral("/victim.pdf");
    const QString nowhere = outside.path() + QStringLiteral("/nowhere.pdf");
    WriteBytes(victim, "VICTIM", kTime1);
    QVERIFY(QFile::link(victim, r.dst + QStringLiteral("a.pdf")));
    QVERIFY(QFile::link(nowhere, r.dst + QStringLiteral("b.pdf")));
    r.add(QStringLiteral("a.pdf"), "SOURCE", kTime1);
    r.add(QStringLiteral("b.pdf"), "SOURCE", kTime1);
    r.form.opIndex = rule;
    r.form.执行(false);

    QCOMPARE(ReadBytes(victim), QByteArray("VICTIM"));
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
             QStringList{"victim.pdf"});
    int copies = 0;
    // A link may stay only pointing where it did. Every non-link must hold "SOURCE". Rule 1 skips
    // both names, giving 0 copies, and every other rule makes 2, by replacing the link or by
    // numbering.
    for (const QFileInfo& f : QDir(r.dst).entryInfoList(QDir::Files | QDir::System | QDir::Hidden)) {
        if (f.isSymLink()) {
            QVERIFY(f.symLinkTarget() == victim || f.symLinkTarget() == nowhere);
            continue;
        }
        QCOMPARE(ReadBytes(f.filePath()), QByteArray("SOURCE"));
        ++copies;
    }
    QCOMPARE(copies, rule == 1 ? 0 : 2);
}

// A gzip cache entry is inflated piece by piece: a small entry that inflates hugely never sits
// in memory whole and, past the size a copy may reach, is not copied at all; an ordinary
// encoded entry copies exactly.
void CopyFilesTest::encodedCacheBodyInPieces() {
    // text is 17 bytes repeated 200000 times, 3400000 bytes. The "HEAD" prefix is skipped by
    // offset 4, and CopySourceLength must report the inflated size, not the compressed one.
    Rig r;
    const QByteArray text = QByteArray("an ordinary page ").repeated(200'000);
    WriteBytes(r.src + QStringLiteral("entry_0"), "HEAD" + GzipBytes(text));
    CopySource page = CopySource::File(r.src + QStringLiteral("entry_0"));
    page.name = QStringLiteral("page.htm");
    page.offset = 4;
    page.contentEncoding = "gzip";
    QCOMPARE(CopySourceLength(page), text.size());

    // The encoded entry stays under 1 MiB on disk, checked next, while the comment above has it
    // inflating past the copy limit.
    const QByteArray bomb = GzipBytes({}, kMaxCopiedBodyBytes + (1 << 20));
    QVERIFY(bomb.size() < 1 << 20);
    WriteBytes(r.src + QStringLiteral("bomb_0"), bomb);
    CopySource huge = CopySource::File(r.src + QStringLiteral("bomb_0"));
    huge.name = QStringLiteral("huge.htm");
    huge.length = bomb.size();
    huge.contentEncoding = "gzip";
    // Same-named files at the destination: the length rules read the bodies too.
    WriteBytes(r.dst + QStringLiteral("page.htm"), "OLD");
    WriteBytes(r.dst + QStringLiteral("huge.htm"), "OLD");
    r.form.sources = {page, huge};
    // Rule 5 compares lengths with the 3-byte "OLD". The 3400000-byte page differs and goes to
    // page[001].htm, while the over-limit entry is not copied, so huge.htm keeps "OLD".
    r.form.opIndex = 5;
    const qint64 before = PeakMemory();
    r.form.执行(false);
    // Peak growth over the pass must stay under 64 MiB. The check is skipped where PeakMemory
    // gives 0.
    if (before > 0) QVERIFY2(PeakMemory() - before < (64 << 20), "a body was held whole");
    QCOMPARE(Files(r.dst), (QStringList{"huge.htm", "page.htm", "page[001].htm"}));
    QCOMPARE(ReadBytes(r.dst + QStringLiteral("page[001].htm")), text);
    QCOMPARE(ReadBytes(r.dst + QStringLiteral("huge.htm")), QByteArray("OLD"));
}

PELDORA_TEST_MAIN(CopyFilesTest)
#include "tst_copyfiles.moc"
