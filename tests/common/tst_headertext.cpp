/*
 * Checks the header-text helpers: finding the Content-Disposition value in a raw response header
 * block, taking a file extension from that value, decoding the extended `filename*` form, cleaning
 * header text, cutting text to a UTF-8 byte count, and taking the root of an address. Each table
 * slot feeds its twin, which makes one exact comparison. The last slot runs every helper on
 * hostile text and only requires each call to return.
 */
#include "common/HeaderText.h"
#include "support/TestContext.h"

#include <QtTest>

using namespace peldora;

class HeaderTextTest : public QObject {
    Q_OBJECT
private slots:
    void contentDisposition_data() {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("value");
        // The name is matched on its own line and the value is trimmed of the spaces on both
        // sides.
        QTest::newRow("found, trimmed") << "HTTP/1.1 200 OK\r\nContent-Type: a/b\r\n"
                                           "Content-Disposition:   attachment; filename=a.pdf  \r\n"
                                        << "attachment; filename=a.pdf";
        QTest::newRow("any case") << "HTTP/1.1 200 OK\r\nCONTENT-DISPOSITION: inline\r\n" << "inline";
        QTest::newRow("leading spaces on the line") << "x\r\n  content-disposition:x" << "x";
        // Only the first matching line is used; later repeats are ignored.
        QTest::newRow("first line wins") << "content-disposition: a\r\ncontent-disposition: b" << "a";
        // The name must be followed directly by the colon, so a longer name or a space before the
        // colon gives no match.
        QTest::newRow("longer header name") << "Content-Dispositions: a\r\n" << "";
        QTest::newRow("space before colon") << "Content-Disposition : a\r\n" << "";
        // Lines are split only at CRLF, so with LF alone the block is one line starting "HTTP" and
        // nothing matches.
        QTest::newRow("LF only is one line") << "HTTP/1.1 200\nContent-Disposition: a" << "";
        QTest::newRow("none") << "HTTP/1.1 200 OK\r\n\r\n" << "";
        QTest::newRow("empty") << "" << "";
    }
    void contentDisposition() {
        QFETCH(QString, block);
        QFETCH(QString, value);
        QCOMPARE(从网络文件Header获取ContentDisposition(block), value);
    }

    void extension_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("ext");
        QTest::newRow("case kept") << "attachment; filename=report.PDF" << "PDF";
        QTest::newRow("last dot") << "attachment; filename=data.tar.gz" << "gz";
        // The extension takes letters only and ends at the digit, so "pdf1" gives "pdf".
        QTest::newRow("cut at non-letter") << "filename=a.pdf1" << "pdf";
        // Eleven letters is too many and gives no extension, while five letters is taken.
        QTest::newRow("eleven letters") << "filename=a.abcdefghijk" << "";
        QTest::newRow("five letters") << "filename=a.abcde" << "abcde";
        QTest::newRow("no dot") << "filename=report" << "";
        // The quotes are removed and the value ends at the semicolon, so the dot in "size=10" is
        // never reached.
        QTest::newRow("quoted, parameter after") << "attachment; filename=\"my.paper.pdf\"; size=10"
                                                 << "pdf";
        QTest::newRow("single quotes") << "filename='x.doc'" << "doc";
        // The key is matched in any case, while the extension keeps the case it was sent in.
        QTest::newRow("name key any case") << "FileName=x.Txt" << "Txt";
        // The extended form wins when it decodes (RFC 6266), whatever the plain name says.
        QTest::newRow("extended form only") << "attachment; filename*=UTF-8''a.pdf" << "pdf";
        QTest::newRow("extended wins") << "attachment; filename=\"a.doc\"; filename*=UTF-8''%E8%AE%BA.pdf"
                                       << "pdf";
        // The extended form wins wherever it stands, and a language tag between the two single
        // quotes is allowed.
        QTest::newRow("extended first, still wins") << "filename*=utf-8'ja'b.rtf; filename=b.doc" << "rtf";
        QTest::newRow("extended Latin-1") << "filename*=ISO-8859-1''caf%E9.Txt" << "Txt";
        // In each of these rows the extended form fails to decode, so the plain filename's "doc"
        // is used instead.
        QTest::newRow("bad escape: plain name") << "filename*=UTF-8''a%G1.pdf; filename=a.doc" << "doc";
        QTest::newRow("invalid UTF-8: plain name") << "filename*=UTF-8''%FF.pdf; filename=a.doc" << "doc";
        QTest::newRow("unknown charset: plain name") << "filename*=KOI8-R''a.pdf; filename=a.doc" << "doc";
        QTest::newRow("no quotes marks: plain name") << "filename*=a.pdf; filename=a.doc" << "doc";
        // The extension comes from the last dot of the decoded name, whatever separators or NUL
        // come before it.
        QTest::newRow("escaped slash and NUL") << "filename*=UTF-8''..%2F..%2Fx%00.pdf" << "pdf";
        QTest::newRow("trailing semicolon") << "attachment; filename=\"x.pdf\";" << "pdf";
        QTest::newRow("no filename") << "inline" << "";
        // "y.pdf" belongs to another parameter; the filename value "abc" has no dot, so the
        // extension is empty.
        QTest::newRow("dot inside later parameter only") << "filename=abc; x=y.pdf" << "";
        // The tab and line-break characters are removed first, so "p\tdf" reads as "pdf".
        QTest::newRow("tab and CR removed") << "filename=a.p\tdf\r\n" << "pdf";
    }
    void extension() {
        QFETCH(QString, value);
        QFETCH(QString, ext);
        QCOMPARE(从下载头信息ContentDisposition获取文件名(value), ext);
    }

    void extendedFileName_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name"); // "-" when it does not decode
        QTest::newRow("UTF-8") << "attachment; filename*=UTF-8''%E8%AE%BA%E6%96%87.pdf" << "论文.pdf";
        // Decoding changes nothing else: %2F and %00 come back as a real slash and a NUL, left for
        // later cleaning.
        QTest::newRow("separators and NUL kept as sent")
            << "filename*=UTF-8''..%2F..%2Fx%00.pdf" << QStringLiteral("../../x") + QChar(0) + ".pdf";
        QTest::newRow("quoted value") << "filename*=\"UTF-8''a.pdf\"" << "a.pdf";
        // A semicolon inside the quotes does not end the plain parameter, so the extended one
        // after it is still found.
        QTest::newRow("semicolon inside quotes") << "filename=\"a;b\"; filename*=UTF-8''c.pdf" << "c.pdf";
        QTest::newRow("right-to-left override") << "filename*=UTF-8''a%E2%80%AEfdp.exe"
                                                << QStringLiteral("a\u202Efdp.exe");
        // A cut escape, an empty value and a raw space each make the whole extended form fail.
        QTest::newRow("cut escape") << "filename*=UTF-8''a%4" << "-";
        QTest::newRow("empty") << "filename*=UTF-8''" << "-";
        QTest::newRow("raw space") << "filename*=UTF-8''a b.pdf" << "-";
        QTest::newRow("absent") << "attachment; filename=a.pdf" << "-";
    }
    void extendedFileName() {
        QFETCH(QString, value);
        QFETCH(QString, name);
        const std::optional<QString> got = ExtendedFileName(value);
        // An empty optional is shown as "-", so both outcomes fit in one text column.
        QCOMPARE(got.value_or(QStringLiteral("-")), name);
    }

    void cleanHeaderText() {
        // Outer spaces are trimmed, and CR, LF, tab and NUL are removed everywhere in the text.
        QCOMPARE(CleanHeaderText(QStringLiteral("  a\r\nb\tc\rd\ne") + QChar(0) + "f  "),
                 QStringLiteral("abcdef"));
        // The no-break space is neither trimmed nor removed.
        QCOMPARE(CleanHeaderText(QStringLiteral("\u00a0x\u00a0")), QStringLiteral("\u00a0x\u00a0"));
    }

    void leftBytes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("result");
        QTest::newRow("short ascii unchanged") << QString(199, u'a') << 200 << QString(199, u'a');
        QTest::newRow("ascii cut") << QString(250, u'a') << 200 << QString(200, u'a');
        // A CJK character takes three bytes here: 66 of them fit into 200 bytes.
        QTest::newRow("cjk cut on a character") << QString(150, u'中') << 200 << QString(66, u'中');
        // 'a' is one byte and the next character three, 4 in all; one more would make 7, past the
        // limit of 5.
        QTest::newRow("mixed never splits") << "a" + QString(10, u'中') << 5 << QStringLiteral("a中");
        // "ab" is 2 bytes and the pair needs 4 more, 6 in all, so the pair is dropped whole rather
        // than split.
        QTest::newRow("pair kept whole") << QStringLiteral("ab😀") << 5 << QStringLiteral("ab");
        QTest::newRow("zero") << "abc" << 0 << "";
        // The text itself is cut, never re-encoded: nothing in it is replaced or dropped.
        QTest::newRow("lone surrogate kept")
            << QStringLiteral("a") + QChar(0xD800) << 200 << QStringLiteral("a") + QChar(0xD800);
        QTest::newRow("leading BOM kept") << QChar(0xFEFF) + QStringLiteral("ab") << 200
                                          << QChar(0xFEFF) + QStringLiteral("ab");
    }
    void leftBytes() {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QFETCH(QString, result);
        QCOMPARE(LeftBytesAnsi(text, bytes), result);
        // Beyond the exact result, every row's output must fit the byte count once encoded as
        // UTF-8.
        QVERIFY(LeftBytesAnsi(text, bytes).toUtf8().size() <= bytes);
    }

    void urlRoot_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("root");
        // The root is the scheme, "://" and the host; the path is dropped.
        QTest::newRow("path") << "https://www.jstage.jst.go.jp/article/x/_pdf" << "https://www.jstage.jst.go.jp";
        QTest::newRow("port kept") << "http://127.0.0.1:8080/a/b" << "http://127.0.0.1:8080";
        QTest::newRow("no path") << "http://host" << "http://host";
        // With an empty host nothing is cut and the address comes back whole.
        QTest::newRow("empty host") << "http:///x" << "http:///x";
        // Without a scheme, a slash fourth from the start cuts the address there, while a slash
        // third from the start leaves it whole.
        QTest::newRow("no scheme, slash at 4") << "abc/def" << "abc";
        QTest::newRow("no scheme, slash at 3") << "ab/cd" << "ab/cd";
        QTest::newRow("empty") << "" << "";
    }
    void urlRoot() {
        QFETCH(QString, address);
        QFETCH(QString, root);
        QCOMPARE(GetUrlRoot(address), root);
    }

    // Arbitrary text never crashes or hangs any of the helpers.
    void badInput() {
        QString big(100000, u'x');
        big[500] = QChar(0);
        big[501] = QChar(0xD800); // unpaired surrogate
        big[70000] = u'\r';
        const QString texts[] = {QString(), big, QString(QChar(0xDC00)), QStringLiteral("\x01\x02\x7f")};
        for (const QString& t : texts) {
            从网络文件Header获取ContentDisposition(t);
            从下载头信息ContentDisposition获取文件名(t);
            CleanHeaderText(t);
            // Only LeftBytesAnsi's byte cap is checked; each of the other calls just has to
            // return.
            QVERIFY(LeftBytesAnsi(t, 200).toUtf8().size() <= 200);
            GetUrlRoot(t);
        }
    }
};

PELDORA_TEST_MAIN(HeaderTextTest)
#include "tst_headertext.moc"
