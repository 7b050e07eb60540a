// The download window's menus: "列表操作(&D)" (also the list's context menu), "窗口(&W)",
// "工具(&T)" and "帮助(&H)", and what their entries run. The commands themselves are in
// download/commands.
#include "context/AppContext.h"
#include "common/Maker.h"
#include "download/commands/DownloadListCommands.h"
#include "download/commands/RedownloadCommands.h"
#include "download/transfer/FileTypeCheck.h"
#include "context/MainWindowSwitch.h"
#include "download/ui/DownloadWindow.h"
#include "download/ui/UrlReplaceDialog.h"
#include "platform/Clock.h"
#include "platform/Shell.h"
#include "common/ui/ListViewLook.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QTreeView>

namespace peldora {

namespace {

// A menu entry whose command is given later through connectCommand; until then it is disabled.
QAction* AddEntry(QMenu* menu, const QString& caption, const QString& name) {
    // An entry starts disabled, so one that never gets a command through connectCommand cannot be
    // clicked to no effect. Its object name is what command() and connectCommand look it up by.
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setEnabled(false);
    return action;
}

// The submenu's own action gets the same object name as the menu, because command() searches for
// QAction children only. Without it, enableListMenuEntries could not find "menu清除" to switch the
// whole submenu.
QMenu* AddSubmenu(QMenu* menu, const QString& caption, const QString& name) {
    QMenu* sub = menu->addMenu(caption);
    sub->setObjectName(name);
    sub->menuAction()->setObjectName(name);
    return sub;
}

} // namespace

// Each entry must exist before its connectCommand call, because connecting looks the action up by
// name in the menu bar. That is why the list commands are connected in one go at the end. The
// lambdas only touch m_listView when triggered, so building the menus before the list view, as the
// constructor does, works.
void DownloadWindow::buildMenus() {
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MenuBar"));

    // This menu is also popped up as the list's context menu, so it is kept in m_listMenu.
    m_listMenu = m_menuBar->addMenu(QStringLiteral("列表操作(&D)"));
    m_listMenu->setObjectName(QStringLiteral("menu列表操作"));
    QMenu* m = m_listMenu;
    AddEntry(m, QStringLiteral("全选"), QStringLiteral("menu全选专利列表"));
    AddEntry(m, QStringLiteral("全不选"), QStringLiteral("menu全不选"));
    AddEntry(m, QStringLiteral("随机排序列表(打乱)"), QStringLiteral("menu随机排序列表"));
    AddEntry(m, QStringLiteral("自动调整列宽"), QStringLiteral("menu自动列宽"));
    m->addSeparator();
    QMenu* again = AddSubmenu(m, QStringLiteral("重新下载"), QStringLiteral("menu重新下载"));
    AddEntry(again, QStringLiteral("选中项"), QStringLiteral("menu重新下载选中项"));
    AddEntry(again, QStringLiteral("出错项"), QStringLiteral("menu重新下载出错项"));
    AddEntry(again, QStringLiteral("网页类型文件(HTM/HTML/xml)项"),
             QStringLiteral("menu重新下载文件类型为HTM和HTML项"));
    AddEntry(again, QStringLiteral("重新下载出错项和网页类型文件项"),
             QStringLiteral("menu重新下载出错项和网页项"));
    AddEntry(again, QStringLiteral("文件大小小于指定数字的项"),
             QStringLiteral("menu重新下载文件大小小于指定数字的项"));
    m->addSeparator();
    QMenu* remove = AddSubmenu(m, QStringLiteral("清除"), QStringLiteral("menu清除"));
    AddEntry(remove, QStringLiteral("选中项"), QStringLiteral("menu清除选中项"));
    AddEntry(remove, QStringLiteral("全部出错项"), QStringLiteral("menu清除全部出错项"));
    AddEntry(remove, QStringLiteral("完成项"), QStringLiteral("menu清除完成项"));
    AddEntry(remove, QStringLiteral("清空"), QStringLiteral("menu清空"));
    QMenu* del = AddSubmenu(m, QStringLiteral("删除文件"), QStringLiteral("menu删除"));
    AddEntry(del, QStringLiteral("网页类型文件(HTM/HTML/xml)项"),
             QStringLiteral("menu删除网页类型文件项"));
    AddEntry(del, QStringLiteral("出错项"), QStringLiteral("menu删除出错项"));
    m->addSeparator();
    AddEntry(m, QStringLiteral("开始下载"), QStringLiteral("menu下载全部"));
    AddEntry(m, QStringLiteral("停止下载"), QStringLiteral("menu停止下载"));
    AddEntry(m, QStringLiteral("取消下载选中项"), QStringLiteral("menu取消下载选中项"));
    m->addSeparator();
    AddEntry(m, QStringLiteral("打开下载文件"), QStringLiteral("menu打开下载文件"));
    AddEntry(m, QStringLiteral("打开所在文件夹"), QStringLiteral("menu打开文件所在文件夹"));
    AddEntry(m, QStringLiteral("用记事本打开文件"), QStringLiteral("menu用记事本打开文件"));
    m->addSeparator();
    AddEntry(m, QStringLiteral("复制名称"), QStringLiteral("menu复制名称"));
    AddEntry(m, QStringLiteral("批量替换网址"), QStringLiteral("menu批量替换网址"));
    AddEntry(m, QStringLiteral("打开网址"), QStringLiteral("menu打开网址")); // stays disabled
    QMenu* exportNames = AddSubmenu(m, QStringLiteral("导出名称"), QStringLiteral("menu导出名称"));
    AddEntry(exportNames, QStringLiteral("全部"), QStringLiteral("menu导出全部名称"));
    AddEntry(exportNames, QStringLiteral("未完成项"), QStringLiteral("menu导出未完成项名称"));
    // The record export and completion entries are added here, between the name export and the
    // close entry.
    addRecordCommands(m);
    m->addSeparator();
    AddEntry(m, QStringLiteral("关闭本下载窗口"), QStringLiteral("menu退出本下载窗口"));
    // close() goes through closeEvent, so a running download still asks before the window goes.
    connectCommand(QStringLiteral("menu退出本下载窗口"), [this] { close(); });

    QMenu* window = m_menuBar->addMenu(QStringLiteral("窗口(&W)"));
    window->setObjectName(QStringLiteral("menu窗口"));
    AddEntry(window, QStringLiteral("资料检索分析窗口"), QStringLiteral("menu资料检索分析窗口"));
    // Without a window switch the entry is not connected here and keeps the disabled state
    // AddEntry gave it.
    if (m_ctx.windows)
        connectCommand(QStringLiteral("menu资料检索分析窗口"),
                       [this] { m_ctx.windows->openSearchWindow(); });

    QMenu* tools = m_menuBar->addMenu(QStringLiteral("工具(&T)"));
    tools->setObjectName(QStringLiteral("menu工具"));
    AddEntry(tools, QStringLiteral("设置"), QStringLiteral("menu设置"));
    // Added directly rather than through AddEntry: a checkable entry is enabled from the start and
    // writes its state on every toggle instead of running a command.
    QAction* locate = tools->addAction(QStringLiteral("自动定位到下载项"));
    locate->setObjectName(QStringLiteral("menu自动定位到下载项"));
    locate->setCheckable(true);
    connect(locate, &QAction::toggled, this, [this](bool on) { state().autoLocate = on; });
    tools->addSeparator();
    AddEntry(tools, QStringLiteral("检查文件是否存在"), QStringLiteral("menu检查文件是否存在"));
    AddEntry(tools, QStringLiteral("检查并纠正磁盘文件类型"),
             QStringLiteral("menu检查并纠正磁盘文件类型"));
    tools->addSeparator();
    AddEntry(tools, QStringLiteral("清空IE浏览器缓存"), QStringLiteral("menu清空IE浏览器缓存"));
    AddEntry(tools, QStringLiteral("打开文件判断类型"), QStringLiteral("menu打开文件判断类型"));
    connectCommand(QStringLiteral("menu检查文件是否存在"), [this] { 检查文件是否存在(list()); });
    connectCommand(QStringLiteral("menu检查并纠正磁盘文件类型"),
                   [this] { 检查并纠正磁盘文件类型(list(), state(), m_ctx.dialogs); });
    connectCommand(QStringLiteral("menu打开文件判断类型"),
                   [this] { 打开文件判断类型(m_ctx.dialogs); });

    QMenu* help = m_menuBar->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("menu帮助"));
    AddEntry(help, QStringLiteral("关于"), QStringLiteral("menu关于"));
    help->addSeparator();
    AddEntry(help, QStringLiteral("最新版本"), QStringLiteral("menu最新版本"));
    AddEntry(help, QStringLiteral("购买软件"), QStringLiteral("menu购买软件"));
    QMenu* author = AddSubmenu(help, QStringLiteral("作者网站"), QStringLiteral("menu作者网站"));
    AddEntry(author, QStringLiteral("Peldora主页"), QStringLiteral("menuPeldora主页"));
    AddEntry(author, QStringLiteral("Peldora软件站"), QStringLiteral("menuPeldora软件站"));
    AddEntry(help, QStringLiteral("使用教程和问题"), QStringLiteral("menu使用教程和问题"));
    AddEntry(help, QStringLiteral("软件定制"), QStringLiteral("menu软件定制"));
    AddEntry(help, QStringLiteral("给作者写信"), QStringLiteral("menu给作者写信"));
    connectListCommands();
}

// findChild searches the menu bar recursively, so it finds entries in submenus and the submenu
// actions too. It gives null for an unknown name, and the first match if a name repeats; the
// callers in enableListMenuEntries use the result without a check.
QAction* DownloadWindow::command(const QString& objectName) const {
    return m_menuBar->findChild<QAction*>(objectName);
}

// An entry is enabled only once a command is attached; an empty function leaves it disabled as
// well.
void DownloadWindow::connectCommand(const QString& objectName, const std::function<void()>& run) {
    QAction* action = command(objectName);
    // A mistyped name would leave an entry silently off: a debug build stops here instead.
    Q_ASSERT_X(action, "connectCommand", qPrintable(objectName));
    // Where the assertion is compiled out, the missing name is still logged and the entry skipped.
    if (!action) qWarning("No menu entry %s", qPrintable(objectName));
    if (!action || !run) return;
    action->setEnabled(true);
    // run is copied into the slot, so the caller's function object need not outlive this call.
    // With the window as context object, the connection ends when the window is deleted.
    connect(action, &QAction::triggered, this, [run] { run(); });
}

void DownloadWindow::connectListCommands() {
    connectCommand(QStringLiteral("menu全选专利列表"), [this] { m_listView->selectAll(); });
    connectCommand(QStringLiteral("menu全不选"), [this] { m_listView->clearSelection(); });
    connectCommand(QStringLiteral("menu随机排序列表"),
                   [this] { 随机排序列表(list(), state(), m_ctx.dialogs); });
    connectCommand(QStringLiteral("menu自动列宽"), [this] {
        AutoSizeColumns(m_listView, -2);
        PaintRowStripes(m_listView, false, 17);
    });

    // The selected rows arrive sorted ascending, because selectedRows sorts them.
    connectCommand(QStringLiteral("menu清除选中项"),
                   [this] { peldora::清除选中项(list(), state(), m_ctx.dialogs, selectedRows()); });
    connectCommand(QStringLiteral("menu清除全部出错项"),
                   [this] { 清除全部出错项(list(), state(), m_ctx.dialogs); });
    connectCommand(QStringLiteral("menu清除完成项"),
                   [this] { 清除完成项(list(), state(), m_ctx.dialogs); });
    connectCommand(QStringLiteral("menu清空"), [this] { 清空(list(), state(), m_ctx.dialogs); });
    // Queued events run before the files are deleted, so the command sees the list as it stands
    // after them.
    connectCommand(QStringLiteral("menu删除网页类型文件项"), [this] {
        m_ctx.pump.processEvents();
        删除网页类型文件项(list());
    });
    connectCommand(QStringLiteral("menu删除出错项"), [this] {
        m_ctx.pump.processEvents();
        删除出错项(list());
    });
    connectCommand(QStringLiteral("menu取消下载选中项"), [this] {
        // Rows are chosen before events run: a click meanwhile does not change what is meant.
        const QList<int> rows = selectedRows();
        // Rows become ids because row numbers shift when rows are removed while events run, and an
        // id still finds its item afterwards.
        QList<RowId> ids;
        for (int r : rows) ids << list().idOfRow(r);
        QPointer<DownloadWindow> self(this);
        m_ctx.pump.processEvents();
        // The window deletes itself when closed, and a close can be carried out while events run;
        // if that happened, nothing more may touch it.
        if (!self) return;
        QList<int> now;
        // Ids whose item has gone give -1 and are dropped. Example: rows 2 and 5 were selected,
        // then row 0 and the item at row 5 are removed meanwhile; only row 1 is cancelled.
        for (RowId id : ids)
            if (list().rowOfId(id) >= 0) now << list().rowOfId(id);
        取消下载选中项(list(), state(), m_ctx.dialogs, now);
    });

    // The file commands act on the focused (current) row, not the selection; focusedRow gives -1
    // when there is none.
    connectCommand(QStringLiteral("menu打开下载文件"),
                   [this] { 打开下载文件(list(), focusedRow(), m_ctx.shell, m_ctx.dialogs); });
    connectCommand(QStringLiteral("menu打开文件所在文件夹"),
                   [this] { 打开文件所在文件夹(list(), focusedRow(), m_ctx.shell, m_ctx.dialogs); });
    connectCommand(QStringLiteral("menu用记事本打开文件"),
                   [this] { 用记事本打开文件(list(), focusedRow(), m_ctx.shell, m_ctx.dialogs); });
    // focusedRow gives -1 with no current item; the list's own row check decides whether anything
    // is copied.
    connectCommand(QStringLiteral("menu复制名称"), [this] {
        const int row = focusedRow();
        if (!list().isValidRow(row)) return;
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(list().name(row));
    });
    connectCommand(QStringLiteral("menu批量替换网址"), [this] {
        // The dialog runs modally on the stack and is destroyed when exec returns.
        UrlReplaceDialog dialog(list(), m_ctx.dialogs, this);
        dialog.exec();
    });
    // The boolean limits the export to unfinished items; only the "未完成项" entry passes true.
    connectCommand(QStringLiteral("menu导出全部名称"),
                   [this] { 导出名称(list(), false, m_ctx.dialogs); });
    connectCommand(QStringLiteral("menu导出未完成项名称"),
                   [this] { 导出名称(list(), true, m_ctx.dialogs); });

    // Each call makes its own closure holding a copy of the address. The address is computed once,
    // here, when the entries are connected, not at each click.
    const auto site = [this](const QString& address) {
        return [this, address] { m_ctx.shell.openAddress(address); };
    };
    connectCommand(QStringLiteral("menu最新版本"), site(MakerProductPage(m_ctx.executableName)));
    connectCommand(QStringLiteral("menu购买软件"), site(kMakerShop));
    connectCommand(QStringLiteral("menuPeldora主页"), site(kMakerSite1));
    connectCommand(QStringLiteral("menuPeldora软件站"), site(kMakerSite2));
    connectCommand(QStringLiteral("menu使用教程和问题"), site(kMakerTutorials));
    connectCommand(QStringLiteral("menu软件定制"), site(kMakerCustom));
    connectCommand(QStringLiteral("menu给作者写信"), [this] { m_ctx.shell.openMail(kMakerMail); });

    // Start and stop go straight to the scheduler, to the same slots the panel's buttons use.
    connectCommand(QStringLiteral("menu下载全部"), [this] { scheduler().startDownloading(); });
    connectCommand(QStringLiteral("menu停止下载"), [this] { scheduler().stopDownloading(); });
    // Of the re-download commands, only the selected-rows one gets the selection, and only the
    // size-based one gets the dialogs.
    connectCommand(QStringLiteral("menu重新下载选中项"),
                   [this] { 重新下载选中项(list(), selectedRows()); });
    connectCommand(QStringLiteral("menu重新下载出错项"), [this] { 重新下载出错项(list()); });
    connectCommand(QStringLiteral("menu重新下载文件类型为HTM和HTML项"),
                   [this] { 重新下载文件类型为HTM和HTML项(list()); });
    connectCommand(QStringLiteral("menu重新下载出错项和网页项"),
                   [this] { 重新下载出错项和网页项(list()); });
    connectCommand(QStringLiteral("menu重新下载文件大小小于指定数字的项"),
                   [this] { 重新下载文件大小小于指定数字的项(list(), m_ctx.dialogs); });

    // The list view's context-menu handler calls this before each popup, so the entries match
    // whether a download is running at that moment.
    beforeListMenu = [this] { enableListMenuEntries(); };
}

// Running means a download is busy or the scheduler timer is active. Then select-all, the clear
// submenu and the clear-all entry are off and only stopping is on. With the "menu清除" submenu
// action disabled, the entries inside it cannot be reached either.
void DownloadWindow::enableListMenuEntries() {
    const bool running = state().downloadBusy || state().schedulerTimer()->isActive();
    command(QStringLiteral("menu全选专利列表"))->setEnabled(!running);
    command(QStringLiteral("menu清除"))->setEnabled(!running);
    command(QStringLiteral("menu清空"))->setEnabled(!running);
    command(QStringLiteral("menu停止下载"))->setEnabled(running);
}

} // namespace peldora
