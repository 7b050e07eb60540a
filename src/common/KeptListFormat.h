#pragma once
#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace peldora {

// The file a kept list is written to: UTF-8 JSON, one row per line,
//   {"format":"peldora-list","list":"download","version":1,"rows":[
//   {"key":"…","name":"…",…},
//   …]}
// Every field of a row is a string; empty ones are left out. A row type lists its fields once (name, read, write), so a
// new field is one line in that table; a file from an older program simply lacks it (the
// field stays empty). Fields and top-level members this program does not know are kept and
// written back unchanged. A file of a newer version, of another list, or damaged in any way is
// refused as a whole: loading yields every row or none.
inline constexpr int kKeptListVersion = 1;

template <class Row>
struct KeptField {
    const char* name;
    QString (*get)(const Row&);
    void (*set)(Row&, const QString&);
};

// What a file holds beyond the rows this program reads: unknown top-level members, and the
// unknown fields of rows by their key (keys are unique in both lists).
struct KeptExtras {
    QJsonObject top;
    QHash<QString, QJsonObject> rows;
};

template <class Row>
struct KeptListContents {
    std::vector<Row> rows;
    KeptExtras extras;
};

// Why a file was refused (for the message and the tests).
enum class KeptRefusal { None, NotJson, NotOurs, NewerVersion, BadRow, DuplicateKey };

namespace kept_detail {

// Appends a JSON string literal.
void AppendString(QByteArray& out, const QString& text);
void AppendValue(QByteArray& out, const QJsonValue& value);
// The document's members checked for the list's name and a version we read; the rows array
// on success.
KeptRefusal OpenDocument(const QByteArray& bytes, const QString& listName, QJsonObject* top,
                         QJsonArray* rows);

} // namespace kept_detail

// Writes rows in list order; the field named "key" finds a row's unknown fields.
template <class Row, class Fields>
QByteArray EncodeKeptList(const QString& listName, const std::vector<Row>& rows,
                          const Fields& fields, const KeptExtras& extras = {}) {
    QByteArray out;
    out.reserve(qsizetype(rows.size()) * 256 + 128);
    out += "{\"format\":\"peldora-list\",\"list\":";
    kept_detail::AppendString(out, listName);
    out += ",\"version\":" + QByteArray::number(kKeptListVersion);
    for (auto it = extras.top.begin(); it != extras.top.end(); ++it) {
        out += ',';
        kept_detail::AppendString(out, it.key());
        out += ':';
        kept_detail::AppendValue(out, it.value());
    }
    out += ",\"rows\":[";
    bool firstRow = true;
    for (const Row& row : rows) {
        out += firstRow ? "\n{" : ",\n{";
        firstRow = false;
        bool firstField = true;
        QString key;
        for (const auto& f : fields) {
            const QString value = f.get(row);
            // An empty field is left out: it reads back as empty.
            if (value.isEmpty()) continue;
            if (!firstField) out += ',';
            firstField = false;
            out += '"';
            out += f.name;
            out += "\":";
            kept_detail::AppendString(out, value);
            if (key.isNull() && qstrcmp(f.name, "key") == 0) key = value;
        }
        const auto extra = extras.rows.constFind(key);
        if (extra != extras.rows.constEnd()) {
            for (auto it = extra->begin(); it != extra->end(); ++it) {
                out += ',';
                kept_detail::AppendString(out, it.key());
                out += ':';
                kept_detail::AppendValue(out, it.value());
            }
        }
        out += '}';
    }
    out += "\n]}\n";
    return out;
}

// Reads a file written by EncodeKeptList: every row, or the reason the file is refused. A
// row needs a non-empty, unique "key"; a known field that is not a string refuses the file.
template <class Row, class Fields>
std::optional<KeptListContents<Row>> DecodeKeptList(const QByteArray& bytes, const QString& listName,
                                                    const Fields& fields,
                                                    KeptRefusal* refusal = nullptr) {
    auto refuse = [&](KeptRefusal why) {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    QJsonObject top;
    QJsonArray array;
    const KeptRefusal opened = kept_detail::OpenDocument(bytes, listName, &top, &array);
    if (opened != KeptRefusal::None) return refuse(opened);
    KeptListContents<Row> out;
    for (const QString& name : top.keys())
        if (name != u"format" && name != u"list" && name != u"version" && name != u"rows")
            out.extras.top.insert(name, top.value(name));
    out.rows.reserve(array.size());
    QHash<QString, bool> seen;
    seen.reserve(array.size());
    for (const QJsonValue& value : array) {
        if (!value.isObject()) return refuse(KeptRefusal::BadRow);
        QJsonObject object = value.toObject();
        const QString key = object.value(QStringLiteral("key")).toString();
        Row row;
        for (const auto& f : fields) {
            const auto it = object.find(QLatin1String(f.name));
            if (it == object.end()) continue;
            const QJsonValue v = it.value();
            if (!v.isString()) return refuse(KeptRefusal::BadRow);
            f.set(row, v.toString());
            object.erase(it);
        }
        if (key.isEmpty()) return refuse(KeptRefusal::BadRow);
        if (seen.contains(key)) return refuse(KeptRefusal::DuplicateKey);
        seen.insert(key, true);
        if (!object.isEmpty()) out.extras.rows.insert(key, object);
        out.rows.push_back(std::move(row));
    }
    if (refusal) *refusal = KeptRefusal::None;
    return out;
}

} // namespace peldora
