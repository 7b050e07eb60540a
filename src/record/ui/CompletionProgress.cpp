/*
 * Shows a RecordCompletion run in a status bar as a label and a stop button. Follow creates the
 * widget and adds it as a permanent status-bar widget. The constructor ties the label to the run's
 * progress signal and turns the button into a stop request. It also schedules the widget's
 * deletion when the run finishes or is destroyed.
 */
#include "record/ui/CompletionProgress.h"
#include "record/RecordCompletion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace peldora {

CompletionProgress::CompletionProgress(RecordCompletion& run, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("completionProgress"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Shows the text for 0 of 0 until the first progress signal arrives.
    m_label = new QLabel(RecordCompletion::ProgressText(0, 0), this);
    m_label->setObjectName(QStringLiteral("completionProgressText"));
    m_stop = new QPushButton(QStringLiteral("停止"), this);
    m_stop->setObjectName(QStringLiteral("completionStop"));
    layout->addWidget(m_label);
    layout->addWidget(m_stop);
    connect(&run, &RecordCompletion::progress, this, [this](int done, int total) {
        m_label->setText(RecordCompletion::ProgressText(done, total));
    });
    // The button is disabled after one click, so a stop is requested only once. The run is the
    // connection's context, so the handler is dropped when the run goes.
    connect(m_stop, &QPushButton::clicked, &run, [this, &run] {
        run.requestStop();
        m_stop->setEnabled(false);
    });
    // The run lives on the stack of the command that started it: the widget goes with it.
    connect(&run, &RecordCompletion::finished, this, &QObject::deleteLater);
    // Following destroyed as well as finished removes the widget even when the run ends without
    // emitting finished.
    connect(&run, &QObject::destroyed, this, &QObject::deleteLater);
}

CompletionProgress* CompletionProgress::Follow(RecordCompletion& run, QStatusBar* bar) {
    // Without a status bar nothing is created and null is returned.
    if (!bar) return nullptr;
    auto* progress = new CompletionProgress(run, bar);
    bar->addPermanentWidget(progress);
    progress->show();
    return progress;
}

QString CompletionProgress::text() const {
    return m_label->text();
}

} // namespace peldora
