// The citation record's pure helpers: name splitting, the result entry's block texts, merging
// an article page's record over a result line's, and the BibTeX keys.
#include "record/ArticleRecord.h"
#include "record/RecordExport.h"
#include "record/ResultEntryText.h"

#include <QtTest>

using namespace peldora;

// Each row-driven slot pairs with a _data slot whose rows give an input text and the exact result
// expected from one free function of the record headers, so a rule change shows up as a named row
// failing.
class ArticleRecordTest : public QObject {
    Q_OBJECT
private slots:
    void nameSplitting_data();
    void nameSplitting();
    void authorLists_data();
    void authorLists();
    void additionalInfo_data();
    void additionalInfo();
    void doiText_data();
    void doiText();
    void pageValuesWinOverTheResultLine();
    void keysAreStableAndUnique();
};

// Every row expects one of two shapes: family and given both filled with literal empty, or both
// empty with the whole name in literal. A name that cannot be split safely is kept whole, never
// half split.
void ArticleRecordTest::nameSplitting_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("literal");
    // A default QString compares equal to an empty one, so "none" matches whatever empty value the
    // splitter returns.
    const QString none;
    // A family name in capitals marks itself, wherever it stands, and comes out in title case.
    QTest::newRow("given FAMILY") << "Taikan OKI" << "Oki" << "Taikan" << none;
    QTest::newRow("FAMILY given") << "PHAM Thai Nam" << "Pham" << "Thai Nam" << none;
    QTest::newRow("two given words") << "Mary Ann SMITH" << "Smith" << "Mary Ann" << none;
    // A run of several capitalised words is the family as a whole, and each word is title-cased on
    // its own, hyphen and apostrophe parts included in the rows below.
    QTest::newRow("two family words") << "Jean DE LA FONTAINE" << "De La Fontaine" << "Jean" << none;
    QTest::newRow("initial and hyphen") << "J.-P. SMITH-JONES" << "Smith-Jones" << "J.-P." << none;
    QTest::newRow("apostrophe") << "Sean O'NEIL" << "O'Neil" << "Sean" << none;
    QTest::newRow("accented") << "Élodie DURAND" << "Durand" << "Élodie" << none;
    QTest::newRow("spaces around") << "  Taikan OKI " << "Oki" << "Taikan" << none;
    QTest::newRow("capitals before a comma") << "OKI, Taikan" << "Oki" << "Taikan" << none;
    // Mixed case: the comma, else the last word.
    QTest::newRow("initial Family") << "K. Kimura" << "Kimura" << "K." << none;
    QTest::newRow("Given Family") << "Satoshi Kato" << "Kato" << "Satoshi" << none;
    QTest::newRow("Family, Given") << "Kimura, K." << "Kimura" << "K." << none;
    // A lower-case word before the last one joins the family, so the mixed-case rule is not just
    // "split at the last space".
    QTest::newRow("particle") << "Vincent van Gogh" << "van Gogh" << "Vincent" << none;
    QTest::newRow("one-letter family") << "Taikan O" << "O" << "Taikan" << none;
    // The trailing role mark is dropped before splitting; the Japanese row drops its bracketed
    // mark the same way.
    QTest::newRow("role mark") << "K. Kimura transl." << "Kimura" << "K." << none;
    QTest::newRow("japanese") << "山田 太郎" << "山田" << "太郎" << none;
    QTest::newRow("japanese full-width space") << "佐藤　はなこ" << "佐藤" << "はなこ" << none;
    // A name that opens with the iteration mark still counts as Japanese text and splits at its
    // single space.
    QTest::newRow("kana and iteration mark") << "々木 ヨシ" << "々木" << "ヨシ" << none;
    QTest::newRow("japanese role mark") << "山田 太郎（訳）" << "山田" << "太郎" << none;
    // Anything else stays whole.
    QTest::newRow("one word") << "OKI" << none << none << "OKI";
    // Two separate capital runs leave no single family, so the name stays whole.
    QTest::newRow("two capital runs") << "OKI Taikan SATO" << none << none << "OKI Taikan SATO";
    QTest::newRow("japanese unspaced") << "山田太郎" << none << none << "山田太郎";
    QTest::newRow("japanese three parts") << "山田 太郎 次郎" << none << none << "山田 太郎 次郎";
    QTest::newRow("mixed scripts") << "山田 TARO" << none << none << "山田 TARO";
    QTest::newRow("two commas") << "Oki, Taikan, Jr" << none << none << "Oki, Taikan, Jr";
    // Leading and trailing blanks are trimmed, but a doubled blank inside the name makes the whole
    // name literal rather than being collapsed.
    QTest::newRow("two spaces") << "Taikan  OKI" << none << none << "Taikan  OKI";
    // This row and the next keep organisation names whole, though the row for two capitalised
    // words splits; any change to the last-word rule must keep all three rows as they are.
    QTest::newRow("group with a small word") << "Study Group of JSCE" << none << none << "Study Group of JSCE";
    QTest::newRow("body") << "Editorial Board" << none << none << "Editorial Board";
    QTest::newRow("digits") << "Study GROUP 2" << none << none << "Study GROUP 2";
    // Removing the role mark leaves nothing, so literal is empty rather than the mark itself.
    QTest::newRow("only a role mark") << "transl." << none << none << "";
    QTest::newRow("empty") << "" << none << none << "";
}

// All three parts are compared, so a split name that also set literal fails just as a wrong split
// does.
void ArticleRecordTest::nameSplitting() {
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(QString, given);
    QFETCH(QString, literal);
    const PersonName n = SplitPersonName(name);
    QCOMPARE(n.family, family);
    QCOMPARE(n.given, given);
    QCOMPARE(n.literal, literal);
}

// The list splits at commas and ideographic commas; empty pieces, a trailing "..." piece, role
// marks and control or format characters are dropped, while "et al." stays part of the name.
void ArticleRecordTest::authorLists_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("title attribute") << "Taikan OKI, Hanako SATO"
                                     << QStringList{"Taikan OKI", "Hanako SATO"};
    QTest::newRow("japanese list") << "山田 太郎、佐藤　花子" << QStringList{"山田 太郎", "佐藤　花子"};
    QTest::newRow("shortened") << "A. ONE, B. TWO, ..." << QStringList{"A. ONE", "B. TWO"};
    // An ellipsis cut into the last name is removed and the cut name is kept, not discarded.
    QTest::newRow("shortened in the name") << "A. ONE, B. TW…" << QStringList{"A. ONE", "B. TW"};
    QTest::newRow("et al.") << "A. ONE et al." << QStringList{"A. ONE et al."};
    QTest::newRow("role marks") << "H. Nasu, K. Kimura, transl." << QStringList{"H. Nasu", "K. Kimura"};
    QTest::newRow("japanese role mark") << "山田 太郎 訳、佐藤 花子" << QStringList{"山田 太郎", "佐藤 花子"};
    // Line breaks and tabs inside a name become one space and the ends are trimmed, but the
    // ideographic space between the first name's parts is kept as written.
    QTest::newRow("padded") << "\n\t Taikan\u3000OKI ,, \n Hanako\n\tSATO" << QStringList{"Taikan\u3000OKI", "Hanako SATO"};
    // Blank input gives an empty list, not a list holding one empty name.
    QTest::newRow("nothing") << " \n " << QStringList{};
    // Control and format characters never reach a record: a kept list would split at U+001E,
    // and U+202E would turn the names around them in the window.
    QTest::newRow("control and format characters")
        << QStringLiteral("Taro\u001EYAMADA, \uFEFFHanako\u202E SATO\u0001, Ken\u2028ITO\u0085")
        << QStringList{"TaroYAMADA", "Hanako SATO", "Ken ITO"};
}

// The lists are compared in order, so the authors' order must come through unchanged.
void ArticleRecordTest::authorLists() {
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QCOMPARE(AuthorsFromList(text), names);
}

// The block's first line is the journal unless it is a labelled line; the volume line gives year,
// volume, issue and pages; "Published" gives the date, written year/month/day with two-digit month
// and day, while "Released" is ignored.
void ArticleRecordTest::additionalInfo_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected"); // journal, year, volume, issue, first, last, date
    QTest::newRow("english")
        << "\n\t\u2003Journal of Disaster Research\n\t2019 Volume 14 Issue 3 Pages 451-460\n"
           "Published: 2019/04/01\nReleased: 2019/04/20\n"
        << QStringList{"Journal of Disaster Research", "2019", "14", "3", "451", "460", "2019/04/01"};
    QTest::newRow("japanese")
        << "\u3000土木学会論文集\n2020 年 76 巻 2 号 p. I_1-I_6\n発行日: 2020/11/5\n公開日: 2020/12/01"
        << QStringList{"土木学会論文集", "2020", "76", "2", "I_1", "I_6", "2020/11/05"};
    // Issue 0 means no issue; a single page fills only firstPage; the volume is kept as text,
    // letters and dot included.
    QTest::newRow("issue 0 is none, one page")
        << "Proc. X\n2015 Volume E98.D Issue 0 Pages e123"
        << QStringList{"Proc. X", "2015", "E98.D", "", "e123", "", ""};
    QTest::newRow("double issue, no pages")
        << "J. Y\n2001 Volume 3 Issue 3,4" << QStringList{"J. Y", "2001", "3", "3,4", "", "", ""};
    // With no volume line the year comes from the date, and a date of a year alone stays just the
    // year.
    QTest::newRow("date only, no issue line")
        << "J. Z\nPublished: 2018" << QStringList{"J. Z", "2018", "", "", "", "", "2018"};
    // A colon alone does not make the first line a labelled one; the contents-page row below keeps
    // its "Article type:" line out of the journal, so both rows bound that rule.
    QTest::newRow("journal with a colon")
        << "Series B: Letters\n2010 Volume 1" << QStringList{"Series B: Letters", "2010", "1", "", "", "", ""};
    // A contents page's entry: no journal line, a line of another kind first, the volume line
    // without an issue, a cover page without a last page, the date spelled out.
    QTest::newRow("contents page entry")
        << "\n\tArticle type: Article\n1988 Volume 79 Pages Cover1-\n"
           "Published: September 25, 1988\nReleased on J-STAGE: January 15, 2017\n"
        << QStringList{"", "1988", "79", "", "Cover1", "", "1988/09/25"};
    // Japanese year, month and day marks give the same zero-padded form: 9 and 25 become
    // 1988/09/25.
    QTest::newRow("japanese date")
        << "雑誌\n1988 年 79 巻 3 号 p. 1-7\n発行日: 1988年9月25日"
        << QStringList{"雑誌", "1988", "79", "3", "1", "7", "1988/09/25"};
    QTest::newRow("day month year")
        << "J\nPublished: 25 Sept. 1988" << QStringList{"J", "1988", "", "", "", "", "1988/09/25"};
    QTest::newRow("month and year")
        << "J\nPublished: September 1988" << QStringList{"J", "1988", "", "", "", "", "1988/09"};
    // February 30 is no real day, so the day is dropped and the month kept, giving 1988/02 rather
    // than no date.
    QTest::newRow("impossible day keeps the month")
        << "J\nPublished: February 30, 1988" << QStringList{"J", "1988", "", "", "", "", "1988/02"};
    // A line after the volume line is never taken as the journal, which stays empty here.
    QTest::newRow("a stray line after the volume line")
        << "2019 Volume 1\nSpecial issue on floods"
        << QStringList{"", "2019", "1", "", "", "", ""};
    QTest::newRow("empty") << "" << QStringList{"", "", "", "", "", "", ""};
}

void ArticleRecordTest::additionalInfo() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // A fresh record, so each field left unset by the reader compares as empty.
    ArticleRecord r;
    ReadAdditionalInfo(text, r);
    // Comparing one list of the seven fields reports every wrong field of a row in one failure.
    QCOMPARE((QStringList{r.journal, r.year, r.volume, r.issue, r.firstPage, r.lastPage, r.date}),
             expected);
}

// The resolver link prefix and the "DOI" label are stripped and percent escapes decoded; a text
// with no DOI gives an empty string.
void ArticleRecordTest::doiText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("doi");
    QTest::newRow("link") << "https://doi.org/10.2208/jscejhe.76.2_I_1" << "10.2208/jscejhe.76.2_I_1";
    QTest::newRow("escaped link") << "https://doi.org/10.1000/a%3Cb%3E" << "10.1000/a<b>";
    QTest::newRow("block text") << "\n DOI \n https://doi.org/10.20965/jdr.2019.p0451 \n"
                                << "10.20965/jdr.2019.p0451";
    QTest::newRow("bare") << "DOI: 10.1234/x" << "10.1234/x";
    QTest::newRow("not a doi") << "DOI" << "";
    // The two escapes decode to a control character and a format character; both are dropped,
    // leaving the DOI's other characters joined.
    QTest::newRow("escaped control character") << "https://doi.org/10.1000/a%1Eb%E2%80%AE" << "10.1000/ab";
}

void ArticleRecordTest::doiText() {
    QFETCH(QString, text);
    QFETCH(QString, doi);
    QCOMPARE(DoiFromText(text), doi);
}

void ArticleRecordTest::pageValuesWinOverTheResultLine() {
    ArticleRecord line;
    line.authors = {"A. SHORT"};
    line.journal = "J";
    line.year = "2019";
    line.doi = "10.1/line";
    line.freeAccess = true;
    ArticleRecord page;
    page.authors = {"Alice SHORT", "Bob LONG"};
    page.doi = "10.1/page";
    page.keywords = {"k"};
    // Non-empty page fields replace the line's: authors, DOI and keywords come from the page,
    // while journal and year survive because the page left them empty.
    const ArticleRecord merged = MergedRecord(line, page);
    QCOMPARE(merged.authors, page.authors);
    QCOMPARE(merged.doi, page.doi);
    QCOMPARE(merged.keywords, page.keywords);
    QCOMPARE(merged.journal, line.journal); // the page lacks it: the line's stays
    QCOMPARE(merged.year, line.year);
    // The page's freeAccess is left false by default, yet the merged record keeps the line's true.
    QVERIFY(merged.freeAccess);
}

// A key is the first author's family, the year and the first title word; repeats get a, b and so
// on. Entry 3's quotes and braces are removed, so it repeats the base and takes b; entry 4's own
// key equals entry 2's suffixed key, so it takes aa. Without author or year the key keeps the
// parts it has; with nothing it is "article".
void ArticleRecordTest::keysAreStableAndUnique() {
    const auto entry = [](const QString& author, const QString& year, const QString& title) {
        RecordEntry e;
        e.title = title;
        // An empty author leaves the list empty instead of holding one empty name, so the last
        // entry has no author at all.
        if (!author.isEmpty()) e.record.authors = {author};
        e.record.year = year;
        return e;
    };
    const QList<RecordEntry> entries{
        entry("Taikan OKI", "2019", "Global hydrological cycles"),
        entry("Taikan OKI", "2019", "Global water"),
        entry("Taikan OKI", "2019", "  \"Global\" {water} again"),
        entry("Taikan OKI", "2019", "Globala"), // its own key is the second entry's suffixed one
        entry("山田 太郎", "2020", "日本の 河川"),
        entry("Study Group", "", "% & _"),
        entry("K. Kimura", "1988", "Ship motion"),
        entry("", "", ""),
    };
    const QStringList keys{"Oki2019Global", "Oki2019Globala", "Oki2019Globalb", "Oki2019Globalaa",
                           "山田2020日本の", "Study", "Kimura1988Ship", "article"};
    // The second call must give the same keys, so suffixes depend only on the list and no counter
    // carries over between calls.
    QCOMPARE(BibTeXKeys(entries), keys);
    QCOMPARE(BibTeXKeys(entries), keys);
}

// The tests open no window, so a console application object is enough.
QTEST_GUILESS_MAIN(ArticleRecordTest)
#include "tst_articlerecord.moc"
