/*
 * Saves a list model to a file in the background. Each model change marks the store dirty and
 * starts a single-shot timer. On timeout, the snapshot is taken on the calling thread, then
 * encoded and written by a one-thread pool. flush writes at once and waits for the pool. discard
 * drops pending work and deletes the file. close chooses between them by asking the enabled
 * predicate.
 */
#include "common/KeptListStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

namespace peldora {

bool WriteFileAside(const QString& path, const QByteArray& bytes) {
    // QSaveFile does not create folders, so the parent folder is made first; a short write
    // cancels, so the earlier file stays untouched.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

KeptListStore::KeptListStore(QAbstractItemModel* model, const QString& path, Snapshot snapshot,
                             QObject* parent)
    : QObject(parent), m_model(model), m_path(path), m_snapshot(std::move(snapshot)),
      m_timer(new QTimer(this)) {
    m_pool.setMaxThreadCount(1); // writes land in the order they were taken
    m_timer->setSingleShot(true);
    m_timer->setInterval(1000);
    // The timer's write does not wait for the worker, so the UI keeps running; only flush and the
    // destructor block.
    connect(m_timer, &QTimer::timeout, this, [this] { writeNow(false); });
    const auto hook = [this] { changed(); };
    connect(model, &QAbstractItemModel::dataChanged, this, hook);
    connect(model, &QAbstractItemModel::rowsInserted, this, hook);
    connect(model, &QAbstractItemModel::rowsRemoved, this, hook);
    connect(model, &QAbstractItemModel::rowsMoved, this, hook);
    connect(model, &QAbstractItemModel::modelReset, this, hook);
    connect(model, &QAbstractItemModel::layoutChanged, this, hook);
}

KeptListStore::~KeptListStore() {
    // m_model is a QPointer, so once the model is destroyed close is skipped, but writes already
    // started are still awaited.
    if (m_model) close();
    m_pool.waitForDone();
}

void KeptListStore::close() {
    if (enabled())
        flush();
    else
        discard();
}

void KeptListStore::setDelayMs(int ms) {
    m_timer->setInterval(ms);
}

bool KeptListStore::pending() const {
    return m_dirty;
}

void KeptListStore::changed() {
    if (!enabled()) return;
    m_dirty = true;
    // Coalesced: later changes within the second ride on the write already scheduled.
    if (!m_timer->isActive()) m_timer->start();
}

void KeptListStore::flush() {
    m_timer->stop();
    // Nothing is written when no change arrived since the last write, so closing an untouched list
    // leaves its file as it was.
    if (m_dirty && enabled() && m_model) writeNow(true);
    m_pool.waitForDone();
}

void KeptListStore::discard() {
    m_timer->stop();
    m_dirty = false;
    // Waiting before the removal keeps a write still under way from putting the file back after it
    // was removed.
    m_pool.waitForDone();
    QFile::remove(m_path);
}

void KeptListStore::writeNow(bool wait) {
    if (!enabled() || !m_model) return;
    // The flag is cleared before the snapshot, so any change after this point marks the store
    // dirty again and schedules another write.
    m_dirty = false;
    // The snapshot runs here on the calling thread; only the returned encoder runs on the worker.
    std::function<QByteArray()> encode = m_snapshot();
    const QString path = m_path;
    // The destructor waits for the pool, so the store outlives every task; a signal sent
    // from the worker reaches its receivers queued.
    m_pool.start([this, encode = std::move(encode), path] {
        if (!WriteFileAside(path, encode())) emit writeFailed(path);
    });
    if (wait) m_pool.waitForDone();
}

QString KeptListStore::SetAside(const QString& path, const QDateTime& when) {
    const QString base = path + QStringLiteral(".bad-") + when.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = base;
    // When the base name is taken, "-2", "-3" and so on are tried in turn until a free name is
    // found.
    for (int n = 2; QFileInfo::exists(target); ++n) target = base + u'-' + QString::number(n);
    return QFile::rename(path, target) ? target : QString();
}

QString KeptListStore::SetAsideMessage(const QString& listTitle, const QString& asidePath) {
    return QStringLiteral("无法读取保存的%1，已将文件改名保留为：\n%2\n%1从空白开始。")
        .arg(listTitle, QDir::toNativeSeparators(asidePath));
}

} // namespace peldora
