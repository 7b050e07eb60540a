/*
 * Checks the download and search windows as they first appear on the screen the test run provides.
 * Each list is filled with kRows rows and its window is shown. The window must then be centred in
 * the screen's available area with its frame inside it and not maximised, and every visible button
 * or combo box outside item views must lie within the window and be at least as wide as its
 * minimum size hint. The number of fully visible list rows is compared with a count from
 * PELDORA_FIRST_START_ROWS, so one binary serves each screen size.
 */
#include "context/WindowPlacement.h"
#include "download/list/DownloadList.h"
#include "download/ui/DownloadWindow.h"
#include "search/SearchList.h"
#include "search/ui/SearchWindow.h"
#include "support/FakeBrowser.h"
#include "support/ui/UiTest.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

using namespace peldora;
using namespace peldora::test;

// The main windows on first start, on whatever screen the test run gives them: the test runs on
// screens of 1600x1000 and 1366x768 and on a 3200x2000 one at a scale factor of 2 (see
// tests/CMakeLists.txt). PELDORA_FIRST_START_ROWS="<download>,<search>" names the rows each list
// must show without scrolling on that screen.

namespace {

// Rows added to each list before it is shown; FullyVisibleRows can never report more than this.
constexpr int kRows = 60;

// Counts rows whose first-column rectangle lies wholly inside the viewport; a row cut off at the
// bottom edge or scrolled out of view is not counted.
int FullyVisibleRows(QAbstractItemView* view) {
    int rows = 0;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->viewport()->rect().contains(view->visualRect(view->model()->index(r, 0)))) ++rows;
    return rows;
}

// which is 0 for the download list and 1 for the search list. Without the variable, or with a
// value that does not split into exactly two parts, each list need show only one row; a part that
// is not a number gives 0 through toInt, so any count passes.
int ExpectedRows(int which) {
    const QList<QByteArray> parts = qgetenv("PELDORA_FIRST_START_ROWS").split(',');
    return parts.size() == 2 ? parts.at(which).toInt() : 1;
}

// Centred on the available area, inside it with its frame, in the normal state, and no control
// squeezed below the size it needs or reaching past the window's edge.
void CheckPlacement(QWidget* window) {
    const QRect area = window->screen()->availableGeometry();
    QVERIFY(!window->isMaximized());
    QVERIFY2(area.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1 frame %2,%3 %4x%5 on %6x%7").arg(window->objectName())
                            .arg(window->frameGeometry().x()).arg(window->frameGeometry().y())
                            .arg(window->frameGeometry().width()).arg(window->frameGeometry().height())
                            .arg(area.width()).arg(area.height())));
    // Centres are compared with one pixel of slack, because an odd difference between the window's
    // and the area's sizes cannot be split evenly.
    QVERIFY(qAbs(window->geometry().center().x() - area.center().x()) <= 1);
    QVERIFY(qAbs(window->geometry().center().y() - area.center().y()) <= 1);

    QList<QWidget*> controls;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) controls << b;
    for (QComboBox* c : window->findChildren<QComboBox*>()) controls << c;
    for (QWidget* c : controls) {
        // Controls that are hidden, or whose parent is an item view or header view, are skipped,
        // so only the window's own layout is judged.
        if (!c->isVisibleTo(window) || c->parentWidget()->inherits("QAbstractItemView") ||
            c->parentWidget()->inherits("QHeaderView"))
            continue;
        // Maps the control's origin into window coordinates, so controls in nested layouts are
        // checked against the window's own rect.
        const QRect r(c->mapTo(window, QPoint(0, 0)), c->size());
        const QString name = c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className())
                                                       : c->objectName();
        QVERIFY2(window->rect().contains(r), qPrintable(name + QStringLiteral(" past the edge")));
        // Only the width is held to minimumSizeHint; a control shorter than its hint still passes.
        QVERIFY2(c->width() >= c->minimumSizeHint().width(),
                 qPrintable(name + QStringLiteral(" squeezed: %1 < %2").arg(c->width())
                                       .arg(c->minimumSizeHint().width())));
    }
}

} // namespace

class FirstStartTest : public QObject {
    Q_OBJECT
private slots:
    void downloadWindow() {
        TestContext t;
        QPointer<DownloadWindow> w = new DownloadWindow(t.ctx());
        for (int i = 0; i < kRows; ++i)
            w->list().AddRow(QStringLiteral("https://h/%1.pdf").arg(i), QStringLiteral("Article %1").arg(i),
                      QStringLiteral("pdf"), QStringLiteral("/tmp/"), QStringLiteral("https://h/"));
        w->show();
        // Waiting for exposure lets the frame and screen geometry settle before the placement is
        // checked.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        CheckPlacement(w);
        const int rows = FullyVisibleRows(w->listView());
        QVERIFY2(rows >= ExpectedRows(0), qPrintable(QString::number(rows)));
        delete w.data();
    }

    void searchWindow() {
        TestContext t;
        FakeBrowser browser;
        QPointer<SearchWindow> w = new SearchWindow(t.ctx(), &browser);
        for (int i = 0; i < kRows; ++i)
            w->searchList().加入LV1(QStringLiteral("Article %1").arg(i),
                                    QStringLiteral("https://h/%1.pdf").arg(i), QStringLiteral("https://h/"),
                                    QStringLiteral("pdf"), QString(), QStringLiteral("ss-en"));
        // load shows the search window, where the download window above is shown directly.
        w->load();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        CheckPlacement(w);
        const int rows = FullyVisibleRows(w->listView1());
        QVERIFY2(rows >= ExpectedRows(1), qPrintable(QString::number(rows)));
        delete w.data();
    }
};

PELDORA_UI_TEST_MAIN(FirstStartTest)
#include "tst_firststart.moc"
