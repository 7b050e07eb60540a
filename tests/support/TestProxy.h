#pragma once
// A real HTTP proxy (tinyproxy) on 127.0.0.1 for as long as the object lives, with the log of
// what went through it.
#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

namespace peldora::test {

class TestProxy {
public:
    TestProxy() = default;
    ~TestProxy();
    TestProxy(const TestProxy&) = delete;
    TestProxy& operator=(const TestProxy&) = delete;

    // Whether tinyproxy is installed here.
    static bool Available();
    // Starts the proxy and waits until it takes connections; false when it did not.
    bool start();
    quint16 port() const { return m_port; }
    // Its log: each request names its address.
    QByteArray log() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace peldora::test
