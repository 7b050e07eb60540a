/*
 * Turns a download address and the program's proxy settings into the connection setup for the
 * single-connection transfer, and turns a transfer state number into its status text. It also
 * reads a `QNetworkReply`'s answer: it rebuilds the raw header block, and the other functions here
 * read that block again. From the block it picks a file extension or checks the status line. The
 * functions share no state and can be called in any order.
 */
#include "download/transfer/InetAnswer.h"
#include "common/HeaderText.h"
#include "common/Text.h"
#include "context/ProgramState.h"
#include "download/transfer/MimeTypeToExt.h"

#include <QNetworkReply>
#include <QStringList>

namespace peldora {

InetSetup InetSetupFor(const QString& address, const ProgramState& state) {
    InetSetup s;
    // Only the value 1 selects the proxy. Its port text is trimmed and read as a number, and text
    // that is not a number gives port 0.
    if (state.proxyEnabled == 1) {
        s.accessType = 2;
        s.remotePort = TrimSpaces(state.proxyPort).toInt();
        s.proxy = state.proxyAddress + u':' + state.proxyPort;
    } else {
        s.accessType = 0;
        s.remotePort = 80;
        // The host part starts at position 9 (1-based), the first character after "https://".
        const qsizetype slash = address.indexOf(u'/', 8);
        if (slash > 8) {
            const QString hostPart = address.mid(8, slash - 8);
            // A host part with more than one colon keeps the default port 80.
            if (hostPart.count(u':') == 1) {
                bool ok = false;
                const int port = hostPart.mid(hostPart.indexOf(u':') + 1).toInt(&ok);
                if (ok) s.remotePort = port;
            }
        }
    }
    if (address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
        s.protocol = 5;
        s.remotePort = 443;
    } else {
        s.protocol = 4;
    }
    return s;
}

// State 11 is checked before the table because its entry is null and its text needs the code and
// info. Example: (11, 404, "Not Found") gives the state-11 text followed by "404:Not Found".
QString InetStateText(int state, int responseCode, const QString& responseInfo) {
    static const char* const texts[] = {
        "0 无状态可报告。",
        "1 正在查询所指定的主机的 IP 地址...",
        "2 已成功地找到所指定的主机的 IP 地址。",
        "3 正在与主机连接...",
        "4 已与主机连接成功。",
        "5 正在向主机发送请求...",
        "6 发送请求已成功。",
        "7 正在接收主机的响应...",
        "8 已成功地接收到主机的响应。",
        "9 正在解除与主机的连接...",
        "10 已成功地与主机解除了连接。",
        nullptr,
        "12 该请求已经完成，并且所有数据均已接收到。",
    };
    const QString codeAndInfo = QString::number(responseCode) + u':' + responseInfo;
    if (state == 11) return QStringLiteral("11 与主机通讯时出现了错误:") + codeAndInfo;
    if (state >= 0 && state <= 12) return QString::fromUtf8(texts[state]);
    // A state outside 0 to 12 gives only "code:info", e.g. "0:" with the defaults.
    return codeAndInfo;
}

QString RawHeaderBlock(const QNetworkReply& reply) {
    const QVariant code = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status code there is no answer yet, so the block is empty.
    if (!code.isValid()) return {};
    const QByteArray reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    const bool http2 = reply.attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
    // Example: a 200 reply with reason "OK" over HTTP/1.1 begins "HTTP/1.1 200 OK". Each header
    // then follows after CR LF, with no CR LF after the last one.
    QByteArray block = (http2 ? "HTTP/2 " : "HTTP/1.1 ") + QByteArray::number(code.toInt());
    if (!reason.isEmpty()) block += ' ' + reason;
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        // Qt joins repeated Set-Cookie headers with line feeds; they were separate lines.
        const QList<QByteArray> values =
            name.compare("set-cookie", Qt::CaseInsensitive) == 0 ? value.split('\n')
                                                                 : QList<QByteArray>{value};
        for (const QByteArray& v : values) block += "\r\n" + name + ": " + v;
    }
    return QString::fromUtf8(block);
}

QString ExtensionFromResponse(const QString& contentType, const QString& rawHeaders) {
    // Example: "text/html; charset=utf-8" splits into "text/html" and " charset=utf-8". That sets
    // charset to true and passes "text/html" to the table.
    const QStringList parts = TrimSpaces(contentType).split(u';');
    const bool charset =
        parts.size() > 1 && TrimSpaces(parts.at(1)).toLower().left(8) == u"charset=";
    const QString type = TrimSpaces(parts.at(0));
    QString ext = type.isEmpty() ? QString() : MimeTypeToExt(type);
    if (ext.isEmpty())
        ext = 从下载头信息ContentDisposition获取文件名(从网络文件Header获取ContentDisposition(rawHeaders));
    if (ext.isEmpty() && charset) ext = QStringLiteral("htm");
    return ext;
}

bool StatusLineIsOk(const QString& rawHeaders) {
    // Only the text before the first CR LF is tested. The "ok" test ignores case, so "HTTP/1.1 200
    // OK" passes.
    const QString first = rawHeaders.section(QStringLiteral("\r\n"), 0, 0);
    return first.contains(QStringLiteral("200")) && first.contains(QStringLiteral("ok"), Qt::CaseInsensitive);
}

} // namespace peldora
