/*
 * Tests how a search-results page snapshot, a flat list of elements in document order with parent
 * links and subtree ends, is read into SearchList rows. Pages are built from markup with
 * PageMarkup, EntryMarkup and SnapshotFromMarkup, or element by element with PageBuilder for
 * nesting too deep to write out. ReadResultPage counts every entry under the results wrap where it
 * finds both a title and a PDF link, and adds a row only for a PDF key not yet listed, so its
 * count can exceed the rows added. AddCurrentPage takes the page from a FakeBrowser and calls the
 * PageHarvest's refresh callback after every read, even an empty one.
 */
#include "search/ResultPageMarkup.h"
#include "search/ResultPageReader.h"
#include "search/SearchList.h"
#include "support/FakeBrowser.h"
#include "support/TestContext.h"

#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {
// The snapshot address, which every row keeps as its tag.
const QString kPage = QStringLiteral("https://www.jstage.jst.go.jp/result/global/-char/en");

QStringList Titles(const SearchList& list) {
    QStringList out;
    for (const SearchListRow& r : list.rows()) out << r.title;
    return out;
}
QStringList Keys(const SearchList& list) {
    QStringList out;
    for (const SearchListRow& r : list.rows()) out << r.key;
    return out;
}

// Builds a snapshot element by element, for pages too deep to spell as markup.
class PageBuilder {
public:
    // Each snapshot built this way is HTML and carries the given address.
    explicit PageBuilder(const QString& url) {
        m_snap.url = url;
        m_snap.isHtml = true;
    }
    // Appends an element in document order; its parent is the innermost element still open, or -1
    // for the first. Its index is pushed onto the open stack until close().
    void open(const QString& tag, const QString& cls = {}, const QString& text = {},
              const QString& href = {}) {
        DomElement e;
        e.tag = tag;
        e.className = cls;
        e.innerText = text;
        e.href = href;
        e.parent = m_open.isEmpty() ? -1 : m_open.last();
        // The first element, when it is a div, gets the results wrap id, since entries are read
        // only below that element.
        if (tag == u"div" && m_snap.elements.isEmpty()) e.id = QStringLiteral("search-resultslist-wrap");
        m_open << int(m_snap.elements.size());
        m_snap.elements << e;
    }
    // Sets end to the current element count, one past the last descendant. An element's subtree is
    // therefore the indices between itself and end.
    void close() { m_snap.elements[m_open.takeLast()].end = int(m_snap.elements.size()); }
    void leaf(const QString& tag, const QString& cls, const QString& text = {}) {
        open(tag, cls, text);
        close();
    }
    // Closes whatever is still open, so every end is set before the snapshot is used.
    DomSnapshot done() {
        while (!m_open.isEmpty()) close();
        return m_snap;
    }

private:
    DomSnapshot m_snap;
    // A stack of indices of elements not yet closed, innermost last.
    QList<int> m_open;
};
} // namespace

class ResultPageReaderTest : public QObject {
    Q_OBJECT
private slots:
    void entryShapes_data();
    void entryShapes();
    void rowCarriesPageFolderTypeAndMarker();
    void nestedListsLastBlockWins();
    void deepNestingEachEntrySeesItsSubtree();
    void pagesWithoutEntries_data();
    void pagesWithoutEntries();
    void readingTwiceAddsNothingButCountsAgain();
    void readsTheBrowserPageAndRefreshesCounter();
};

// Each row: one entry's markup, and the (title, pdf) it must yield or nothing.
void ResultPageReaderTest::entryShapes_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("pdf");
    const QString pdf = QStringLiteral("https://www.jstage.jst.go.jp/article/a/1/1/1_1/_pdf");
    // EntryMarkup with only a title and an address uses the default English link text.
    QTest::newRow("english") << EntryMarkup({QStringLiteral("Cell walls"), pdf}) << "Cell walls"
                             << pdf;
    QTest::newRow("japanese link") << EntryMarkup({QString::fromUtf16(u"細胞壁の研究"), pdf,
                                                   QString::fromUtf16(u"PDF形式でダウンロード")})
                                   << QString::fromUtf16(u"細胞壁の研究") << pdf;
    // The data-text value is the text read here, not the inner "x". The link text matches
    // regardless of case and surrounding spaces.
    QTest::newRow("link text case and spaces")
        << QStringLiteral("<li><div class=\"searchlist-title\">T</div><div class=\"lft\">"
                          "<a href=\"%1\" data-text=\"  DOWNLOAD pdf \">x</a></div></li>")
               .arg(pdf)
        << "T" << pdf;
    // Class names match regardless of case.
    QTest::newRow("class in capitals")
        << QStringLiteral("<li><div class=\"SearchList-Title\">T</div><div class=\"LFT\">"
                          "<a href=\"%1\">Download PDF</a></div></li>")
               .arg(pdf)
        << "T" << pdf;
    // The address comes out absolute on the page's host, with &amp; decoded in every case, even in
    // the doubly escaped form.
    QTest::newRow("amp in address")
        << EntryMarkup({QStringLiteral("T"), QStringLiteral("/pdf?a=1&amp;amp;b=2&amp;AMP;c=3")})
        << "T"
        << "https://www.jstage.jst.go.jp/pdf?a=1&b=2&c=3";
    // Only U+0020 spaces are trimmed from a title; a tab and a no-break space stay.
    QTest::newRow("only U+0020 trimmed")
        << QStringLiteral(
               "<li><div class=\"searchlist-title\" data-text=\"  a&#9;b\u00a0 \">x</div>"
               "<div class=\"lft\"><a href=\"%1\">Download PDF</a></div></li>")
               .arg(pdf)
        << QStringLiteral("a\tb\u00a0") << pdf;
    // An abstract link first in the block yields nothing, even though a PDF link follows it.
    QTest::newRow("abstract link before pdf")
        << QStringLiteral("<li><div class=\"searchlist-title\">T</div><div class=\"lft\">"
                          "<a href=\"/abs\">Abstract</a><a href=\"%1\">Download PDF</a></div></li>")
               .arg(pdf)
        << QString() << QString();
    QTest::newRow("no title block")
        << QStringLiteral("<li><div class=\"lft\"><a href=\"%1\">Download PDF</a></div></li>")
               .arg(pdf)
        << QString() << QString();
    // A title that trims to nothing drops the entry.
    QTest::newRow("title only spaces")
        << QStringLiteral("<li><div class=\"searchlist-title\" data-text=\"   \">x</div>"
                          "<div class=\"lft\"><a href=\"%1\">Download PDF</a></div></li>")
               .arg(pdf)
        << QString() << QString();
    // A class attribute with a second name does not match, for the link block or the title block.
    QTest::newRow("two class names")
        << QStringLiteral("<li><div class=\"searchlist-title\">T</div><div class=\"lft clearfix\">"
                          "<a href=\"%1\">Download PDF</a></div></li>")
               .arg(pdf)
        << QString() << QString();
    QTest::newRow("title class with second name")
        << QStringLiteral("<li><div class=\"searchlist-title bold\">T</div><div class=\"lft\">"
                          "<a href=\"%1\">Download PDF</a></div></li>")
               .arg(pdf)
        << QString() << QString();
    // Link text with extra words is refused, unless those words are only the file size shown
    // below.
    QTest::newRow("other link text")
        << EntryMarkup({QStringLiteral("T"), pdf, QStringLiteral("Download PDF of the supplement")})
        << QString() << QString();
    // Contents pages write the file's size with the link.
    QTest::newRow("size in the link text")
        << EntryMarkup({QStringLiteral("T"), pdf, QStringLiteral("Download PDF (84K)")}) << "T" << pdf;
    QTest::newRow("size in the japanese link text")
        << EntryMarkup({QStringLiteral("T"), pdf, QStringLiteral("PDF形式でダウンロード （1.2M）")}) << "T" << pdf;
    // The link block must be a div; the same class on a span is ignored.
    QTest::newRow("link block not a div")
        << QStringLiteral("<li><div class=\"searchlist-title\">T</div><span class=\"lft\">"
                          "<a href=\"%1\">Download PDF</a></span></li>")
               .arg(pdf)
        << QString() << QString();
    // The PDF link may sit at any depth inside the block.
    QTest::newRow("pdf link nested deeper")
        << QStringLiteral("<li><div class=\"searchlist-title\">T</div><div class=\"lft\"><p><span>"
                          "<a href=\"%1\">Download PDF</a></span></p></div></li>")
               .arg(pdf)
        << "T" << pdf;
    // When an entry has two title blocks, the later one is used.
    QTest::newRow("last title wins")
        << QStringLiteral("<li><div class=\"searchlist-title\">First</div><div class=\"lft\">"
                          "<a href=\"%1\">Download PDF</a></div>"
                          "<div class=\"searchlist-title\">Second</div></li>")
               .arg(pdf)
        << "Second" << pdf;
}

void ResultPageReaderTest::entryShapes() {
    QFETCH(QString, entry);
    QFETCH(QString, title);
    QFETCH(QString, pdf);
    const DomSnapshot page = SnapshotFromMarkup(PageMarkup({entry}), kPage);
    QVERIFY(page.isHtml);
    SearchList list;
    const int offered = ReadResultPage(page, list, {});
    // An entry that yields nothing is not counted at all.
    QCOMPARE(offered, title.isEmpty() ? 0 : 1);
    QCOMPARE(Titles(list), title.isEmpty() ? QStringList() : QStringList{title});
    QCOMPARE(Keys(list), pdf.isEmpty() ? QStringList() : QStringList{pdf});
}

void ResultPageReaderTest::rowCarriesPageFolderTypeAndMarker() {
    const DomSnapshot page = SnapshotFromMarkup(
        PageMarkup({EntryMarkup({QStringLiteral("T"), QStringLiteral("/a.pdf")})}), kPage);
    SearchList list;
    // The folder passed here is copied onto each new row.
    ReadResultPage(page, list, QStringLiteral("/home/u/papers/"));
    QCOMPARE(list.size(), 1);
    const SearchListRow& r = list.row(0);
    QCOMPARE(r.tag, kPage);
    QCOMPARE(r.saveFolder, QStringLiteral("/home/u/papers/"));
    QCOMPARE(r.type, QStringLiteral("pdf"));
    // Rows read from this page get the marker "ss-en" and no status.
    QCOMPARE(r.marker, QStringLiteral("ss-en"));
    QVERIFY(r.status.isEmpty());
}

// Every li below the wrap is an entry, and an outer entry sees its inner entry's blocks last.
void ResultPageReaderTest::nestedListsLastBlockWins() {
    const QString inner = EntryMarkup({QStringLiteral("Inner"), QStringLiteral("/inner.pdf")});
    // The outer entry's own blocks come before its inner list, so it reads Inner's blocks last and
    // offers Inner again, which the list drops as a duplicate.
    const QString outer =
        QStringLiteral("<li><div class=\"searchlist-title\">Outer</div><div class=\"lft\">"
                       "<a href=\"/outer.pdf\">Download PDF</a></div><ul>%1</ul></li>")
            .arg(inner);
    // The outside list follows the results wrap, so it is neither counted nor added.
    const QString outside =
        QStringLiteral("<ul><li><div class=\"searchlist-title\">Outside</div><div class=\"lft\">"
                       "<a href=\"/outside.pdf\">Download PDF</a></div></li></ul>");
    const QString markup =
        PageMarkup({outer, EntryMarkup({QStringLiteral("Third"), QStringLiteral("/third.pdf")})})
            .replace(QStringLiteral("</body>"), outside + "</body>");
    SearchList list;
    // Three entries are offered: outer, read as Inner, then Inner itself and Third.
    QCOMPARE(ReadResultPage(SnapshotFromMarkup(markup, kPage), list, {}), 3);
    QCOMPARE(Titles(list), (QStringList{QStringLiteral("Inner"), QStringLiteral("Third")}));
    QCOMPARE(list.row(0).key, QStringLiteral("https://www.jstage.jst.go.jp/inner.pdf"));
}

// 2,000 entries, each nested in the one before, with their own blocks after the inner entry,
// so an entry's own blocks are the last it reads. Odd entries have no blocks: they take the
// last ones of the entry inside them.
void ResultPageReaderTest::deepNestingEachEntrySeesItsSubtree() {
    constexpr int kLevels = 2000;
    PageBuilder b(kPage);
    b.open(QStringLiteral("div")); // the results wrap
    // Opens 2000 li elements, each inside the one before.
    for (int k = 0; k < kLevels; ++k) b.open(QStringLiteral("li"));
    // Works from the innermost entry outward: by the time entry k gets its blocks, entry k+1 is
    // closed, so even entries' blocks follow their inner entry's subtree.
    for (int k = kLevels - 1; k >= 0; --k) {
        if (k % 2 == 0) {
            b.leaf(QStringLiteral("div"), QStringLiteral("searchlist-title"), QStringLiteral("T%1").arg(k));
            b.open(QStringLiteral("div"), QStringLiteral("lft"));
            b.open(QStringLiteral("a"), {}, QStringLiteral("Download PDF"), QStringLiteral("/p%1").arg(k));
            b.close();
            b.close();
        }
        b.close(); // li k
    }
    SearchList list;
    // The innermost entry is odd and has nothing below it.
    QCOMPARE(ReadResultPage(b.done(), list, {}), kLevels - 1);
    // Duplicates by key leave one row per even entry, 1000 in all.
    QCOMPARE(list.size(), kLevels / 2);
    for (int i = 0; i < list.size(); ++i) {
        QCOMPARE(list.row(i).title, QStringLiteral("T%1").arg(2 * i));
        // Rows follow document order, outer first, and keys are the hrefs exactly as put into the
        // snapshot.
        QCOMPARE(list.row(i).key, QStringLiteral("/p%1").arg(2 * i));
    }
}

void ResultPageReaderTest::pagesWithoutEntries_data() {
    QTest::addColumn<QString>("markup");
    QTest::addColumn<bool>("html");
    const QString entry = EntryMarkup({QStringLiteral("T"), QStringLiteral("/a.pdf")});
    // A blank page or a non-markup body is not HTML at all.
    QTest::newRow("blank") << QString() << false;
    QTest::newRow("not markup") << QStringLiteral("%PDF-1.4 binary") << false;
    // Entries outside any results wrap are ignored.
    QTest::newRow("start page")
        << QStringLiteral("<html><body><ul>%1</ul></body></html>").arg(entry) << true;
    QTest::newRow("wrap not a div")
        << QStringLiteral("<html><body><ul id=\"search-resultslist-wrap\">%1</ul></body></html>")
               .arg(entry)
        << true;
    // The wrap id must match in case as well.
    QTest::newRow("wrap id in other case")
        << QStringLiteral("<html><body><div id=\"Search-Resultslist-Wrap\"><ul>%1</ul></div>"
                          "</body></html>")
               .arg(entry)
        << true;
}

void ResultPageReaderTest::pagesWithoutEntries() {
    QFETCH(QString, markup);
    QFETCH(bool, html);
    const DomSnapshot page = SnapshotFromMarkup(markup, kPage);
    QCOMPARE(page.isHtml, html);
    SearchList list;
    QCOMPARE(ReadResultPage(page, list, {}), 0);
    QCOMPARE(list.size(), 0);
}

void ResultPageReaderTest::readingTwiceAddsNothingButCountsAgain() {
    const DomSnapshot page = SnapshotFromMarkup(
        PageMarkup({EntryMarkup({QStringLiteral("A"), QStringLiteral("/a.pdf")}),
                    EntryMarkup({QStringLiteral("B"), QStringLiteral("/b.pdf")})}),
        kPage);
    SearchList list;
    // Both reads count the two entries, but only the first adds rows.
    QCOMPARE(ReadResultPage(page, list, QStringLiteral("/first/")), 2);
    QCOMPARE(ReadResultPage(page, list, QStringLiteral("/second/")), 2);
    QCOMPARE(list.size(), 2);
    // Rows keep the folder from the first read.
    QCOMPARE(list.row(1).saveFolder, QStringLiteral("/first/"));
}

// Through the browser: the reader must ask for the rendered text it reads (the fake leaves
// innerText empty elsewhere), and AddCurrentPage refreshes the counter even for an empty page.
void ResultPageReaderTest::readsTheBrowserPageAndRefreshesCounter() {
    FakeBrowser browser;
    SearchList list;
    int refreshes = 0;
    // The harvest bundles the browser, the list and the counter refresh that AddCurrentPage calls.
    const PageHarvest harvest{browser, list, [&] { ++refreshes; }};
    browser.show(SnapshotFromMarkup(
        PageMarkup({EntryMarkup({QStringLiteral("A"), QStringLiteral("/a.pdf")}),
                    EntryMarkup({QString::fromUtf16(u"日本語の題名"), QStringLiteral("/b.pdf"),
                                 QString::fromUtf16(u"PDF形式でダウンロード")})}),
        kPage));
    // The Japanese link text is accepted through the browser path too.
    QCOMPARE(AddCurrentPage(harvest, {}), 2);
    QCOMPARE(Titles(list), (QStringList{QStringLiteral("A"), QString::fromUtf16(u"日本語の題名")}));
    QCOMPARE(refreshes, 1);
    browser.show(SnapshotFromMarkup(QString(), QStringLiteral("about:blank")));
    // A blank page adds nothing but still refreshes the counter, and earlier rows stay.
    QCOMPARE(AddCurrentPage(harvest, {}), 0);
    QCOMPARE(refreshes, 2);
    QCOMPARE(list.size(), 2);
}

PELDORA_TEST_MAIN(ResultPageReaderTest)
#include "tst_resultpagereader.moc"
