#pragma once
#include <QString>
#include <optional>

// Pure text helpers for what a web server sends and for the names files are saved under.
namespace peldora {

// The value of the Content-Disposition header in a raw header block (status line, then one header
// per CR LF line), or the empty text. The first matching line wins.
QString 从网络文件Header获取ContentDisposition(const QString& rawHeaders);

// The extension (ASCII letters only, at most five, case as sent) of the file name that a
// Content-Disposition value announces, or the empty text. The extended "filename*=" wins when
// it decodes (RFC 6266); otherwise "filename=" is read.
QString 从下载头信息ContentDisposition获取文件名(const QString& contentDisposition);

// The file name of the "filename*" parameter of a Content-Disposition value, decoded from its
// RFC 5987 form (charset UTF-8 or ISO-8859-1, a language, percent-escaped bytes); nullopt when
// the parameter is absent or does not decode. The name is returned as sent: it may hold any
// character, separators and NUL included.
std::optional<QString> ExtendedFileName(const QString& contentDisposition);

// Removes CR LF pairs, NUL, LF, CR and TAB characters, then trims spaces.
QString CleanHeaderText(const QString& text);

// Cuts text so that its encoding in the system's narrow code page (UTF-8 here) takes at most
// maxBytes bytes. A character that the cut would split is dropped whole; nothing before the cut
// is changed.
QString LeftBytesAnsi(const QString& text, int maxBytes);

// Scheme and host (with any port) of an address, without a trailing "/"; an address without a
// path comes back unchanged.
QString GetUrlRoot(const QString& address);

} // namespace peldora
