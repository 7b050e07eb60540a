#include "common/FolderFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace peldora {

namespace {

// What a new file of the program gets: readable by all, writable by its owner (a temporary
// file starts readable by its owner only).
constexpr QFileDevice::Permissions kNewFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
    QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// A name beside `path` where nothing is, for an old file moved out of the way.
QString FreeNameBeside(const QString& path) {
    for (;;) {
        const QString candidate =
            QFileInfo(path).absolutePath() +
            QStringLiteral("/.peldora-old-%1")
                .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        if (!NameTaken(candidate)) return candidate;
    }
}

} // namespace

bool NameTaken(const QString& path) {
    if (path.isEmpty() || path.contains(QChar(u'\0'))) return false;
    const QFileInfo info(path);
    return info.isSymLink() || info.exists();
}

bool RenameInFolder(const QString& from, const QString& to) {
    if (from.isEmpty() || NameTaken(to)) return false;
    // A link as the source is renamed as the link.
    const QFileInfo source(from);
    if (!source.isSymLink() && !source.exists()) return false;
    return QFile::rename(from, to) && NameTaken(to) && !NameTaken(from);
}

FolderFile::FolderFile(const QString& target, bool replaceExisting)
    : m_target(target), m_replace(replaceExisting) {}

FolderFile::~FolderFile() {
    cancelWriting();
}

bool IsFolderFileLeftover(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral("^\\.peldora-[A-Za-z0-9]{6}\\.part$"));
    return pattern.match(fileName).hasMatch();
}

bool FolderFile::open() {
    if (m_file) return m_file->isOpen();
    const QFileInfo info(m_target);
    if (m_target.isEmpty() || info.fileName().isEmpty()) return false;
    // The template is a new name in the target's own folder; QTemporaryFile creates it
    // exclusively, so a link planted under that name is never followed.
    // A short name of its own, so a target name near the file system's limit still has room.
    m_file = std::make_unique<QTemporaryFile>(info.absolutePath() +
                                              QStringLiteral("/.peldora-XXXXXX.part"));
    m_file->setAutoRemove(true);
    if (!m_file->open()) {
        m_file.reset();
        return false;
    }
    return true;
}

bool FolderFile::isOpen() const {
    return m_file && m_file->isOpen();
}

qint64 FolderFile::write(const QByteArray& data) {
    return isOpen() ? m_file->write(data) : -1;
}

qint64 FolderFile::write(const char* data, qint64 size) {
    return isOpen() ? m_file->write(data, size) : -1;
}

bool FolderFile::flush() {
    return isOpen() && m_file->flush();
}

bool FolderFile::commit() {
    if (!isOpen()) return false;
    if (!m_file->flush()) {
        cancelWriting();
        return false;
    }
    const QFileInfo existing(m_target);
    // A replaced file's permissions carry over, as a file saved in place would keep them.
    const bool replacesFile = existing.exists() && !existing.isSymLink() && !existing.isDir();
    m_file->setPermissions(replacesFile ? existing.permissions() : kNewFilePermissions);
    if (m_time.isValid()) m_file->setFileTime(m_time, QFileDevice::FileModificationTime);

    QString movedAside;
    if (existing.isSymLink()) {
        // The link itself goes; whatever it points at stays as it is.
        if (!m_replace || !QFile::remove(m_target)) {
            cancelWriting();
            return false;
        }
    } else if (existing.exists()) {
        if (!m_replace || existing.isDir()) {
            cancelWriting();
            return false;
        }
        movedAside = FreeNameBeside(m_target);
        if (!RenameInFolder(m_target, movedAside)) {
            cancelWriting();
            return false;
        }
    }
    // QTemporaryFile's rename never replaces and never copies: if anything has appeared under
    // the name meanwhile, the commit fails and the temporary file goes.
    const bool placed = m_file->rename(m_target);
    if (placed) {
        m_file->setAutoRemove(false);
        m_file.reset();
        if (!movedAside.isEmpty()) QFile::remove(movedAside);
        return true;
    }
    cancelWriting();
    if (!movedAside.isEmpty()) RenameInFolder(movedAside, m_target);
    return false;
}

void FolderFile::cancelWriting() {
    if (!m_file) return;
    m_file->close();
    m_file->remove();
    m_file.reset();
}

} // namespace peldora
