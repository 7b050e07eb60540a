#pragma once
#include <QString>

class QNetworkReply;

namespace peldora {

struct ProgramState;

// The single-connection transfer's side of the connection: how it is set up, the texts of its
// states, and what it reads from an answer's headers.

// How the single-connection transfer is set up for an address: access type (2 named proxy,
// 0 direct), the proxy text "address:port", the remote port and the protocol (5 HTTPS, 4 HTTP).
struct InetSetup {
    int accessType = 0;
    QString proxy;
    int remotePort = 80;
    int protocol = 4;
};
InetSetup InetSetupFor(const QString& address, const ProgramState& state);

// The text status panel 3 shows for a state of the transfer (0 to 12; 11 is an error and takes
// the response code and text).
QString InetStateText(int state, int responseCode = 0, const QString& responseInfo = {});

// The raw header block of a reply: the status line with its reason phrase, then every header,
// CR LF separated. Empty while no response has arrived.
QString RawHeaderBlock(const QNetworkReply& reply);

// The extension a response announces: its Content-Type, else the file name of its
// Content-Disposition, else "htm" when the Content-Type carries a charset.
QString ExtensionFromResponse(const QString& contentType, const QString& rawHeaders);

// Whether the status line (the first line of the block) holds both "200" and "OK", any case.
bool StatusLineIsOk(const QString& rawHeaders);

} // namespace peldora
