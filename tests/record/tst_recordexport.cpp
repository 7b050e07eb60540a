// The RIS and BibTeX exports read back by parsers of each format that this program does not
// include: citation-js's RIS plugin (npm, installed into the build tree by the test command) and
// Debian's bibtexparser. Records full of hostile text must come back field by field.
#include "common/TextFiles.h"
#include "record/RecordExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace peldora;

namespace {

// The hostile text every field is made of: TeX and RIS specials, quotes, line breaks, CJK, emoji.
const QString kHostile = QStringLiteral(
    "A {b}} }{ %1 & #2 _x_ \\alpha \"quoted\" 'single' ~^$ @article{k, 日本語 😀\n"
    "ER  - \r\nTY  - JOUR\tend");
// What a value becomes on one line: line breaks and tabs as single spaces.
QString OneLine(QString s) {
    // Each carriage return, line feed and tab becomes a space; simplified() then trims the ends
    // and collapses runs, so "a\r\n b" becomes "a   b" and then "a b", the form a value takes once
    // written on one line.
    return s.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\t'), QLatin1Char(' '))
        .simplified();
}

// The order matters: the tests read the full entry at index 0, the bare one at 1 and the one
// sharing the full entry's key at 2.
QList<RecordEntry> Entries() {
    RecordEntry full;
    // The row title differs from the record's title so the tests can see that the record's title
    // is the one written.
    full.title = QStringLiteral("The row's title, not written");
    ArticleRecord& r = full.record;
    r.title = QStringLiteral("Title: ") + kHostile;
    // The first two names split into family and given; the last two must come back whole as
    // literals, which the tests check at indices 2 and 3.
    r.authors = {QStringLiteral("Taikan OKI"), QStringLiteral("山田 太郎"),
                 QStringLiteral("{Brace} & Co. #1 100% \\ \"Q\" 😀"), QStringLiteral("Study GROUP 2")};
    r.journal = QStringLiteral("J. ") + kHostile;
    r.volume = QStringLiteral("E98.D");
    r.issue = QStringLiteral("3,4");
    r.firstPage = QStringLiteral("I_1");
    r.lastPage = QStringLiteral("I_6");
    r.year = QStringLiteral("2020");
    r.date = QStringLiteral("2020/11/05");
    // The DOI carries characters special to both formats and must read back unchanged.
    r.doi = QStringLiteral("10.1234/a_b(c)<d>;e%7");
    r.articlePage = QStringLiteral(
        "https://www.jstage.jst.go.jp/article/x/76/2/76_I_1/_article/-char/ja?a=1&b=%7E_~#frag");
    r.keywords = {QStringLiteral("k{1}"), QStringLiteral("100% sure"), QStringLiteral("a_b"),
                  QStringLiteral("日本 😀")};
    // The abstract holds a paragraph break and a line shaped like a BibTeX entry opening, which
    // must stay inside the value.
    r.abstract = QStringLiteral("Abstract\n\n") + kHostile + QStringLiteral("\n@misc{x,}");
    r.language = QStringLiteral("ja");
    // The path holds spaces, separators and specials; both the RIS L1 tag and the BibTeX file
    // field must return it whole.
    full.filePath = QStringLiteral("/tmp/dir with space/a%b_c;d:e\\f [x] 日本 😀.pdf");

    // With only the row title set, the RIS entry carries just TI and TY and the BibTeX entry just
    // its key, type and title.
    RecordEntry bare; // what an entry without blocks has: the row's title only
    bare.title = QStringLiteral("Bare {entry}\nwith a break");

    // Its key base equals the full entry's, so it takes the suffix a; its single first page reads
    // back without a dash.
    RecordEntry sameKey; // same first author, year and first word as the full one
    sameKey.title = QStringLiteral("Title again");
    sameKey.record.authors = {QStringLiteral("Taikan OKI")};
    sameKey.record.year = QStringLiteral("2020");
    sameKey.record.firstPage = QStringLiteral("e123");
    return {full, bare, sameKey};
}

// What the real site's pages give: names in every romanised form, a cover page without a last
// page, a title with a character no file name holds, a whole date, and a file whose name lost
// that character (two spaces where it was).
RecordEntry SitePageEntry() {
    RecordEntry e;
    // The row title is the file-safe form; the export writes the record's title with its "<",
    // which the tests compare.
    e.title = QStringLiteral("Thermal response of CFRP panels when p  0.05"); // the file-safe name
    ArticleRecord& r = e.record;
    r.title = QStringLiteral("Thermal response of CFRP panels when p < 0.05");
    // Capitals after the given name, capitals first, comma order, an initial and Japanese order
    // all occur; SiteAuthors lists the split each must give, in this order.
    r.authors = {QStringLiteral("K. Kimura"), QStringLiteral("Satoshi Kato"),
                 QStringLiteral("PHAM Thai Nam"), QStringLiteral("Taikan OKI"),
                 QStringLiteral("Kimura, Ken"), QStringLiteral("山田 太郎")};
    r.journal = QStringLiteral("Journal of the Society of Naval Architects of Japan");
    r.volume = QStringLiteral("79");
    // A first page with no last page: the RIS record must have no EP tag and both readers give
    // "Cover1" alone.
    r.firstPage = QStringLiteral("Cover1");
    r.year = QStringLiteral("1988");
    r.date = QStringLiteral("1988/09/25");
    e.filePath = QStringLiteral("/tmp/papers/Thermal response of CFRP panels when p  0.05.pdf");
    return e;
}

// A timeout, crash or non-zero exit logs the program's error output and returns an empty array,
// which each caller turns into a failed check with a hint.
QByteArray Run(const QString& program, const QStringList& args, const QString& nodePath = {}) {
    QProcess p;
    if (!nodePath.isEmpty()) {
        // The system environment is copied first so the child still finds its usual paths; only
        // NODE_PATH is added, letting node load modules from the build tree.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"), nodePath);
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << program << args << p.readAllStandardError();
        return {};
    }
    return p.readAllStandardOutput();
}

// Turns a string list into the JSON array shape the RIS reader gives for a repeated tag.
QJsonArray Strings(const QStringList& list) {
    QJsonArray out;
    for (const QString& s : list) out.append(s);
    return out;
}

// The family/given object the readers give for a split name; Literal gives the shape for a name
// kept whole.
QJsonObject Person(const QString& family, const QString& given) {
    return {{QStringLiteral("family"), family}, {QStringLiteral("given"), given}};
}
QJsonObject Literal(const QString& literal) { return {{QStringLiteral("literal"), literal}}; }

// "PHAM Thai Nam" is expected as Pham with Thai Nam, and the comma form as family then given,
// matching the splitter's rules.
QJsonArray SiteAuthors() {
    return {Person("Kimura", "K."),  Person("Kato", "Satoshi"),
                              Person("Pham", "Thai Nam"), Person("Oki", "Taikan"),
                              Person("Kimura", "Ken"),  Person("山田", "太郎")};
}


} // namespace

class RecordExportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void risReadsBackFieldByField();
    void bibtexReadsBackFieldByField();
    void sitePageRecordReadsBack();
    void everyValueStaysOnItsLine();
    void valueWrittenExactly_data();
    void valueWrittenExactly();

private:
    // The temporary directory lives as long as the test object, so files written by one slot stay
    // readable until it ends.
    QTemporaryDir m_dir;
    // An empty path on a failed write lets each caller stop with a clear check instead of running
    // a reader on nothing.
    QString write(const QString& name, const QStringList& lines) {
        const QString path = m_dir.filePath(name);
        const TextWriteResult w = WriteTextLines(path, lines);
        return w.ok ? path : QString();
    }
};

// Every slot writes into m_dir, so the run stops here if no temporary directory could be made.
void RecordExportTest::initTestCase() {
    QVERIFY(m_dir.isValid());
}

// The reader script prints one JSON object: "raw" holds each entry's tags as read and "csl" the
// same entries as CSL items.
void RecordExportTest::risReadsBackFieldByField() {
    const QString path = write(QStringLiteral("out.ris"), RisLines(Entries()));
    QVERIFY(!path.isEmpty());
    const QByteArray json =
        Run(QStringLiteral("node"), {QStringLiteral(PELDORA_RECORD_READERS "/read_ris.js"), path},
            QStringLiteral(PELDORA_NPM_DIR "/node_modules"));
    QVERIFY2(!json.isEmpty(), "citation-js could not read the file (is it installed?)");
    const QJsonObject out = QJsonDocument::fromJson(json).object();
    const QJsonArray raw = out.value(QStringLiteral("raw")).toArray();
    const QJsonArray csl = out.value(QStringLiteral("csl")).toArray();
    QCOMPARE(raw.size(), 3);
    QCOMPARE(csl.size(), 3);

    const ArticleRecord r = Entries().first().record;
    const QJsonObject item = csl.at(0).toObject();
    QCOMPARE(item.value("type").toString(), QStringLiteral("article-journal"));
    // The title is compared with its one-line form, since a RIS value cannot span lines.
    QCOMPARE(item.value("title").toString(), OneLine(r.title));
    QCOMPARE(item.value("author").toArray(),
             (QJsonArray{Person("Oki", "Taikan"), Person("山田", "太郎"),
                         Literal(r.authors.at(2)), Literal(r.authors.at(3))}));
    QCOMPARE(item.value("container-title").toString(), OneLine(r.journal));
    QCOMPARE(item.value("volume").toString(), r.volume);
    QCOMPARE(item.value("issue").toString(), r.issue);
    // The reader joins SP and EP with one dash; BibTeX pages use a double dash instead.
    QCOMPARE(item.value("page").toString(), QStringLiteral("I_1-I_6"));
    QCOMPARE(item.value("DOI").toString(), r.doi);
    QCOMPARE(item.value("URL").toString(), r.articlePage);
    QCOMPARE(item.value("keyword").toString(), r.keywords.join(QLatin1Char(',')));
    QCOMPARE(item.value("abstract").toString(), OneLine(r.abstract));
    // The zero-padded date "2020/11/05" must come back as the numbers 2020, 11 and 5.
    QCOMPARE(item.value("issued").toObject().value("date-parts").toArray(),
             (QJsonArray{QJsonArray{2020, 11, 5}}));
    const QJsonObject tags = raw.at(0).toObject();
    QCOMPARE(tags.value("TY").toString(), QStringLiteral("JOUR"));
    QCOMPARE(tags.value("PY").toString(), r.year);
    QCOMPARE(tags.value("SP").toString(), r.firstPage);
    QCOMPARE(tags.value("EP").toString(), r.lastPage);
    // Each keyword is written as its own KW line, so the raw tag is a list in order, while the CSL
    // field joins them with commas.
    QCOMPARE(tags.value("KW").toArray(), Strings(r.keywords));
    QCOMPARE(tags.value("LA").toString(), r.language);
    QCOMPARE(tags.value("L1").toString(), Entries().first().filePath);

    // The bare entry: its row title and nothing else.
    const QJsonObject bare = raw.at(1).toObject();
    // QJsonObject keeps its keys sorted, so TI comes before TY whatever order the file wrote them
    // in.
    QCOMPARE(bare.keys(), (QStringList{"TI", "TY"}));
    // The line break in the row title is written as a single space.
    QCOMPARE(bare.value("TI").toString(), QStringLiteral("Bare {entry} with a break"));
    QCOMPARE(csl.at(2).toObject().value("page").toString(), QStringLiteral("e123"));
}

// The Python reader prints a JSON array with one object per entry, its key in ID and its type in
// ENTRYTYPE.
void RecordExportTest::bibtexReadsBackFieldByField() {
    const QString path = write(QStringLiteral("out.bib"), BibTeXLines(Entries()));
    QVERIFY(!path.isEmpty());
    const QByteArray json = Run(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral(PELDORA_RECORD_READERS "/read_bibtex.py"), path});
    QVERIFY2(!json.isEmpty(), "bibtexparser could not read the file (is it installed?)");
    const QJsonArray entries = QJsonDocument::fromJson(json).array();
    QCOMPARE(entries.size(), 3);

    const RecordEntry full = Entries().first();
    const ArticleRecord& r = full.record;
    const QJsonObject e = entries.at(0).toObject();
    QCOMPARE(e.value("ENTRYTYPE").toString(), QStringLiteral("article"));
    QCOMPARE(e.value("ID").toString(), QStringLiteral("Oki2020Title"));
    QCOMPARE(e.value("author").toArray(),
             (QJsonArray{Person("Oki", "Taikan"), Person("山田", "太郎"),
                         Literal(r.authors.at(2)), Literal(r.authors.at(3))}));
    QCOMPARE(e.value("title").toString(), OneLine(r.title));
    QCOMPARE(e.value("journal").toString(), OneLine(r.journal));
    QCOMPARE(e.value("year").toString(), r.year);
    QCOMPARE(e.value("volume").toString(), r.volume);
    QCOMPARE(e.value("number").toString(), r.issue);
    QCOMPARE(e.value("pages").toString(), QStringLiteral("I_1--I_6"));
    QCOMPARE(e.value("doi").toString(), r.doi);
    QCOMPARE(e.value("url").toString(), r.articlePage);
    QCOMPARE(e.value("keywords").toString(), r.keywords.join(QStringLiteral(", ")));
    QCOMPARE(e.value("abstract").toString(), OneLine(r.abstract));
    QCOMPARE(e.value("language").toString(), r.language);
    // The reader splits the file field into description, path and type; the description is written
    // empty.
    QCOMPARE(e.value("file").toArray(), (QJsonArray{"", full.filePath, "PDF"}));

    const QJsonObject bare = entries.at(1).toObject();
    // With no author and no year the key is just the first title word.
    QCOMPARE(bare.value("ID").toString(), QStringLiteral("Bare"));
    QCOMPARE(bare.value("title").toString(), QStringLiteral("Bare {entry} with a break"));
    // Only three keys come back, so the bare entry writes no empty fields.
    QCOMPARE(bare.size(), 3); // ID, ENTRYTYPE, title
    const QJsonObject again = entries.at(2).toObject();
    // The third entry's base key repeats the first's, so it takes the suffix a.
    QCOMPARE(again.value("ID").toString(), QStringLiteral("Oki2020Titlea"));
    QCOMPARE(again.value("pages").toString(), QStringLiteral("e123"));
}

void RecordExportTest::sitePageRecordReadsBack() {
    const RecordEntry e = SitePageEntry();
    const QString ris = write(QStringLiteral("site.ris"), RisLines({e}));
    const QJsonObject out = QJsonDocument::fromJson(
        Run(QStringLiteral("node"), {QStringLiteral(PELDORA_RECORD_READERS "/read_ris.js"), ris},
            QStringLiteral(PELDORA_NPM_DIR "/node_modules"))).object();
    const QJsonObject item = out.value(QStringLiteral("csl")).toArray().at(0).toObject();
    const QJsonObject tags = out.value(QStringLiteral("raw")).toArray().at(0).toObject();
    QCOMPARE(item.value("author").toArray(), SiteAuthors());
    QCOMPARE(item.value("title").toString(), e.record.title);
    QCOMPARE(item.value("page").toString(), QStringLiteral("Cover1"));
    QCOMPARE(item.value("issued").toObject().value("date-parts").toArray(),
             (QJsonArray{QJsonArray{1988, 9, 25}}));
    // The raw DA value keeps the RIS form with a trailing slash after the day.
    QCOMPARE(tags.value("DA").toString(), QStringLiteral("1988/09/25/"));
    QVERIFY(!tags.contains("EP"));
    QCOMPARE(tags.value("L1").toString(), e.filePath);

    const QString bib = write(QStringLiteral("site.bib"), BibTeXLines({e}));
    const QJsonObject b = QJsonDocument::fromJson(
        Run(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(PELDORA_RECORD_READERS "/read_bibtex.py"), bib})).array().at(0).toObject();
    // The key takes the family of the first author, given as an initial and a family name.
    QCOMPARE(b.value("ID").toString(), QStringLiteral("Kimura1988Thermal"));
    QCOMPARE(b.value("author").toArray(), SiteAuthors());
    QCOMPARE(b.value("title").toString(), e.record.title);
    QCOMPARE(b.value("pages").toString(), QStringLiteral("Cover1"));
    QCOMPARE(b.value("year").toString(), QStringLiteral("1988"));
    // The month is written as a plain number from the date, 09 becoming 9.
    QCOMPARE(b.value("month").toString(), QStringLiteral("9"));
    QCOMPARE(b.value("file").toArray(), (QJsonArray{"", e.filePath, "PDF"}));
}

void RecordExportTest::everyValueStaysOnItsLine() {
    // Every RIS line is a tag line or the blank line after "ER"; every BibTeX line opens an
    // entry, is one field or closes the entry, with balanced braces.
    static const QRegularExpression risLine(QStringLiteral("^[A-Z][A-Z0-9]  - .*$"));
    for (const QString& line : RisLines(Entries())) {
        QVERIFY2(line.isEmpty() || risLine.match(line).hasMatch(), qPrintable(line));
        QVERIFY(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
    }
    for (const QString& line : BibTeXLines(Entries())) {
        QVERIFY(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
        if (line.isEmpty() || line == QStringLiteral("}")) continue;
        // The running depth must never drop below zero; it ends at 0 for a field line and at 1
        // only for the line opening an entry, whose brace the closing "}" line ends.
        int depth = 0;
        for (const QChar c : line) {
            depth += c == u'{' ? 1 : c == u'}' ? -1 : 0;
            QVERIFY2(depth >= 0, qPrintable(line));
        }
        // A field line is indented two spaces and ends with "},", so no value may end the line
        // early.
        const bool field = line.startsWith(QStringLiteral("  ")) && line.endsWith(QStringLiteral("},"));
        QVERIFY2(depth == 0 || (depth == 1 && line.startsWith(QStringLiteral("@article{"))),
                 qPrintable(line));
        QVERIFY2(field || depth == 1, qPrintable(line));
    }
}

// Each row gives a title and DOI and the exact text expected in the BibTeX title and doi fields
// and in the RIS TI line.
void RecordExportTest::valueWrittenExactly_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("doi");
    QTest::addColumn<QString>("bibtexTitle");
    QTest::addColumn<QString>("bibtexDoi");
    QTest::addColumn<QString>("risTitle");
    // Parsers forgive a lost or doubled space; the file should not need forgiving.
    QTest::newRow("blank right after an escaped character")
        << QStringLiteral("50%\n of _\t_") << QStringLiteral("a{\nb}")
        << QStringLiteral("50\\% of \\_ \\_") << QStringLiteral("a%7B%20b%7D")
        << QStringLiteral("50% of _ _");
    // Ends are trimmed, runs collapsed, U+2028 and U+0085 count as blanks and DEL is removed; each
    // remaining DOI space becomes %20.
    QTest::newRow("blanks at the ends and in runs")
        << QStringLiteral(" \t\r\n A  \u2028B\u0085 C\x7f ") << QStringLiteral("\n10.1/x y  z ")
        << QStringLiteral("A B C") << QStringLiteral("10.1/x%20y%20z") << QStringLiteral("A B C");
    // In BibTeX, braces become text commands and "&" is escaped, while the ideographic space, CJK
    // and emoji pass through; the DOI's backslash becomes %5C.
    QTest::newRow("CJK and emoji against escapes")
        << QStringLiteral("日本{語}😀&\u3000x") << QStringLiteral("日本\\😀")
        << QStringLiteral("日本\\textbraceleft{}語\\textbraceright{}😀\\&\u3000x")
        << QStringLiteral("日本%5C😀") << QStringLiteral("日本{語}😀&\u3000x");
    // The lone high surrogate is written as U+FFFD; an empty DOI means no doi line at all.
    QTest::newRow("a lone surrogate becomes the replacement character")
        << (QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("_b")) << QString()
        << QStringLiteral("a\uFFFD\\_b") << QString() << QStringLiteral("a\uFFFD_b");
}

void RecordExportTest::valueWrittenExactly() {
    QFETCH(QString, title);
    QFETCH(QString, doi);
    RecordEntry e;
    e.record.title = title;
    e.record.doi = doi;
    QFETCH(QString, bibtexTitle);
    QFETCH(QString, bibtexDoi);
    QFETCH(QString, risTitle);
    const QStringList bib = BibTeXLines({e});
    QVERIFY2(bib.contains(QStringLiteral("  title = {") + bibtexTitle + QStringLiteral("},")),
             qPrintable(bib.join(u'|')));
    // The doi line must appear exactly when a BibTeX DOI is expected, so an empty DOI writes no
    // line.
    QCOMPARE(bib.contains(QStringLiteral("  doi = {") + bibtexDoi + QStringLiteral("},")),
             !bibtexDoi.isEmpty());
    QVERIFY2(RisLines({e}).contains(QStringLiteral("TI  - ") + risTitle), qPrintable(RisLines({e}).join(u'|')));
}

// No window is needed, so a console application object runs the tests.
QTEST_GUILESS_MAIN(RecordExportTest)
#include "tst_recordexport.moc"
