#pragma once
#include "download/DownloadSession.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QRadioButton;
class QStatusBar;
class QTreeView;

namespace peldora {

struct AppContext;
class DownloadPanel;
class LoginPanel;
class RunStatusPanel;

// fFileDownload: the download list ListView3 under the download panel, with the menus
// (DownloadMenus.cpp) and the status bar. The window loads, closes, keeps its placement, shows
// the status bar and wires the panel, the login and the menus to its download session.
// Creating the window runs its load sequence, so it can be filled with rows before it is ever
// shown; closing it saves its settings and discards the list.
class DownloadWindow : public QWidget {
    Q_OBJECT
public:
    explicit DownloadWindow(AppContext& ctx, QWidget* parent = nullptr);

    static inline const QString kWindowName = QStringLiteral("fFileDownload");
    static inline const QString kCaption = QStringLiteral("文件下载");

    // The downloads this window shows: the list, the run state, the transfers and the scheduler.
    DownloadSession& session() { return m_session; }
    DownloadList& list() { return m_session.list(); }
    DownloadRunState& state() { return m_session.state(); }
    DownloadTransfers& transfers() { return m_session.transfers(); }
    DownloadScheduler& scheduler() { return m_session.scheduler(); }
    // The fifth status-bar panel: waiting hosts, or the run's progress.
    RunStatusPanel* runStatusPanel() const { return m_runPanel; }

    // Status panel 4 from the list's counts.
    void UpdateStatistics();
    // Replaces the scheduler's supervisor tick, for tests that need a handler of their own.
    std::function<void()> supervisorTick;
    // Called before the list menu opens as a context menu, to enable its entries.
    std::function<void()> beforeListMenu;

    // A menu entry by its object name ("menu清除选中项"), and a way to give a waiting entry
    // its command: the entry is enabled and runs the function when chosen.
    QAction* command(const QString& objectName) const;
    void connectCommand(const QString& objectName, const std::function<void()>& run);

    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);
    // The focused row, or -1.
    int focusedRow() const;

    QTreeView* listView() const { return m_listView; }
    DownloadPanel* downloadPanel() const { return m_panel; }
    QComboBox* threadCountList() const;
    QComboBox* pauseList() const;
    QComboBox* redownloadPolicyList() const;
    QRadioButton* policyOption(SameNamePolicy policy) const;
    QLabel* rowCountLabel() const { return m_label1; }
    QLabel* methodLabel() const;
    QMenu* listMenu() const { return m_listMenu; }
    // PicWebBK, the login page over the list.
    LoginPanel* loginPanel() const { return m_loginPanel; }

    // Marks work of the window's own handlers that pumps events (a method-1 transfer inside
    // the scheduler's tick, a login): a close asked for meanwhile is carried out when the
    // outermost work has ended, so nothing the work uses is deleted under it.
    class Work {
    public:
        explicit Work(DownloadWindow& window);
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;

    private:
        QPointer<DownloadWindow> m_window;
    };
    bool working() const { return m_workDepth > 0; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    // The commands of the list, help and tools menus that work on the list and its files
    // (DownloadWindowCommands.cpp), and the enabled states of the list menu's entries.
    void connectListCommands();
    void enableListMenuEntries();
    void connectDownloading();
    void connectLogin();
    // The rows selected in the list, in list order.
    QList<int> selectedRows() const;
    // The record exports and "补全文献信息" in the list menu (DownloadRecordCommands.cpp).
    void addRecordCommands(QMenu* menu);
    void buildListView();
    void buildStatusBar();
    void load();
    void restorePlacement();
    void savePlacement();
    void panelClicked(int panel);
    QString screenDescription() const;
    void showRowCount();
    // The close's steps that end the downloads; once per close, when it is confirmed.
    void stopForClose();
    void scheduleStatistics();
    bool m_statisticsPending = false;

    int m_workDepth = 0;
    bool m_closeConfirmed = false;
    bool m_closePending = false;

    AppContext& m_ctx;
    // A child of the window: it goes with the window, after the window's own handlers.
    DownloadSession& m_session;

    QMenuBar* m_menuBar = nullptr;
    QMenu* m_listMenu = nullptr;
    QTreeView* m_listView = nullptr;
    QLabel* m_label1 = nullptr;
    DownloadPanel* m_panel = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_panels[4] = {};
    LoginPanel* m_loginPanel = nullptr;
    RunStatusPanel* m_runPanel = nullptr;
};

} // namespace peldora
