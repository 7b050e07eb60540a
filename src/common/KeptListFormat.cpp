/*
 * Writes JSON values as the bytes of a kept list file, and opens such a file for reading.
 * AppendValue sends strings to AppendString, walks objects and arrays recursively, and hands
 * numbers, booleans and null to Qt's compact writer. EncodeKeptList in the header uses both to
 * write the top-level members and each row. OpenDocument parses the bytes, checks the format, list
 * name and version, and hands back the top object and the rows array, which DecodeKeptList then
 * reads row by row.
 */
#include "common/KeptListFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace peldora::kept_detail {

void AppendString(QByteArray& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    const qsizetype n = text.size();
    // The buffer is first sized for the worst case and shrunk to what was written at the end.
    const qsizetype start = out.size();
    // At most six bytes per UTF-16 unit ("\\u0001"), and the quotes.
    out.resize(start + n * 6 + 2);
    char* d = out.data() + start;
    const auto escape = [&](char16_t c) {
        *d++ = '\\';
        *d++ = 'u';
        *d++ = hex[(c >> 12) & 0xF];
        *d++ = hex[(c >> 8) & 0xF];
        *d++ = hex[(c >> 4) & 0xF];
        *d++ = hex[c & 0xF];
    };
    *d++ = '"';
    // UTF-8 written directly from UTF-16. A lone surrogate has no UTF-8 form: it is written as
    // its escape, so a text read from a file goes back exactly as it came.
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    // Each UTF-16 unit takes at most six bytes, and a surrogate pair takes four bytes for two
    // units, so the buffer never overflows. For example, "é" (U+00E9) is written as the two bytes
    // C3 A9.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            switch (c) {
            case u'"': *d++ = '\\'; *d++ = '"'; break;
            case u'\\': *d++ = '\\'; *d++ = '\\'; break;
            case u'\n': *d++ = '\\'; *d++ = 'n'; break;
            case u'\r': *d++ = '\\'; *d++ = 'r'; break;
            case u'\t': *d++ = '\\'; *d++ = 't'; break;
            default:
                if (c < 0x20)
                    escape(c);
                else
                    *d++ = char(c);
            }
        } else if (c < 0x800) {
            *d++ = char(0xC0 | (c >> 6));
            *d++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            // The pre-increment consumes the low surrogate, so the loop does not visit it again.
            const char32_t u = QChar::surrogateToUcs4(c, p[++i]);
            *d++ = char(0xF0 | (u >> 18));
            *d++ = char(0x80 | ((u >> 12) & 0x3F));
            *d++ = char(0x80 | ((u >> 6) & 0x3F));
            *d++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            escape(c);
        } else {
            *d++ = char(0xE0 | (c >> 12));
            *d++ = char(0x80 | ((c >> 6) & 0x3F));
            *d++ = char(0x80 | (c & 0x3F));
        }
    }
    *d++ = '"';
    // Drops the unused tail of the worst-case buffer.
    out.truncate(d - out.constData());
}

void AppendValue(QByteArray& out, const QJsonValue& value) {
    if (value.isString()) {
        AppendString(out, value.toString());
        return;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        out += '{';
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it != object.begin()) out += ',';
            AppendString(out, it.key());
            out += ':';
            AppendValue(out, it.value());
        }
        out += '}';
        return;
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        out += '[';
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i) out += ',';
            AppendValue(out, array.at(i));
        }
        out += ']';
        return;
    }
    // Numbers, true, false and null go through Qt's writer inside a one-element array.
    QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The writer gives "[1.5]", and cutting the first and last byte leaves "1.5".
    out += wrapped.mid(1, wrapped.size() - 2);
}

KeptRefusal OpenDocument(const QByteArray& bytes, const QString& listName, QJsonObject* top,
                         QJsonArray* rows) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // A parse error and a document that is not an object are both reported as NotJson.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return KeptRefusal::NotJson;
    *top = doc.object();
    if (top->value(QStringLiteral("format")).toString() != u"peldora-list" ||
        top->value(QStringLiteral("list")).toString() != listName)
        return KeptRefusal::NotOurs;
    const QJsonValue version = top->value(QStringLiteral("version"));
    // The version must be a whole number of at least 1; 1.5 is refused because it differs from its
    // toInt() result.
    if (!version.isDouble() || version.toDouble() < 1 || version.toDouble() != version.toInt())
        return KeptRefusal::NotOurs;
    // A newer version gets its own reason, kept apart from NotOurs.
    if (version.toInt() > kKeptListVersion) return KeptRefusal::NewerVersion;
    const QJsonValue array = top->value(QStringLiteral("rows"));
    if (!array.isArray()) return KeptRefusal::NotOurs;
    *rows = array.toArray();
    return KeptRefusal::None;
}

} // namespace peldora::kept_detail
