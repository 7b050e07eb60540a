#pragma once
#include "search/webapi/JStageApiSearch.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace peldora {

struct AppContext;
class SearchList;

// "J-STAGE WebAPI检索": the search fields of the API, the three buttons and a status line that
// says what the run does and how it ended. Found articles go into the search list beneath it.
// Not modal; a run goes on while the user works in the search window, and closing the window
// during a run stops it after the answer on its way.
class JStageApiWindow : public QDialog {
    Q_OBJECT
public:
    static const QString kCaption; // "J-STAGE WebAPI检索-Peldora"

    JStageApiWindow(AppContext& ctx, SearchList& list, QWidget* parent = nullptr);

    // The save-location dialog, asked before a run's first rows when the setting says so.
    std::function<void()> askSaveFolder;

    // "检索": runs the search with the fields' values (a field problem is shown instead).
    void startSearch();
    bool running() const { return m_search.running(); }
    JStageApiQuery query() const;
    JStageApiSearch& search() { return m_search; }

    // The fields, by their label's order: keyword, title, author, journal, ISSN, from, to.
    QLineEdit* field(int index) const { return m_fields[index]; }
    QSpinBox* maxCount() const { return m_max; }
    QPushButton* searchButton() const { return m_start; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* closeButton() const { return m_close; }
    QLabel* statusLabel() const { return m_status; }

signals:
    // An answer's rows went into the list (the search window refreshes its counter).
    void rowsAdded();
    void runningChanged(bool running);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showRunning(bool running);

    AppContext& m_ctx;
    JStageApiSearch m_search;
    QLineEdit* m_fields[7] = {};
    QSpinBox* m_max = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_status = nullptr;
    bool m_closePending = false;
};

} // namespace peldora
