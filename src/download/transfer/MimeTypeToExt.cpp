/*
 * Maps a Content-Type to a short file extension. A known major type is looked up in a small table
 * of its own, tried entry by entry. An unknown major type, or a subtype the table does not list,
 * falls back to the subtype itself. The result is then cut at its first character that is not an
 * ASCII letter or digit, and anything longer than five characters is discarded.
 */
#include "download/transfer/MimeTypeToExt.h"
#include "common/Text.h"

#include <QStringList>
#include <initializer_list>

namespace peldora {

namespace {

// One table row: the subtypes it matches exactly, and the extension they give. An empty candidate
// matches and still yields no extension.
struct Entry {
    std::initializer_list<const char*> subtypes;
    const char* candidate; // nullptr: the subtype itself
};

// Matches whole, lowercased names only; no prefix or pattern matching.
bool In(const QString& subtype, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (subtype == QLatin1String(n)) return true;
    return false;
}

// An empty subtype or "*" names nothing; any other subtype stands for itself.
QString Fallback(const QString& subtype) {
    if (subtype.isEmpty() || subtype == u'*') return {};
    return subtype;
}

// Tries the entries in order; nullopt-like "no match" is told by *matched.
QString FromTable(const QString& subtype, std::initializer_list<Entry> entries, bool* matched) {
    // The first entry that lists the subtype wins, so an earlier row takes precedence over a later
    // one naming the same subtype.
    for (const Entry& e : entries) {
        if (In(subtype, e.subtypes)) {
            *matched = true;
            // A null candidate returns the subtype unchanged, e.g. "image/png" gives "png".
            return e.candidate ? QString::fromLatin1(e.candidate) : subtype;
        }
    }
    *matched = false;
    return {};
}

QString Candidate(const QString& major, const QString& subtype) {
    bool matched = false;
    QString c;
    if (major == u"application") {
        // "octet-stream" matches with an empty candidate, so it yields no extension instead of
        // falling back to "octet-stream".
        c = FromTable(subtype,
                      {{{"octet-stream"}, ""},
                       {{"x-shockwave-flash"}, "swf"},
                       {{"x-javascript"}, "js"},
                       {{"vnd.rn-realmedia"}, "rm"},
                       {{"vnd.ms-wpl"}, "wpl"},
                       {{"kdh", "caj", "pdf", "caa", "nh"}, nullptr},
                       {{"vnd.ms-works"}, "wps"},
                       {{"ppt", "vnd.ms-powerpoint"}, "ppt"},
                       {{"doc", "msword"}, "doc"},
                       {{"docx", "vnd.openxmlformats-officedocument.wordprocessingml.document"},
                        "docx"},
                       {{"rtf"}, "rtf"},
                       {{"xls", "vnd.ms-excel", "x-excel"}, "xls"},
                       {{"xlsx", "vnd.openxmlformats-officedocument.spreadsheetml.sheet"}, "xlsx"},
                       {{"pptx", "vnd.openxmlformats-officedocument.presentationml.presentation"},
                        "pptx"},
                       {{"pps"}, "pps"},
                       {{"ppsx", "vnd.openxmlformats-officedocument.presentationml.slideshow"},
                        "ppsx"},
                       {{"dll", "x-msdownload"}, "dll"},
                       {{"tar", "x-tar"}, "tar"},
                       {{"tgz", "x-compressed"}, "tgz"},
                       {{"zip", "x-zip-compressed"}, "zip"},
                       {{"z", "x-compress"}, "z"}},
                      &matched);
    } else if (major == u"text") {
        c = FromTable(subtype, {{{"html", "txt", "htm", "xml", "css"}, nullptr}, {{"plain"}, "txt"}},
                      &matched);
    } else if (major == u"image") {
        c = FromTable(subtype,
                      {{{"jpg", "jpeg", "gif", "png", "bmp", "tif", "pjpeg", "g3fax", "ief"}, nullptr},
                       {{"tiff"}, "tif"},
                       {{"x-png"}, "png"},
                       {{"x-ms-bmp"}, "bmp"},
                       {{"x-icon"}, "ico"}},
                      &matched);
    } else if (major == u"video") {
        c = FromTable(subtype,
                      {{{"mpeg"}, "mpeg"},
                       {{"mpeg4"}, "mp4"},
                       {{"x-msvideo"}, "avi"},
                       {{"x-ms-asf"}, "asf"},
                       {{"x-ms-wmv"}, "wmv"},
                       {{"quicktime"}, "mov"}},
                      &matched);
    } else if (major == u"audio") {
        c = FromTable(subtype,
                      {{{"amr"}, "amr"},
                       {{"x-ms-wma"}, "wma"},
                       {{"x-wav"}, "wav"},
                       {{"x-pn-realaudio"}, "ram"},
                       {{"midi"}, "mid"},
                       {{"x-mpegurl"}, "mpeg"}},
                      &matched);
    } else if (major == u"message") {
        c = FromTable(subtype, {{{"rfc822"}, "mht"}}, &matched);
    } else {
        return subtype; // any other major type: the subtype itself
    }
    // Example: "image/svg+xml" matches no row, so it falls back to "svg+xml", which MimeTypeToExt
    // cuts to "svg".
    return matched ? c : Fallback(subtype);
}

} // namespace

QString MimeTypeToExt(const QString& mimeType) {
    const QStringList parts = mimeType.split(u'/');
    QString candidate;
    // Text without exactly one slash is taken as a bare name. "pdf" gives "pdf", and "a/b/c" uses
    // only "a".
    if (parts.size() != 2) {
        candidate = TrimSpaces(parts.first()).toLower();
    } else {
        const QString major = TrimSpaces(parts.at(0)).toLower();
        QString subtype = TrimSpaces(parts.at(1)).toLower();
        // Inner spaces are removed from the subtype only, so "vnd.ms- excel" still matches
        // "vnd.ms-excel".
        subtype.remove(u' ');
        candidate = Candidate(major, subtype);
    }
    qsizetype end = 0;
    // Keeps the leading run of ASCII letters and digits. Example: "x-foo" from "application/x-foo"
    // is cut to "x".
    while (end < candidate.size()) {
        const char16_t c = candidate.at(end).unicode();
        const bool alnum = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9');
        if (!alnum) break;
        ++end;
    }
    candidate.truncate(end);
    // Example: "application/javascript" falls back to "javascript", which is ten characters long,
    // so it yields the empty text.
    return candidate.size() > 5 ? QString() : candidate;
}

} // namespace peldora
