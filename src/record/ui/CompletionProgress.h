#pragma once
#include <QWidget>

class QLabel;
class QPushButton;
class QStatusBar;

namespace peldora {

class RecordCompletion;

// A running "补全文献信息" in a window's status bar: "补全文献信息 3/10" and a "停止" button that
// ends the run before its next request. It shows while the run goes on and goes with it.
class CompletionProgress : public QWidget {
    Q_OBJECT
public:
    // Adds the progress of `run` to the bar; it removes itself when the run ends.
    static CompletionProgress* Follow(RecordCompletion& run, QStatusBar* bar);

    QString text() const;
    QPushButton* stopButton() const { return m_stop; }

private:
    CompletionProgress(RecordCompletion& run, QWidget* parent);
    QLabel* m_label = nullptr;
    QPushButton* m_stop = nullptr;
};

} // namespace peldora
