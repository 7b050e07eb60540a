// Files written into a folder: the rename that takes a name only while nothing is there, raced
// by links appearing and vanishing at the target, and the mode a new file is created with.
#include "common/FolderFile.h"
#include "support/TestContext.h"
#include "tools/CopyFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace peldora;

namespace {

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

mode_t ModeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Sets the process's umask for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

} // namespace

class FolderFileTest : public QObject {
    Q_OBJECT
private slots:
    // A second thread puts a dangling link at the target and takes it away again, over and
    // over, while the file is renamed there. Every rename either refuses (the file keeps its
    // old name) or puts the file itself under the new name; nothing is ever written where the
    // link points, and the file is never lost. A file at the target is never replaced.
    void renameRacedByLinks() {
        QTemporaryDir folder, outside;
        const QString from = folder.path() + QStringLiteral("/.peldora-Ab12Cd.part");
        const QString to = folder.path() + QStringLiteral("/paper.pdf");
        const QString victim = outside.path() + QStringLiteral("/victim.pdf");
        WriteBytes(from, "new");
        WriteBytes(to, "old");
        QVERIFY(!RenameInFolder(from, to));
        QCOMPARE(ReadBytes(from), QByteArray("new"));
        QCOMPARE(ReadBytes(to), QByteArray("old"));
        QVERIFY(QFile::remove(to));
        // Puts its link up and takes it down until the object goes, also when a check fails.
        struct Racer {
            std::atomic_bool done{false};
            std::thread thread;
            ~Racer() {
                done = true;
                thread.join();
            }
        } racer;
        racer.thread = std::thread([&, link = QFile::encodeName(to), target = QFile::encodeName(victim)] {
            while (!racer.done) {
                // Only its own link is taken away: while the renamed file is there, no link can be.
                if (::symlink(target.constData(), link.constData()) == 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
                    ::unlink(link.constData());
                }
                std::this_thread::yield();
            }
        });
        int renamed = 0, refused = 0;
        QElapsedTimer time;
        time.start();
        for (int i = 0; time.elapsed() < 1500 && !QFileInfo::exists(victim); ++i) {
            const QByteArray bytes = "file " + QByteArray::number(i);
            WriteBytes(from, bytes);
            if (RenameInFolder(from, to)) {
                ++renamed;
                QVERIFY(!QFileInfo::exists(from));
                QVERIFY(!QFileInfo(to).isSymLink());
                QCOMPARE(ReadBytes(to), bytes);
                QVERIFY(QFile::remove(to));
            } else {
                ++refused;
                QCOMPARE(ReadBytes(from), bytes);
            }
            QFile::remove(from);
        }
        QVERIFY2(!QFileInfo::exists(victim) && !QFileInfo(victim).isSymLink(),
                 "a rename wrote through the link");
        // Both outcomes came up, so the race was run.
        QVERIFY2(renamed > 0 && refused > 0,
                 qPrintable(QStringLiteral("renamed %1, refused %2").arg(renamed).arg(refused)));
    }

    // Downloads and copies come out with the mode the umask gives a new file; a file they
    // replace keeps its own.
    void newFilesFollowTheUmask_data() {
        QTest::addColumn<int>("mask");
        QTest::addRow("umask 077") << 077;
        QTest::addRow("umask 022") << 022;
        QTest::addRow("umask 002") << 002;
    }

    void newFilesFollowTheUmask() {
        QFETCH(int, mask);
        const Umask masked{mode_t(mask)};
        const mode_t expected = 0666 & ~mode_t(mask);
        QTemporaryDir folder;
        const QString downloaded = folder.path() + QStringLiteral("/downloaded.pdf");
        FolderFile file(downloaded);
        QVERIFY(file.open());
        QCOMPARE(file.write(QByteArray("%PDF")), 4);
        QVERIFY(file.commit());
        QCOMPARE(ModeOf(downloaded), expected);

        const QString copied = folder.path() + QStringLiteral("/copied.pdf");
        QVERIFY(CopySourceTo(CopySource::File(downloaded), copied, false));
        QCOMPARE(ModeOf(copied), expected);

        QVERIFY(QFile::setPermissions(copied, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup));
        QVERIFY(CopySourceTo(CopySource::File(downloaded), copied, true));
        QCOMPARE(ModeOf(copied), mode_t(0640));
    }
};

PELDORA_TEST_MAIN(FolderFileTest)
#include "tst_folderfile.moc"
