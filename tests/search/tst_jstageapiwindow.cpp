// The WebAPI window over the search window: opened from "浏览", its fields, buttons, credit and
// status line, a search against a local server filling the list beneath it, and the close of
// either window while a search runs.
#include "net/DownloadNetwork.h"
#include "search/SearchList.h"
#include "search/ui/JStageApiWindow.h"
#include "search/webapi/JStageApiRows.h"
#include "search/ui/SearchWindow.h"
#include "support/FakeBrowser.h"
#include "support/TestHttpServer.h"
#include "support/ui/UiTest.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {

// An answer of `count` entries from `start`, of `total` hits.
QByteArray Feed(int start, int count, int total) {
    // An answer with status 0 and the given total, whose entries have only an English title and
    // link.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><feed xmlns=\"http://www.w3.org/2005/Atom\" "
                     "xmlns:opensearch=\"http://a9.com/-/spec/opensearch/1.1/\"><result><status>0</status>"
                     "<message/></result>";
    xml += "<opensearch:totalResults>" + QByteArray::number(total) + "</opensearch:totalResults>";
    // Entry i is titled "Ship i" and linked under s/i, so keys show which page each row came from.
    for (int i = start; i < start + count; ++i)
        xml += QStringLiteral("<entry><article_title><en>Ship %1</en></article_title><article_link>"
                              "<en>https://www.jstage.jst.go.jp/article/s/%1/_article</en></article_link>"
                              "</entry>")
                   .arg(i)
                   .toUtf8();
    return xml + "</feed>";
}

struct Fixture {
    TestContext tc;
    FakeBrowser browser;
    DownloadNetwork network;
    TestHttpServer server;
    // A QPointer becomes null if the window is deleted, so tests can tell whether a close attempt
    // destroyed it.
    QPointer<SearchWindow> window;
    // Runs inside the server's handler, while a search is waiting on its answer, with the server's
    // request count. Tests use it to act mid-search.
    std::function<void(int request)> duringAnswer;

    Fixture() {
        tc.pump.realWaitMs = 5;
        tc.pump.maxIdleStep = 0.25;
        tc.ctx().network = &network;
        server.route(QStringLiteral("/searchapi/do"), [this](const HttpRequest& r) {
            if (duringAnswer) duringAnswer(int(server.requests().size()));
            const int start = r.query.queryItemValue(QStringLiteral("start")).toInt();
            // There are 1500 hits in all: start 1 gets 1000 entries and start 1001 gets 1500 −
            // 1001 + 1 = 500.
            return HttpResponse::Data(Feed(start, std::min(1000, 1500 - start + 1), 1500),
                                      "application/atom+xml");
        });
        if (server.start())
            qputenv("PELDORA_JSTAGE_API", server.url(QStringLiteral("/searchapi/do")).toUtf8());
        window = new SearchWindow(tc.ctx(), &browser);
        window->load();
        // Set once the window has loaded, so these searches run with no folder prompt.
        tc.ctx().state.promptSaveFolder = 0;
    }
    // Deleting a null QPointer target does nothing if the window is already gone.
    ~Fixture() { delete window.data(); }
    // Opens the WebAPI window through the 浏览 menu action, as a user would. It returns null if the
    // menu or action is missing, so the caller's QVERIFY fails instead of crashing.
    JStageApiWindow* openFromMenu() {
        auto* browse = window->findChild<QMenu*>(QStringLiteral("menu浏览"));
        QAction* entry = browse ? browse->findChild<QAction*>(QStringLiteral("menuJ-STAGE WebAPI检索"))
                                : nullptr;
        if (!entry) return nullptr;
        entry->trigger();
        return window->findChild<JStageApiWindow*>();
    }
};

} // namespace

class JStageApiWindowTest : public QObject {
    Q_OBJECT
private slots:
    void searchFillsTheListBeneath();
    void closingDuringASearch();
};

void JStageApiWindowTest::searchFillsTheListBeneath() {
    Fixture f;
    JStageApiWindow* api = f.openFromMenu();
    QVERIFY(api);
    QVERIFY(api->isVisible());
    // Opening it again returns the same window rather than a second one.
    QCOMPARE(f.openFromMenu(), api); // one window, shown again
    QCOMPARE(api->windowTitle(), QStringLiteral("J-STAGE WebAPI检索-Peldora"));
    QStringList labels;
    auto* form = api->findChild<QFormLayout*>();
    // Reads every form row's label in order, which also fixes what field(i) counts against.
    for (int row = 0; row < form->rowCount(); ++row)
        labels << qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget())->text();
    QCOMPARE(labels, (QStringList{"关键词：", "标题：", "作者：", "期刊名：", "ISSN：", "起始年：",
                                  "截止年：", "最多条数："}));
    // The default maximum count is 1000.
    QCOMPARE(api->maxCount()->value(), 1000);
    QCOMPARE((QStringList{api->searchButton()->text(), api->stopButton()->text(), api->closeButton()->text()}),
             (QStringList{"检索", "停止", "关闭"}));
    QVERIFY(api->findChild<QLabel*>(QStringLiteral("LabelCredit"))->text().contains("Powered by J-STAGE"));

    // Nothing to search for: said, nothing sent.
    api->searchButton()->click();
    // With no condition filled in, the status says so and nothing reaches the server.
    QCOMPARE(api->statusLabel()->text(), QStringLiteral("请至少填写一个检索条件！"));
    QCOMPARE(f.server.requests().size(), 0);

    // While the search runs: 检索 off, 停止 on, and the search window will not close.
    bool sawRunning = false;
    // Records the button states mid-search and tries to close the search window while the search
    // runs.
    f.duringAnswer = [&](int) {
        sawRunning = !api->searchButton()->isEnabled() && api->stopButton()->isEnabled();
        f.window->close();
    };
    api->field(0)->setText(QStringLiteral("ship"));
    // Set above the 1500 hits, so two pages are fetched.
    api->maxCount()->setValue(5000);
    api->searchButton()->click();
    QVERIFY(sawRunning);
    // The search window must still exist, because the close attempt was refused.
    QVERIFY(f.window);
    QVERIFY(f.tc.dialogs.messageTexts().contains(QStringLiteral("正在工作，停止以后才能关闭！")));
    QCOMPARE(f.server.requests().size(), 2);
    QCOMPARE(f.window->searchList().size(), 1500);
    // Entries here have only an English link, so the key has no -char suffix.
    QCOMPARE(f.window->searchList().row(0).key, QStringLiteral("https://www.jstage.jst.go.jp/article/s/1/_pdf"));
    // The search window's counter label shows the new list size.
    QCOMPARE(f.window->label(1)->text(), QStringLiteral("1500"));
    QCOMPARE(api->statusLabel()->text(), QStringLiteral("检索完成：已取得 1500 / 共 1500 条，加入列表 1500 条"));
    QVERIFY(api->searchButton()->isEnabled() && !api->stopButton()->isEnabled());
    // The columns fit what the search added, as after a harvest.
    QTableView* view = f.window->listView1();
    // The marker column is fitted to the API rows' marker text, as happens after a harvest.
    QVERIFY2(view->columnWidth(SearchList::MarkerColumn) > view->fontMetrics().horizontalAdvance(kApiRowMarker),
             qPrintable(QString::number(view->columnWidth(SearchList::MarkerColumn))));
}

void JStageApiWindowTest::closingDuringASearch() {
    // Closing the WebAPI window during a search ends it after the answer on its way, whose rows
    // stay; the window closes then.
    Fixture f;
    JStageApiWindow* api = f.openFromMenu();
    QVERIFY(api);
    // Closes the WebAPI window while the first answer is being served.
    f.duringAnswer = [&](int) { api->close(); };
    // field(1) is the title field, second in the form's label order.
    api->field(1)->setText(QStringLiteral("ship"));
    api->maxCount()->setValue(5000);
    api->searchButton()->click();
    // Only the answer already on its way is taken; no second page is asked for.
    QCOMPARE(f.server.requests().size(), 1);
    QCOMPARE(f.window->searchList().size(), 1000);
    QCOMPARE(api->statusLabel()->text(), QStringLiteral("已停止：已取得 1000 / 共 1500 条，加入列表 1000 条"));
    // The window hides once the run has ended, so the check waits for it.
    QTRY_VERIFY(!api->isVisible());
    // The search window closes freely now that nothing runs.
    QVERIFY(f.window->close());
}

PELDORA_UI_TEST_MAIN(JStageApiWindowTest)
#include "tst_jstageapiwindow.moc"
