#include "common/SystemFileCalls.h"

#include <QFile>

#if defined(Q_OS_WIN)
#include <QFileInfo>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace peldora {

#if defined(Q_OS_WIN)

bool RenameNoReplace(const QString& from, const QString& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing target, and without
    // MOVEFILE_COPY_ALLOWED it never copies.
    return MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()),
                       reinterpret_cast<const wchar_t*>(to.utf16()), 0) != 0;
}

bool IsSameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca.compare(QFileInfo(b).canonicalFilePath(), Qt::CaseInsensitive) == 0;
}

#else

bool RenameNoReplace(const QString& from, const QString& to) {
    if (from.isEmpty() || to.isEmpty()) return false;
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Any answer but "not supported here" is the answer (EEXIST: something is at the target).
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
#endif
    // A hard link is made only under a free name, and only the old name goes afterwards.
    if (::link(f.constData(), t.constData()) != 0) return false;
    if (::unlink(f.constData()) == 0) return true;
    ::unlink(t.constData()); // the file keeps its old name
    return false;
}

bool IsSameFile(const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
    if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

#endif

} // namespace peldora
