/*
 * Writes text files through QSaveFile, so the new content replaces the old file only after every
 * byte was written. Results report success, byte count and the system's error text; the line
 * writer first joins the lines as UTF-8, each followed by CR LF.
 */
#include "common/TextFiles.h"

#include <QLocale>

#include <QSaveFile>

namespace peldora {

namespace {

TextWriteResult WriteBytes(const QString& path, const QByteArray& bytes) {
    TextWriteResult result;
    QSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        result.error = file.errorString();
        file.cancelWriting();
        return result;
    }
    result.ok = true;
    result.bytes = bytes.size();
    return result;
}

} // namespace

TextWriteResult WriteTextLines(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    qsizetype size = 0;
    // Three UTF-8 bytes per UTF-16 unit plus two for CR LF always suffices, so appending never
    // reallocates; "ab" reserves 8.
    for (const QString& line : lines) size += line.size() * 3 + 2;
    bytes.reserve(size);
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return WriteBytes(path, bytes);
}

TextWriteResult WriteText(const QString& path, const QByteArray& utf8) {
    return WriteBytes(path, utf8);
}

QString SavedFileMessage(qint64 bytes) {
    // "#,##0.00": grouped thousands, two decimals, a dot before them.
    return QStringLiteral("保存文件完毕：") +
           QLocale(QLocale::English).toString(double(bytes) / 1024.0, 'f', 2) +
           QStringLiteral("KB");
}

} // namespace peldora
