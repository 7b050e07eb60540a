#include "common/FolderFile.h"
#include "common/SystemFileCalls.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace peldora {

namespace {

// Attempts at a free temporary name before giving up (each name is random: a clash is rare).
constexpr int kTemporaryNameTries = 100;

QString RandomLetters(int count) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out;
    for (int i = 0; i < count; ++i)
        out += QChar(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return out;
}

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
    // Testing the name first and renaming afterwards would leave a moment in which a link can
    // appear at `to`; the system's no-replace rename tests and renames in one step.
    return RenameNoReplace(from, to);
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
    // A new name in the target's own folder, short so that a target name near the file
    // system's limit still has room. The file is created only where nothing is (a link planted
    // under that name is never followed), with the mode the user's umask gives a new file.
    for (int i = 0; i < kTemporaryNameTries; ++i) {
        const QString path =
            info.absolutePath() + QStringLiteral("/.peldora-") + RandomLetters(6) + QStringLiteral(".part");
        auto file = std::make_unique<QFile>(path);
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_file = std::move(file);
            return true;
        }
        if (!NameTaken(path)) return false; // not a clash: the folder takes no file
    }
    return false;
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
    // A replaced file's permissions carry over, as a file saved in place would keep them; a new
    // file keeps the mode it was created with.
    const bool replacesFile = existing.exists() && !existing.isSymLink() && !existing.isDir();
    if (replacesFile) m_file->setPermissions(existing.permissions());
    if (m_time.isValid()) m_file->setFileTime(m_time, QFileDevice::FileModificationTime);
    const QString written = m_file->fileName();
    m_file->close();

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
    // The rename never replaces and never copies: if anything has appeared under the name
    // meanwhile, the commit fails and the temporary file goes.
    if (RenameInFolder(written, m_target)) {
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
