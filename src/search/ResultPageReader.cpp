#include "search/ResultPageReader.h"
#include "context/ProgramState.h"
#include "common/Text.h"
#include "platform/Browser.h"
#include "record/RecordValueText.h"
#include "record/ResultEntryText.h"
#include "search/SearchList.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace peldora {

namespace {

const QString kResultsWrapId = QStringLiteral("search-resultslist-wrap");
const QString kTitleClass = QStringLiteral("searchlist-title");
const QString kLinkBlockClass = QStringLiteral("lft");
// The blocks the entry's record is read from; matched on one of their class names.
const QString kAuthorsClass = QStringLiteral("searchlist-authortags");
const QString kInfoClass = QStringLiteral("searchlist-additional-info");
const QString kDoiClasses[] = {QStringLiteral("result-doi-wrap"), QStringLiteral("searchlist-doi")};
// A journal issue's contents page: its address, and the headings over its sections.
const QString kContentsPath = QStringLiteral("/_contents");
const QString kContentsSectionClass = QStringLiteral("searchbrowse-first-subheading");
// The most author links one block is read for (a real list has a few dozen).
constexpr int kMaxAuthorLinks = 1000;

// "Download PDF" / "PDF形式でダウンロード", in any letter case, also with the file's size after it
// as contents pages write it ("Download PDF (84K)").
bool IsPdfLinkText(const QString& text) {
    static const QRegularExpression size(QStringLiteral(R"(^\s*[(（]\s*[\d.,]+\s*[kmg]?b?\s*[)）]$)"));
    const QString t = TrimSpaces(text).toLower();
    for (const QString& words : {QStringLiteral("download pdf"), QStringLiteral("pdf形式でダウンロード")}) {
        if (t == words) return true;
        if (t.startsWith(words) && size.match(QStringView(t).sliced(words.size())).hasMatch())
            return true;
    }
    return false;
}

bool HasClass(const QString& className, const QString& wanted) {
    if (!className.contains(wanted, Qt::CaseInsensitive)) return false;
    for (const QStringView c : QStringView(className).split(u' ', Qt::SkipEmptyParts))
        if (c.compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool IsDoiBlock(const QString& className) {
    for (const QString& c : kDoiClasses)
        if (HasClass(className, c)) return true;
    return false;
}

bool IsDoiLink(const DomElement& d) {
    if (d.tag != QStringLiteral("a")) return false;
    const int at = d.href.indexOf(QStringLiteral("doi.org/"), 0, Qt::CaseInsensitive);
    return at >= 0 && at < 24;
}

bool IsFreeAccessMark(const DomElement& d) {
    const QString t = d.title.trimmed().toLower();
    return t == QStringLiteral("free access") || t == QStringLiteral("フリー");
}

// The journal a contents page names in its heading (its first "h1"), or the empty text on any
// other page. Entries of a contents page carry no journal line of their own.
QString ContentsPageJournal(const DomSnapshot& page) {
    bool contents = page.url.contains(kContentsPath, Qt::CaseInsensitive);
    for (int i = 0; !contents && i < page.elements.size(); ++i)
        contents = page.at(i).tag == QStringLiteral("div") &&
                   HasClass(page.at(i).className, kContentsSectionClass);
    if (!contents) return {};
    const QList<int> headings = page.getElementsByTagName(QStringLiteral("h1"));
    if (headings.isEmpty()) return {};
    const QString heading = page.at(headings.first()).innerText.simplified();
    return heading.compare(QStringLiteral("J-STAGE"), Qt::CaseInsensitive) == 0 ? QString() : heading;
}

} // namespace

DomTextRequest ResultPageTextRequest() {
    // The record's blocks, as the site writes their class attributes.
    return DomTextRequest{{QStringLiteral("a"), QStringLiteral("h1")},
                          {kTitleClass, kAuthorsClass,
                           kAuthorsClass + QStringLiteral(" customtooltip"), kInfoClass,
                           kDoiClasses[0], kDoiClasses[1]}};
}

int ReadResultPage(const DomSnapshot& page, SearchList& list, const QString& folder) {
    if (!page.isHtml) return 0;
    const int wrap = page.getElementById(kResultsWrapId);
    if (!page.valid(wrap) || page.at(wrap).tag != QStringLiteral("div")) return 0;

    // An entry reads every div below it, and the last title block and the last link block with
    // a PDF link win. The descendants of an element are the run of elements that follows it, so
    // "the last one below entry e" is the last one up to e's end that still comes after e. One
    // walk over the page gives that for every position; nested markup then costs no more than
    // flat markup (walking each entry's divs, and each block's links, was cubic in the depth).
    const int n = int(page.elements.size());
    std::vector<int> firstLinkFrom(n + 1, n); // first "a" at or after a position
    for (int i = n - 1; i >= 0; --i)
        firstLinkFrom[i] = page.at(i).tag == QStringLiteral("a") ? i : firstLinkFrom[i + 1];
    std::vector<int> lastTitleUpTo(n, -1); // last title block at or before a position
    std::vector<int> lastPdfUpTo(n, -1);   // last link block whose first link is a PDF link
    // The record's blocks the same way, and a running count of free-access marks.
    std::vector<int> lastAuthorsUpTo(n, -1), lastInfoUpTo(n, -1), lastDoiUpTo(n, -1),
        lastDoiLinkUpTo(n, -1), freeMarks(n, 0);
    for (int i = 0; i < n; ++i) {
        const DomElement& d = page.at(i);
        lastTitleUpTo[i] = i > 0 ? lastTitleUpTo[i - 1] : -1;
        lastPdfUpTo[i] = i > 0 ? lastPdfUpTo[i - 1] : -1;
        lastAuthorsUpTo[i] = i > 0 ? lastAuthorsUpTo[i - 1] : -1;
        lastInfoUpTo[i] = i > 0 ? lastInfoUpTo[i - 1] : -1;
        lastDoiUpTo[i] = i > 0 ? lastDoiUpTo[i - 1] : -1;
        lastDoiLinkUpTo[i] = i > 0 ? lastDoiLinkUpTo[i - 1] : -1;
        freeMarks[i] = (i > 0 ? freeMarks[i - 1] : 0) + (IsFreeAccessMark(d) ? 1 : 0);
        if (IsDoiLink(d)) lastDoiLinkUpTo[i] = i;
        if (d.tag != QStringLiteral("div")) continue;
        if (HasClass(d.className, kAuthorsClass)) lastAuthorsUpTo[i] = i;
        else if (HasClass(d.className, kInfoClass)) lastInfoUpTo[i] = i;
        else if (IsDoiBlock(d.className)) lastDoiUpTo[i] = i;
        const QString cls = d.className.toLower();
        if (cls == kTitleClass) {
            lastTitleUpTo[i] = i;
        } else if (cls == kLinkBlockClass) {
            const int link = firstLinkFrom[i + 1];
            if (link < std::min(d.end, n) && IsPdfLinkText(page.at(link).innerText))
                lastPdfUpTo[i] = i;
        }
    }

    // The authors of a block: its title attribute, else its links' texts, else its own text.
    QHash<int, QStringList> authorsOf;
    const auto authors = [&](int block) -> QStringList {
        const auto known = authorsOf.constFind(block);
        if (known != authorsOf.constEnd()) return *known;
        const DomElement& b = page.at(block);
        QStringList names = AuthorsFromList(b.title);
        const int end = std::min(b.end, n);
        if (names.isEmpty()) {
            int links = 0;
            for (int k = firstLinkFrom[block + 1]; k < end && ++links <= kMaxAuthorLinks;
                 k = firstLinkFrom[k + 1]) {
                const QString name = CleanRecordValue(page.at(k).innerText).simplified();
                if (!name.isEmpty()) names << name;
            }
        }
        if (names.isEmpty()) names = AuthorsFromList(b.innerText);
        authorsOf.insert(block, names);
        return names;
    };

    const QString pageJournal = ContentsPageJournal(page);
    int count = 0;
    for (const int entry : page.getElementsByTagName(QStringLiteral("li"), wrap)) {
        const int last = std::min(page.at(entry).end, n) - 1;
        if (last <= entry) continue;
        const int titleAt = lastTitleUpTo[last];
        const int pdfAt = lastPdfUpTo[last];
        if (titleAt <= entry || pdfAt <= entry) continue;
        const QString title = TrimSpaces(page.at(titleAt).innerText);
        QString pdf = page.at(firstLinkFrom[pdfAt + 1]).href;
        if (title.isEmpty() || pdf.isEmpty()) continue;
        pdf.replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);

        ArticleRecord record;
        const int titleLink = firstLinkFrom[titleAt + 1];
        if (titleLink < std::min(page.at(titleAt).end, n))
            record.articlePage = CleanRecordValue(page.at(titleLink).href);
        if (lastAuthorsUpTo[last] > entry) record.authors = authors(lastAuthorsUpTo[last]);
        if (lastInfoUpTo[last] > entry) ReadAdditionalInfo(page.at(lastInfoUpTo[last]).innerText, record);
        if (record.journal.isEmpty()) record.journal = pageJournal;
        if (lastDoiLinkUpTo[last] > entry) record.doi = DoiFromText(page.at(lastDoiLinkUpTo[last]).href);
        if (record.doi.isEmpty() && lastDoiUpTo[last] > entry)
            record.doi = DoiFromText(page.at(lastDoiUpTo[last]).innerText);
        record.freeAccess = freeMarks[last] > freeMarks[entry];
        list.加入LV1(title, pdf, page.url, QStringLiteral("pdf"), folder, QStringLiteral("ss-en"),
                     record);
        ++count;
    }
    return count;
}

int ReadResultPage(Browser& browser, SearchList& list, const QString& folder) {
    return ReadResultPage(browser.document(ResultPageTextRequest()), list, folder);
}

int AddPage(const PageHarvest& harvest, const DomSnapshot& page, const QString& folder) {
    const int count = ReadResultPage(page, harvest.list, folder);
    if (harvest.refreshCounter) harvest.refreshCounter();
    return count;
}

int AddCurrentPage(const PageHarvest& harvest, const QString& folder) {
    return AddPage(harvest, harvest.browser.document(ResultPageTextRequest()), folder);
}

QString HarvestFolder(const ProgramState& state) {
    return state.promptSaveFolder == 1 ? state.saveFolder : QString();
}

} // namespace peldora
