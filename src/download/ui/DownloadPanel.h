#pragma once
#include "context/ProgramState.h"
#include "download/schedule/DownloadScheduler.h"
#include "download/schedule/SameNamePolicy.h"

#include <QFrame>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace peldora {

class SettingsStore;

// PicDownPanel, the controls above the download list: start, stop and the method switch, the
// method, thread count, pause and same-name policy, and the automatic options. It says what the
// user chose through its signals and shows what the downloads tell it; it starts nothing itself.
class DownloadPanel : public QFrame {
    Q_OBJECT
public:
    explicit DownloadPanel(QWidget* parent = nullptr);

    // The window's load: the lists filled and set from the settings, the method shown.
    void load(const SettingsStore& settings, DownloadMethod method);

    // The method in Label7 ("下载方式：" and the digit); the thread-count list is on only for
    // method 2, where it goes back to "1".
    void showMethod(DownloadMethod method);
    // The thread-count list back to "1" (the method switch).
    void resetThreadCount();
    // Shape1, the light that is on while downloading is switched on.
    void showDownloading(bool on);
    // The stop command switched the automatic start and re-download off.
    void clearAutoOptions();

    // The automatic options as the check boxes and the re-download list show them.
    SchedulerOptions schedulerOptions() const;
    SameNamePolicy selectedPolicy() const;
    int threadCount() const;
    int pauseSeconds() const;
    int threadIndex() const;

    QPushButton* loginButton() const { return m_command1; }
    QComboBox* threadCountList() const { return m_combo1; }
    QComboBox* pauseList() const { return m_combo2; }
    QComboBox* redownloadPolicyList() const { return m_combo4; }
    QRadioButton* policyOption(SameNamePolicy policy) const;
    QLabel* methodLabel() const { return m_label7; }

signals:
    void startRequested();
    void stopRequested();
    void switchMethodRequested();
    void loginRequested();
    void policyChosen(SameNamePolicy policy);
    void threadCountChosen(int threads);
    void pauseChosen(int seconds);
    // A check box or the re-download list changed: schedulerOptions() says how.
    void autoOptionsChanged();

private:
    QPushButton* m_command4 = nullptr;
    QPushButton* m_command31 = nullptr;
    QPushButton* m_command26 = nullptr;
    QPushButton* m_command1 = nullptr;
    QLabel* m_label7 = nullptr;
    QFrame* m_shape1 = nullptr;
    QCheckBox* m_check3 = nullptr;
    QCheckBox* m_check4 = nullptr;
    QCheckBox* m_check5 = nullptr;
    QCheckBox* m_check6 = nullptr;
    QComboBox* m_combo1 = nullptr;
    QComboBox* m_combo2 = nullptr;
    QComboBox* m_combo4 = nullptr;
    QRadioButton* m_options[3] = {};
};

} // namespace peldora
