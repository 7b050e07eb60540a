#pragma once
#include <QString>
#include <QStringList>

namespace peldora {

// The outcome of writing a text file: whether the file is now in place, its size, and the
// system's description of what went wrong.
struct TextWriteResult {
    bool ok = false;
    qint64 bytes = 0;
    QString error;
};

// Writes the lines as UTF-8, each ended by CR LF. The file is written aside and put in place
// only when everything was written, so a failed write leaves an earlier file of that name as
// it was.
TextWriteResult WriteTextLines(const QString& path, const QStringList& lines);
// The same for a UTF-8 text whose lines already end in CR LF.
TextWriteResult WriteText(const QString& path, const QByteArray& utf8);

// "保存文件完毕：" and the size in kilobytes with two decimals and thousands separators.
QString SavedFileMessage(qint64 bytes);

} // namespace peldora
