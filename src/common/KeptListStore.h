#pragma once
#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <functional>

class QTimer;

namespace peldora {

// Keeps one list on disk while the program runs. It listens to the list's model; the first
// change starts a one-second single-shot timer, and when it fires the rows are taken (a cheap
// copy of implicitly shared strings, on the UI thread) and encoded and written on a worker
// thread of the store's own, aside and then replacing the file (QSaveFile), so a crash in the
// middle leaves the previous file. flush() writes at once and waits (the window's close).
//
// With keeping switched off nothing is written, and discard() removes the file.
class KeptListStore : public QObject {
    Q_OBJECT
public:
    // Takes the rows now and returns the work that turns them into the file's bytes.
    using Snapshot = std::function<std::function<QByteArray()>()>;

    KeptListStore(QAbstractItemModel* model, const QString& path, Snapshot snapshot,
                  QObject* parent = nullptr);
    // Closes (see close()) and waits for every write.
    ~KeptListStore() override;

    QString path() const { return m_path; }
    // Asked at every change and at the close: whether the list is kept at all.
    std::function<bool()> enabled = [] { return true; };

    // The coalescing delay (one second).
    void setDelayMs(int ms);
    bool pending() const;
    // Writes now when something changed since the last write, and waits for every write.
    void flush();
    // Waits for the writes under way (tests, benchmarks).
    void waitForWrites() { m_pool.waitForDone(); }
    // Removes the file (keeping switched off, at the close); pending changes are dropped.
    void discard();
    // The window's close: flush while keeping is on, discard otherwise. Also run when the
    // store is destroyed.
    void close();

    // Sets an unreadable file aside: renamed to "<file>.bad-<yyyyMMdd-hhmmss>" beside it,
    // never deleted. Returns the new path (empty when it could not be renamed).
    static QString SetAside(const QString& path, const QDateTime& when);
    // The message shown once when a kept list could not be read.
    static QString SetAsideMessage(const QString& listTitle, const QString& asidePath);

signals:
    // A write failed (disk full, folder not writable): the previous file stays.
    void writeFailed(const QString& path);

private:
    void changed();
    void writeNow(bool wait);

    QPointer<QAbstractItemModel> m_model;
    QString m_path;
    Snapshot m_snapshot;
    QTimer* m_timer;
    QThreadPool m_pool;
    bool m_dirty = false;
};

// Writes bytes to a file aside and replaces it in one step. False when the file stays as it was.
bool WriteFileAside(const QString& path, const QByteArray& bytes);

} // namespace peldora
