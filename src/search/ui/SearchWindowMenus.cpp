// The search window's menus and the commands behind them: "浏览" (pages to open, the WebAPI
// search, back and forward), "清除" (also the list's context menu), "工具" and "帮助", and the
// hidden "加入" that Command2 pops up. An entry that opens a window of another part of the program
// is added with `hooked` and a hook of SearchWindow that the program's startup sets.
#include "search/ui/SearchWindow.h"
#include "common/Maker.h"
#include "common/Text.h"
#include "context/AppContext.h"
#include "context/MainWindowSwitch.h"
#include "context/SettingsStore.h"
#include "platform/Browser.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "search/PageFailure.h"
#include "search/SearchAddresses.h"
#include "search/SearchList.h"
#include "search/SearchListCommands.h"
#include "search/ui/JStageApiWindow.h"
#include "common/ui/ListViewLook.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QTableView>
#include <QUrl>

namespace peldora {

// Creates the WebAPI window only once and keeps it in m_apiWindow; each call shows it, raises it,
// activates it and returns it.
JStageApiWindow* SearchWindow::openApiWindow() {
    if (!m_apiWindow) {
        m_apiWindow = new JStageApiWindow(m_ctx, *m_list, this);
        // Reads this window's hook at the moment of the call, so a hook set after the API window
        // was created is still used.
        m_apiWindow->askSaveFolder = [this] {
            if (askSaveFolder) askSaveFolder();
        };
        connect(m_apiWindow, &JStageApiWindow::rowsAdded, this, &SearchWindow::refreshCounter);
        // Only the end of a run (running false) fits the columns and calls closeIfPending; the
        // start of a run does nothing here.
        connect(m_apiWindow, &JStageApiWindow::runningChanged, this, [this](bool running) {
            if (running) return;
            AutoSizeColumns(m_listView, -2);
            closeIfPending();
        });
    }
    m_apiWindow->show();
    m_apiWindow->raise();
    m_apiWindow->activateWindow();
    return m_apiWindow;
}

const QString SearchWindow::kUsageText = QString::fromUtf16(
    u"1、点击菜单“浏览” => “打开J-STAGE日文查询首页”或者“打开J-STAGE英文查询首页”；\r\n"
    u"2、输入关键词检索，出现检索结果界面；\r\n"
    u"3、点击按钮“加入本页到列表”或者“加入全部到列表”；\r\n"
    u"4、点击按钮“分析下载”，弹出菜单，点击任意菜单，如“分析全部”，弹出下载窗口；\r\n"
    u"5、下载方式有1，2两种，自行看情况选择，点击“开始下载”按钮，就可以下载回全部pdf文件。\r\n"
    u"6、你也可以通过第三方网站进入J-STAGE查询首页，点击菜单“浏览”=>“打开指定网址...”，"
    u"然后输入第三方网站的网址。\r\n");

void SearchWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    // The object name is "menu" plus the caption with "(&A)" and "..." removed. For example,
    // "打开指定网址..." becomes "menu打开指定网址" and "关于(&A)" becomes "menu关于". An empty run connects
    // nothing.
    const auto add = [this](QMenu* menu, const QString& caption, std::function<void()> run = {}) {
        QAction* a = menu->addAction(caption);
        QString name = caption;
        name.remove(QStringLiteral("(&A)"));
        a->setObjectName(QStringLiteral("menu") + name.remove(QStringLiteral("...")));
        if (run) connect(a, &QAction::triggered, this, std::move(run));
        return a;
    };
    // Entries that open windows of other parts of the program are on only while their hook is set.
    const auto hooked = [this, &add](QMenu* menu, const QString& caption,
                                     const std::function<void()>& hook) {
        QAction* action = add(menu, caption, [&hook] {
            if (hook) hook();
        });
        connect(menu, &QMenu::aboutToShow, action,
                [action, &hook] { action->setEnabled(bool(hook)); });
        action->setEnabled(bool(hook));
    };

    // Its menu action is invisible, so the menu is not in the bar. No slot is connected to its
    // four actions here; they are kept in m_analyseActions.
    m_menuAdd = bar->addMenu(QStringLiteral("加入"));
    m_menuAdd->setObjectName(QStringLiteral("menu加入"));
    m_menuAdd->menuAction()->setVisible(false);
    // The object names do not follow the captions, so these actions are built by hand instead of
    // with add.
    const QString addNames[4] = {QStringLiteral("menu分析未分析项"),
                                 QStringLiteral("menu加入分析失败项"),
                                 QStringLiteral("menu选中加入"), QStringLiteral("menu全部加入")};
    const QString addCaptions[4] = {QStringLiteral("分析未分析项"), QStringLiteral("分析失败项"),
                                    QStringLiteral("分析选中项"), QStringLiteral("分析全部")};
    for (int i = 0; i < 4; ++i) {
        m_analyseActions[i] = m_menuAdd->addAction(addCaptions[i]);
        m_analyseActions[i]->setObjectName(addNames[i]);
    }

    QMenu* browse = bar->addMenu(QStringLiteral("浏览(&B)"));
    browse->setObjectName(QStringLiteral("menu浏览"));
    add(browse, QStringLiteral("打开J-STAGE日文查询首页"), [this] { openJapaneseStart(); });
    add(browse, QStringLiteral("打开J-STAGE英文查询首页"), [this] { openEnglishStart(); });
    add(browse, QStringLiteral("打开指定网址..."), [this] { openAddress(); });
    add(browse, QStringLiteral("打开本地网页文件"), [this] { openLocalFile(); });
    add(browse, QStringLiteral("J-STAGE WebAPI检索..."), [this] { openApiWindow(); });
    browse->addSeparator();
    add(browse, QStringLiteral("后退"), [this] { m_browser->goBack(); });
    add(browse, QStringLiteral("前进"), [this] { m_browser->goForward(); });
    browse->addSeparator();
    add(browse, QStringLiteral("关闭本窗口"), [this] { close(); });

    m_menuClear = bar->addMenu(QStringLiteral("清除(&C)"));
    m_menuClear->setObjectName(QStringLiteral("menu清除"));
    // Each clearing command asks the hand-over whether it runs at the moment of the click.
    const auto notAnalysing = [this] { return !analysisStop || analysisStop(); };
    add(m_menuClear, QStringLiteral("清除选中项"), [this, notAnalysing] {
        QList<int> rows;
        // The selected rows are handed over as row numbers, in the order the selection model
        // reports them.
        for (const QModelIndex& index : m_listView->selectionModel()->selectedRows())
            rows << index.row();
        peldora::清除选中项(*m_list, notAnalysing(), m_ctx.dialogs, rows);
        refreshCounter();
    });
    add(m_menuClear, QStringLiteral("清除成功项"), [this, notAnalysing] {
        // The counter is refreshed only when a count above zero comes back. 清空全部 below uses >= 0,
        // so only a negative result skips the refresh there.
        if (清除成功项(*m_list, notAnalysing(), m_ctx.dialogs) > 0) refreshCounter();
    });
    add(m_menuClear, QStringLiteral("清除标题含指定字符项"), [this, notAnalysing] {
        if (清除标题含指定字符项(*m_list, notAnalysing(), m_ctx.dialogs) > 0) refreshCounter();
    });
    add(m_menuClear, QStringLiteral("清除标题不含指定字符项"), [this, notAnalysing] {
        if (清除标题不含指定字符项(*m_list, notAnalysing(), m_ctx.dialogs) > 0) refreshCounter();
    });
    add(m_menuClear, QStringLiteral("清空全部"), [this, notAnalysing] {
        if (清空全部(*m_list, notAnalysing(), m_ctx.dialogs) >= 0) refreshCounter();
    });

    QMenu* tools = bar->addMenu(QStringLiteral("工具(&T)"));
    tools->setObjectName(QStringLiteral("menu工具"));
    hooked(tools, QStringLiteral("设置"), showOptions);
    add(tools, QStringLiteral("设置下载保存路径"), [this] {
        if (askSaveFolder) askSaveFolder();
    });
    add(tools, QStringLiteral("打开下载窗口"), [this] {
        if (m_ctx.windows) m_ctx.windows->openDownloadWindow();
    });
    tools->addSeparator();
    hooked(tools, QStringLiteral("查看IE浏览器缓存"), showCacheViewer);
    hooked(tools, QStringLiteral("清空IE浏览器缓存"), clearBrowserCache);
    add(tools, QStringLiteral("网页源码另存为"), [this] { savePageSource(); });
    add(tools, QStringLiteral("显示当前网址"), [this] { showCurrentAddress(); });

    QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("menu帮助"));
    hooked(help, QStringLiteral("关于(&A)"), showAbout);
    help->addSeparator();
    // Each entry gets its own closure holding a copy of its address.
    const auto site = [this](const QString& address) {
        return [this, address] { m_ctx.shell.openAddress(address); };
    };
    add(help, QStringLiteral("最新版本"), site(kMakerLatestVersion));
    add(help, QStringLiteral("使用方法"), [this] { showUsage(); });
    add(help, QStringLiteral("售后服务"), site(kMakerSupport));
    QMenu* author = help->addMenu(QStringLiteral("作者网站"));
    author->setObjectName(QStringLiteral("menu作者网站"));
    add(author, QStringLiteral("Peldora主页"), site(kMakerSite1));
    add(author, QStringLiteral("Peldora软件站"), site(kMakerSite2));
    add(help, QStringLiteral("软件定制"), site(kMakerCustom));
}

void SearchWindow::openJapaneseStart() {
    // Check2 is cleared each time a J-STAGE start page is opened; the English start does the same.
    m_check2->setChecked(false);
    m_browser->navigate(kJStageJapaneseStart);
}

void SearchWindow::openEnglishStart() {
    m_check2->setChecked(false);
    m_browser->navigate(kJStageEnglishStart);
}

void SearchWindow::openAddress() {
    const QString stored =
        m_ctx.settings.ReadSetting(keys::kSearchWindow, keys::kOtherUrl, QString());
    // A cancelled box gives an empty string through value_or, so nothing is stored or opened.
    const QString answer = TrimSpaces(
        m_ctx.dialogs
            .inputBox(QStringLiteral("请输入需要打开的网址："), QStringLiteral("请输入..."), stored)
            .value_or(QString()));
    // Called with every answer, empty ones included, before the empty check.
    setSilentFor(answer);
    if (answer.isEmpty()) return;
    m_ctx.settings.WriteSetting(keys::kSearchWindow, keys::kOtherUrl, answer);
    m_browser->navigate(answer);
}

void SearchWindow::openLocalFile() {
    const QString path =
        m_ctx.dialogs.openFile(QString(), QStringLiteral("*.htm;*.html|*.htm;*.html"), QString());
    if (path.isEmpty()) return;
    // Turns the chosen path into a file URL for the browser.
    m_browser->navigate(QUrl::fromLocalFile(path).toString());
}

void SearchWindow::savePageSource() {
    // The save form of the dialog, so a new file name can be typed.
    QString path = m_ctx.dialogs.saveFile(QString(), QStringLiteral("*.htm|*.htm"), QString());
    // Nothing is written when no page is loaded; this is checked only after the dialog has closed.
    if (path.isEmpty() || m_browser->currentUrl().isEmpty()) return;
    // ".htm" is added only when the name has no suffix: "page" becomes "page.htm", while
    // "page.html" is kept.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".htm");
    QString source = m_browser->outerHtml();
    // Checked right after outerHtml; the reload offer then replaces the save, and nothing is
    // written.
    if (m_browser->lastCallFailed()) {
        OfferReload(*m_browser, m_ctx.dialogs, kPageNotReadMessage);
        return;
    }
    // A document always has markup: no text means the page did not answer, and saving would
    // put an empty file where the user asked for the page.
    if (source.isEmpty()) return;
    // CRLF is first turned into LF so the second step does not double it: "a\r\nb\nc" becomes
    // "a\nb\nc" and then "a\r\nb\r\nc".
    source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    source.replace(QChar('\n'), QStringLiteral("\r\n"));
    // Written aside and moved in place: a failed save leaves an existing file as it was.
    QSaveFile file(path);
    // Any failure to open, write or commit returns without a message; an uncommitted QSaveFile
    // discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(source.toUtf8()) < 0 || !file.commit())
        return;
    m_ctx.dialogs.messageBox(QStringLiteral("已经保存！"), MessageIcon::Information);
}

void SearchWindow::showCurrentAddress() {
    // Shows the address with no icon.
    m_ctx.dialogs.messageBox(m_browser->currentUrl(), MessageIcon::None);
}

void SearchWindow::showUsage() {
    m_ctx.dialogs.messageBox(kUsageText, MessageIcon::Information, MessageButtons::Ok,
                             QStringLiteral("软件使用方法"));
}

} // namespace peldora
