#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QString>
#include <memory>

class QFile;

// Writing into a folder without ever following a symbolic link that sits in it. A link in the
// download folder may point anywhere (a file of the user's elsewhere, or nowhere at all); the
// program's writes, renames and copies replace or avoid the link itself and never touch what
// it points at.
namespace peldora {

// Whether anything at all is at the path: a file, a folder, or a link, a dangling link too.
// This is the test for a name the program is about to take.
bool NameTaken(const QString& path);

// Renames `from` to `to` inside a folder. Refuses when anything, a dangling link included, is
// at `to`, in the same step as the rename (see RenameNoReplace), and never falls back to
// copying through it. True when the file now has the new name.
bool RenameInFolder(const QString& from, const QString& to);

// A file written aside, beside its target, and put in place of the target only when it is
// complete, like QSaveFile, but without following links: the temporary file is made fresh in
// the target's folder, and the commit renames it to the target's name. With replaceExisting a
// file or a link at the target is replaced (the link itself, never its target; the old file
// stays until the new one is in place); without it the commit refuses when anything is there.
// A file that is not committed leaves nothing behind.
// True for the name a FolderFile writes under until its commit (".peldora-XXXXXX.part"): what
// a killed program left behind in a folder is recognised by it.
bool IsFolderFileLeftover(const QString& fileName);

class FolderFile {
public:
    explicit FolderFile(const QString& target, bool replaceExisting = true);
    ~FolderFile();
    FolderFile(const FolderFile&) = delete;
    FolderFile& operator=(const FolderFile&) = delete;

    const QString& target() const { return m_target; }
    bool open();
    bool isOpen() const;
    qint64 write(const QByteArray& data);
    qint64 write(const char* data, qint64 size);
    bool flush();
    // The modification time the committed file keeps.
    void setModificationTime(const QDateTime& time) { m_time = time; }
    bool commit();
    void cancelWriting();

private:
    QString m_target;
    bool m_replace;
    QDateTime m_time;
    std::unique_ptr<QFile> m_file;
};

} // namespace peldora
