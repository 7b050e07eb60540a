#include "common/KeptListFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace peldora::kept_detail {

namespace {

void AppendUtf8Escaped(QByteArray& out, const QByteArray& utf8) {
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (uchar(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[(uchar(c) >> 4) & 0xF];
                out += hex[uchar(c) & 0xF];
            } else {
                out += c;
            }
        }
    }
}

} // namespace

void AppendString(QByteArray& out, const QString& text) {
    out += '"';
    // A lone surrogate has no UTF-8 form: it is written as its escape, so a text read from a
    // file is written back exactly as it came.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate()) continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        AppendUtf8Escaped(out, QStringView(text).mid(start, i - start).toUtf8());
        out += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
        start = i + 1;
    }
    AppendUtf8Escaped(out, QStringView(text).mid(start).toUtf8());
    out += '"';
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
    out += wrapped.mid(1, wrapped.size() - 2);
}

KeptRefusal OpenDocument(const QByteArray& bytes, const QString& listName, QJsonObject* top,
                         QJsonArray* rows) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return KeptRefusal::NotJson;
    *top = doc.object();
    if (top->value(QStringLiteral("format")).toString() != u"peldora-list" ||
        top->value(QStringLiteral("list")).toString() != listName)
        return KeptRefusal::NotOurs;
    const QJsonValue version = top->value(QStringLiteral("version"));
    if (!version.isDouble() || version.toDouble() < 1 || version.toDouble() != version.toInt())
        return KeptRefusal::NotOurs;
    if (version.toInt() > kKeptListVersion) return KeptRefusal::NewerVersion;
    const QJsonValue array = top->value(QStringLiteral("rows"));
    if (!array.isArray()) return KeptRefusal::NotOurs;
    *rows = array.toArray();
    return KeptRefusal::None;
}

} // namespace peldora::kept_detail
