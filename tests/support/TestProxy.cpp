/*
 * Runs tinyproxy, found on the PATH, as a child process whose configuration and log live in a
 * temporary folder. start picks a free port, writes the configuration and waits until the log
 * reports that connections are accepted; the destructor terminates the process.
 */
#include "support/TestProxy.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

namespace peldora::test {

namespace {

QString Executable() { return QStandardPaths::findExecutable(QStringLiteral("tinyproxy")); }

} // namespace

TestProxy::~TestProxy() {
    // Nothing to stop when the process never started or has already ended.
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    m_process.waitForFinished(3000);
}

bool TestProxy::Available() { return !Executable().isEmpty(); }

bool TestProxy::start() {
    if (!Available() || !m_dir.isValid()) return false;
    {
        // The probe closes at the end of the block, freeing the chosen port for the proxy.
        QTcpServer probe; // a free port, closed again for the proxy to take
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
    }
    const QString conf = m_dir.filePath(QStringLiteral("tinyproxy.conf"));
    QFile c(conf);
    if (!c.open(QIODevice::WriteOnly)) return false;
    c.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 60\nLogFile \"%2/proxy.log\"\n"
                           "LogLevel Info\nMaxClients 10\nAllow 127.0.0.1\n")
                .arg(m_port)
                .arg(m_dir.path())
                .toUtf8());
    c.close();
    m_process.start(Executable(), {QStringLiteral("-d"), QStringLiteral("-c"), conf});
    if (!m_process.waitForStarted()) return false;
    // Rereads the whole log every 20 ms for up to 5 seconds.
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QThread::msleep(20))
        if (log().contains("Accepting connections")) return true;
    return false;
}

QByteArray TestProxy::log() const {
    QFile f(m_dir.filePath(QStringLiteral("proxy.log")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace peldora::test
