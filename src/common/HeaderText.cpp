#include "common/HeaderText.h"
#include "common/Text.h"

#include <QStringList>

namespace peldora {

QString 从网络文件Header获取ContentDisposition(const QString& rawHeaders) {
    static const QString kName = QStringLiteral("content-disposition:");
    const auto lines = rawHeaders.split(QStringLiteral("\r\n"));
    for (const QString& raw : lines) {
        const QString line = TrimSpaces(raw);
        if (line.left(20).toLower() == kName) return TrimSpaces(line.mid(20));
    }
    return {};
}

namespace {

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// The extension of a file name: the letters after its last dot, at most five.
QString ExtensionOfName(const QString& name);

} // namespace

std::optional<QString> ExtendedFileName(const QString& contentDisposition) {
    // Parameters are split at ";" outside quoted strings.
    QStringList params;
    QString current;
    bool quoted = false;
    for (const QChar c : contentDisposition) {
        if (c == u'"') quoted = !quoted;
        if (c == u';' && !quoted) {
            params << current;
            current.clear();
        } else {
            current += c;
        }
    }
    params << current;
    for (const QString& param : params) {
        const qsizetype eq = param.indexOf(u'=');
        if (eq < 0) continue;
        if (param.left(eq).trimmed().compare(QStringLiteral("filename*"), Qt::CaseInsensitive) != 0)
            continue;
        QString value = param.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        const qsizetype q1 = value.indexOf(u'\'');
        const qsizetype q2 = q1 < 0 ? -1 : value.indexOf(u'\'', q1 + 1);
        if (q2 < 0) return std::nullopt;
        const QString charset = value.left(q1).trimmed().toLower();
        const bool utf8 = charset == QStringLiteral("utf-8");
        if (!utf8 && charset != QStringLiteral("iso-8859-1")) return std::nullopt;
        QByteArray bytes;
        const QString encoded = value.mid(q2 + 1);
        for (qsizetype i = 0; i < encoded.size(); ++i) {
            const char16_t c = encoded.at(i).unicode();
            if (c == u'%') {
                const int hi = i + 2 < encoded.size() ? HexValue(encoded.at(i + 1).unicode()) : -1;
                const int lo = hi < 0 ? -1 : HexValue(encoded.at(i + 2).unicode());
                if (lo < 0) return std::nullopt;
                bytes += char(hi * 16 + lo);
                i += 2;
            } else if (c > u' ' && c < 0x7F) {
                bytes += char(c);
            } else {
                return std::nullopt; // only visible ASCII is sent unescaped
            }
        }
        if (bytes.isEmpty()) return std::nullopt;
        if (!utf8) return QString::fromLatin1(bytes);
        // Qt's decoder drops a leading byte-order mark; it is part of the name as sent. A name
        // that is not valid UTF-8 does not survive the way back to its bytes.
        const bool bom = bytes.startsWith("\xEF\xBB\xBF");
        QString name = QString::fromUtf8(bom ? bytes.mid(3) : bytes);
        if (bom) name.prepend(QChar(0xFEFF));
        if (name.toUtf8() != bytes) return std::nullopt;
        return name;
    }
    return std::nullopt;
}

QString 从下载头信息ContentDisposition获取文件名(const QString& contentDisposition) {
    const QString value = TrimSpaces(contentDisposition);
    if (const std::optional<QString> extended = ExtendedFileName(value))
        return ExtensionOfName(CleanHeaderText(*extended));
    const qsizetype at = value.indexOf(QStringLiteral("filename="), 0, Qt::CaseInsensitive);
    if (at < 0) return {};
    QString name = TrimSpaces(value.mid(at + 9));
    const qsizetype semicolon = name.indexOf(u';');
    if (semicolon >= 0) name = TrimSpaces(name.left(semicolon));
    name.remove(u'"');
    name.remove(u'\'');
    name = CleanHeaderText(name);
    return ExtensionOfName(name);
}

namespace {

QString ExtensionOfName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return {};
    QString ext = TrimSpaces(name.mid(dot + 1));
    qsizetype letters = 0;
    while (letters < ext.size()) {
        const char16_t c = ext.at(letters).unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) break;
        ++letters;
    }
    ext.truncate(letters);
    return ext.size() > 5 ? QString() : ext;
}

} // namespace

QString CleanHeaderText(const QString& text) {
    QString out = text;
    out.remove(QStringLiteral("\r\n"));
    out.remove(QChar(u'\0'));
    out.remove(u'\n');
    out.remove(u'\r');
    out.remove(u'\t');
    return TrimSpaces(out);
}

QString LeftBytesAnsi(const QString& text, int maxBytes) {
    // Cut on the text itself, counting the bytes each character takes in UTF-8: a round trip
    // through bytes would turn a lone surrogate into "?" and drop a leading U+FEFF.
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                          QChar::isLowSurrogate(text.at(i + 1).unicode());
        // A lone surrogate counts as the three bytes of the replacement character.
        const int size = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + size > maxBytes) break;
        bytes += size;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

QString GetUrlRoot(const QString& address) {
    // Positions below are 0-based; the rule compares the slash with the position just after "://"
    // (or with the fourth character when there is no scheme).
    const qsizetype scheme = address.indexOf(QStringLiteral("://"));
    qsizetype start;
    qsizetype slash;
    if (scheme >= 0) {
        start = scheme + 3;
        slash = address.indexOf(u'/', start);
    } else {
        start = 2;
        slash = address.indexOf(u'/');
    }
    if (slash < 0 || slash <= start) return address;
    return address.left(slash);
}

} // namespace peldora
