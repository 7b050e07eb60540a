/*
 * Checks the file-name and path helpers: cleaning a name, removing line breaks, taking a name from
 * a web address, splitting a name from its extension, telling files from folders, building a
 * folder path piece by piece, and finding a free numbered path. Each table-driven check has a
 * `_data` slot that fills rows and a slot of the same stem that fetches the columns and compares.
 * The checks that touch the disk work inside a QTemporaryDir, which is removed when it leaves
 * scope. Touch makes the empty files those checks need.
 */
#include "common/FileHelpers.h"
#include "common/PathSeparator.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace peldora;

namespace {
// Creates an empty file, or truncates one, and closes it when f leaves scope; a failed open
// returns from this helper only, so the calling check goes on.
void Touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}
} // namespace

// QtTest runs each private slot as one check, and it feeds a slot named X_data's rows to X one at
// a time.
class FileHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void sanitize_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");
        // The reserved characters /, :, * and ? go, then the leading and trailing dots, leaving
        // "abc".
        QTest::newRow("reserved and dots") << "..a/b:c*?.." << "abc";
        QTest::newRow("all reserved") << "\\/:*?\"<>|x" << "x";
        QTest::newRow("line break joins") << "Deep\r\nLearning" << "DeepLearning";
        // A name of dots alone cleans to empty; CreateFolderPath treats such a piece as bad
        // further down.
        QTest::newRow("only dots") << "...." << "";
        QTest::newRow("spaces stay") << " a b " << " a b ";
        QTest::newRow("inner dots stay") << "a.b.pdf" << "a.b.pdf";
        // ASCII is one byte a character in UTF-8, so 250 characters are cut to the 200-byte limit.
        QTest::newRow("ascii cut to 200") << QString(250, u'a') << QString(200, u'a');
        // Each of these characters takes three UTF-8 bytes: 66 × 3 = 198 fits, and a 67th would
        // need 201.
        QTest::newRow("cjk within 200 bytes") << QString(150, u'中') << QString(66, u'中');
        // Names are cut on characters: a pair is never split, and the cut leaves no dot at the
        // end, so a second pass changes nothing.
        QTest::newRow("pair not split by the cut")
            << QString(199, u'a') + QStringLiteral("😀b") << QString(199, u'a');
        // The cut keeps 198 'a' and two dots, exactly 200 bytes; the dots are then stripped
        // because they now end the name.
        QTest::newRow("dots the cut exposes go")
            << QString(198, u'a') + QStringLiteral("..b") << QString(198, u'a');
        // Web titles carry lone surrogates; no file system takes them, and they used to come
        // back as "?".
        QTest::newRow("lone surrogates dropped")
            << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00)
            << QStringLiteral("ab");
        // Format characters (a byte-order mark, the right-to-left override that makes
        // "fdp.exe" read as "exe.pdf", zero-width marks) are dropped before the dots are.
        QTest::newRow("leading BOM dropped, no hidden name")
            << QChar(0xFEFF) + QStringLiteral(".x") << QStringLiteral("x");
        // Every format character is dropped, but the inner dot before "exe" stays.
        QTest::newRow("bidi and format characters")
            << QStringLiteral("a") + QChar(0x202E) + QStringLiteral("fdp") + QChar(0x200B) +
                   QChar(0x2066) + QStringLiteral(".exe") + QChar(0x200F)
            << QStringLiteral("afdp.exe");
        // Only the tab, ESC and DEL characters themselves go; the printable "[0m" that followed
        // ESC is kept.
        QTest::newRow("control characters") << QStringLiteral("a\tb\x1b[0m\x7f") << "ab[0m";
        // Device names get a leading underscore in any case, with or without a type or a number,
        // while a longer name that merely starts like one is left alone.
        QTest::newRow("device names") << "CON" << "_CON";
        QTest::newRow("device name with type") << "nul.pdf" << "_nul.pdf";
        QTest::newRow("numbered device") << "Com7.x" << "_Com7.x";
        QTest::newRow("not a device") << "console.pdf" << "console.pdf";
    }
    void sanitize() {
        QFETCH(QString, text);
        QFETCH(QString, clean);
        QCOMPARE(SanitizeFileName(text), clean);
    }

    void removeLineBreaks() {
        // CR, LF and NUL are each removed outright, not turned into spaces, so the pieces join
        // with nothing between them.
        QCOMPARE(RemoveLineBreaks(QStringLiteral("a\r\nb\rc\nd") + QChar(0) + "e"), QStringLiteral("abcde"));
    }

    void nameFromAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("strip");
        QTest::addColumn<QString>("name");
        QTest::newRow("address") << "https://h/a/b/paper.pdf" << false << "paper.pdf";
        // Stripping drops only the last extension: "paper.v2.pdf" becomes "paper.v2".
        QTest::newRow("stripped") << "https://h/a/b/paper.v2.pdf" << true << "paper.v2";
        // With no dot in the last piece, stripping leaves it whole.
        QTest::newRow("no dot stays whole") << "https://h/a/_pdf" << true << "_pdf";
        // An address ending in a slash has an empty last piece, so the name is empty.
        QTest::newRow("trailing slash") << "https://h/a/" << false << "";
        // The spaces around the last piece are trimmed before ".pdf" is stripped, giving "x".
        QTest::newRow("trimmed") << "https://h/a/ x.pdf " << true << "x";
        QTest::newRow("backslashes split") << "https://h/a\\b\\paper.pdf" << false << "paper.pdf";
    }
    void nameFromAddress() {
        QFETCH(QString, address);
        QFETCH(bool, strip);
        QFETCH(QString, name);
        QCOMPARE(FileNameFromAddress(address, strip), name);
    }

    void splitNameAndExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "/d/paper.pdf" << "pdf" << "paper";
        QTest::newRow("no dot") << "/d/paper" << "" << "paper";
        // Six letters is the longest extension taken; the seven-letter case below leaves the whole
        // last piece as the name.
        QTest::newRow("six-letter ext") << "/d/a.abcdef" << "abcdef" << "a";
        QTest::newRow("seven is no ext") << "/d/a.abcdefg" << "" << "a.abcdefg";
        QTest::newRow("last dot") << "/d/a.tar.gz" << "gz" << "a.tar";
        // Only the last piece is split, so the dot in the folder "d.x" is never read as the
        // extension's dot.
        QTest::newRow("backslashes split") << "C:\\d.x\\paper.pdf" << "pdf" << "paper";
    }
    void splitNameAndExtension() {
        QFETCH(QString, path);
        QFETCH(QString, ext);
        QFETCH(QString, name);
        // The pair comes back extension first, then name, and the binding names follow that order.
        const auto [e, n] = SplitNameAndExtension(path);
        QCOMPARE(e, ext);
        QCOMPARE(n, name);
    }

    void existence() {
        QTemporaryDir dir;
        const QString file = dir.path() + "/a.pdf";
        Touch(file);
        QVERIFY(FileExists(file));
        // A path the program built is taken as it is: "a " and "a" are two files.
        QVERIFY(!FileExists("  " + file + "  "));
        Touch(dir.path() + "/b ");
        QVERIFY(FileExists(dir.path() + "/b "));
        QVERIFY(!FileExists(dir.path() + "/b"));
        // An upper-case file-address prefix is taken off and the local path behind it is checked.
        QVERIFY(FileExists("FILE://" + file));
        // A folder is not a file, even though it exists.
        QVERIFY(!FileExists(dir.path()));
        QVERIFY(!FileExists(""));
        QFile::setPermissions(file, QFileDevice::Permissions());
        QVERIFY(FileExists(file)); // unreadable files still exist
        QVERIFY(FolderExists(dir.path()));
        QVERIFY(!FolderExists(file));
        QVERIFY(!FolderExists("   "));
        QVERIFY(FolderExists("a:" + PathSepText()));
    }

    void createFolderPath() {
        QTemporaryDir dir;
        const QString base = dir.path();
        QStringList errors;
        const auto report = [&](const QString& m) { errors << m; };
        // Missing parent folders are made along the way, and the returned path has no trailing
        // separator.
        QCOMPARE(CreateFolderPath(base + "/x/y/", report), base + "/x/y");
        QVERIFY(QFileInfo(base + "/x/y").isDir());
        // A doubled separator counts as one: the folder typed is made, not its parent.
        QCOMPARE(CreateFolderPath(base + "/p//q//", report), base + "/p/q");
        QVERIFY(QFileInfo(base + "/p/q").isDir());
        // Pieces are cleaned.
        QCOMPARE(CreateFolderPath(base + "/a:b*c", report), base + "/abc");
        QVERIFY(errors.isEmpty());
        // A piece that cleans to nothing is reported and the walk stops.
        QCOMPARE(CreateFolderPath(base + "/ok/..../z", report), base + "/ok");
        QCOMPARE(errors, QStringList{kBadFolderNameMessage});
        QVERIFY(!QFileInfo(base + "/ok/z").exists());
        errors.clear();
        // "//" has no usable piece, so nothing is made, the result is empty and one message is
        // reported.
        QCOMPARE(CreateFolderPath("//", report), QString());
        QCOMPARE(errors, QStringList{kBadFolderNameMessage});
    }

    void createFolderPathFailures() {
        QTemporaryDir dir;
        const QString file = dir.path() + "/plain";
        Touch(file);
        // A file where a folder is wanted, and a place nobody may create folders in.
        QCOMPARE(CreateFolderPath(file + "/sub", {}), QString());
        QVERIFY(!QFileInfo(file + "/sub").exists());
        // The kernel's /proc file system lets no folder be created in it.
        QCOMPARE(CreateFolderPath("/proc/peldora-no/such", {}), QString());
        QCOMPARE(CreateFolderPath("", {}), QString());
        QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // The 100000-character piece is cleaned down to 200 bytes before the folder is made.
        CreateFolderPath(dir.path() + "/" + QString(100000, u'a'), {});
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(),
                 before.size() + 1); // one folder named with the 200-byte cut, nothing else
    }

    void uniqueNumberedPath() {
        QTemporaryDir dir;
        const QString d = dir.path() + "/";
        // A free name comes back unchanged, with no counter.
        QCOMPARE(UniqueNumberedPath(d + "a.htm"), d + "a.htm");
        Touch(d + "a.htm");
        Touch(d + "a[0001].htm");
        // The counter is four digits in brackets before the extension; [0001] is taken, so the
        // next free one is [0002].
        QCOMPARE(UniqueNumberedPath(d + "a.htm"), d + "a[0002].htm");
        // A counter already in the name is replaced, not stacked.
        QCOMPARE(UniqueNumberedPath(d + "a[0001].htm"), d + "a[0002].htm");
        Touch(d + "noext");
        QCOMPARE(UniqueNumberedPath(d + "noext"), d + "noext[0001]");
        Touch(d + "x[ab].pdf");
        // "[ab]" is not a four-digit counter, so it stays part of the name and a counter is added
        // after it.
        QCOMPARE(UniqueNumberedPath(d + "x[ab].pdf"), d + "x[ab][0001].pdf");
        const QString longBase = QString(120, u'b');
        Touch(d + longBase + ".pdf");
        // The 120-letter base is cut to 100 letters; that shorter name is free, so no counter is
        // added.
        QCOMPARE(UniqueNumberedPath(d + longBase + ".pdf"), d + QString(100, u'b') + ".pdf");
    }

    void badInput() {
        // A long text with a NUL and an unpaired surrogate placed early, so the cleaning sees both
        // before any cut.
        QString big(100000, u'x');
        big[10] = QChar(0);
        big[11] = QChar(0xD800);
        const QString texts[] = {QString(), big, QStringLiteral("\x01\x02"), QString(QChar(0xDFFF))};
        for (const QString& t : texts) {
            // Every helper must return on these texts, but only the 200-byte cap and non-existence
            // are checked.
            QVERIFY(SanitizeFileName(t).toUtf8().size() <= 200);
            RemoveLineBreaks(t);
            FileNameFromAddress(t, true);
            SplitNameAndExtension(t);
            QVERIFY(!FileExists(t));
            FolderExists(t);
            UniqueNumberedPath(t);
        }
    }
};

PELDORA_TEST_MAIN(FileHelpersTest)
#include "tst_filehelpers.moc"
