// What the download window shows of a run: the style's progress bar in the percent cell of a
// downloading row (the cell's text unchanged), and the fifth status panel.
#include "download/schedule/DownloadScheduler.h"
#include "download/ui/DownloadListView.h"
#include "download/ui/DownloadWindow.h"
#include "download/ui/ProgressBarDelegate.h"
#include "download/ui/RunStatusPanel.h"
#include "support/DownloadCells.h"
#include "support/ui/UiTest.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QTreeView>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

namespace {

QImage Paint(const QAbstractItemDelegate& delegate, const QTreeView& view, const QModelIndex& index) {
    QImage image(120, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = image.rect();
    option.state &= ~QStyle::State_Selected;
    delegate.paint(&painter, option, index);
    return image;
}

} // namespace

class ProgressDisplayTest : public QObject {
    Q_OBJECT
private slots:
    // The bar's value is the row's percentage, never read back from the cell's text.
    void percentForTheBar_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("percent");
        QTest::newRow("number") << QStringLiteral("45%") << 45;
        QTest::newRow("full") << QStringLiteral("100%") << 100;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("status word") << QStringLiteral("下载失败") << -1;
        QTest::newRow("no sign") << QStringLiteral("45") << -1;
    }
    void percentForTheBar() {
        QFETCH(QString, text);
        QFETCH(int, percent);
        DownloadList list;
        list.AddRow(QStringLiteral("https://h/a.pdf"), QStringLiteral("f"), QStringLiteral("pdf"),
                    QStringLiteral("/tmp/"), {});
        SetCell(list, 0, ColPercent, text);
        QCOMPARE(list.data(list.index(0, ColPercent), DownloadList::PercentRole).toInt(), percent);
    }

    // Only a downloading row's percent cell gets a bar, and the bar follows the percentage;
    // the text the model gives stays the cell's.
    void barOnlyWhileDownloading() {
        DownloadList list;
        for (int i = 0; i < 3; ++i)
            list.AddRow(QStringLiteral("https://h/%1.pdf").arg(i), QStringLiteral("f"),
                        QStringLiteral("pdf"), QStringLiteral("/tmp/"), {});
        list.setStatus(0, RowStatus::Downloading);
        SetCell(list, 0, ColPercent, QStringLiteral("45%"));
        list.setStatus(1, RowStatus::Completed);
        SetCell(list, 1, ColPercent, QStringLiteral("45%"));
        list.setStatus(2, RowStatus::Downloading);
        SetCell(list, 2, ColPercent, QStringLiteral("90%"));
        QWidget parent;
        QTreeView* view = MakeDownloadListView(list, &parent);
        QAbstractItemDelegate* bar = view->itemDelegateForColumn(ColPercent);
        QVERIFY(qobject_cast<ProgressBarDelegate*>(bar));
        QStyledItemDelegate plain;
        const QModelIndex downloading = list.index(0, ColPercent);
        const QModelIndex completed = list.index(1, ColPercent);
        QVERIFY(Paint(*bar, *view, downloading) != Paint(plain, *view, downloading));
        QCOMPARE(Paint(*bar, *view, completed), Paint(plain, *view, completed));
        QVERIFY(Paint(*bar, *view, downloading) != Paint(*bar, *view, list.index(2, ColPercent)));
        QCOMPARE(list.data(downloading).toString(), QStringLiteral("45%"));
    }

    // The fifth panel comes after the others; a waiting host takes it over from the run's
    // figures and gives it back when the wait ends.
    void panelShowsWaitingHostThenRun() {
        TestContext tc;
        auto* w = new DownloadWindow(tc.ctx());
        QPointer<DownloadWindow> guard(w);
        QStatusBar* bar = w->findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
        QLabel* panel = w->runStatusPanel()->label();
        QLabel* panel4 = w->findChild<QLabel*>(QStringLiteral("Panel4"));
        QVERIFY(bar && panel4);
        QVERIFY(panel->x() >= panel4->x() || !bar->isVisible());
        QCOMPARE(bar->children().indexOf(panel) > bar->children().indexOf(panel4), true);
        auto* scheduler = w->findChild<DownloadScheduler*>();
        QVERIFY(scheduler);
        emit scheduler->hostWaitChanged(QStringLiteral("h.example.org 要求等待至 10:02:00"));
        QCOMPARE(panel->text(), QStringLiteral("h.example.org 要求等待至 10:02:00"));
        emit scheduler->hostWaitChanged(QString());
        QCOMPARE(panel->text(), QString());
        delete w;
    }
};

PELDORA_UI_TEST_MAIN(ProgressDisplayTest)
#include "tst_progressdisplay.moc"
