/*
 * Builds JavaScript source strings for the browser to run in the page: a snapshot that serialises
 * every element into JSON rows, and scripts that click an element, set a value or read the outer
 * HTML. The snapshot stores its element list and document on window.peldoraKept. Later click and
 * set-value scripts use peldoraElement to resolve the same document-order index against that list
 * while the element is still connected. Request parameters and values are embedded as JSON text.
 */
#include "platform/qt/DomScript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace peldora {

namespace {

// Finds an element by document-order index: from the list of the last snapshot while that
// element is still in the document, else by counting the document's elements afresh.
const char* const kFindElement = R"JS(
function peldoraElement(index) {
  const kept = window.peldoraKept;
  if (kept && kept.doc === document && index < kept.list.length) {
    const el = kept.list[index];
    if (el && el.isConnected) return el;
  }
  return document.getElementsByTagName('*')[index] || null;
}
)JS";

// Returns JSON {url, html, elements}. Each row holds tag, id, class, text, href, name, type,
// value, parent index and title in fixed positions. getElementsByTagName lists elements in
// document order, so every parent is indexed before its children and its index is already in the
// map. A non-HTML document or about:blank gives html false and no rows. Text is filled only for
// elements at depth maxDepth or less whose lowercase tag is requested, or whose class string or
// any one of its whitespace tokens is requested in lowercase.
const char* const kSnapshot = R"JS(
(function (request) {
  const doc = document;
  const url = doc.URL || '';
  const type = (doc.contentType || '').toLowerCase();
  const isHtml = (type === 'text/html' || type === 'application/xhtml+xml') &&
                 url.toLowerCase() !== 'about:blank' && !!doc.documentElement;
  if (!isHtml) return JSON.stringify({ url: url, html: false, elements: [] });
  const tags = new Set(request.tags);
  const classes = new Set(request.classes);
  const list = Array.prototype.slice.call(doc.getElementsByTagName('*'));
  window.peldoraKept = { doc: doc, list: list };
  const index = new Map();
  const depth = new Int32Array(list.length);
  const rows = new Array(list.length);
  const str = (v) => (typeof v === 'string' ? v : '');
  const wanted = (tag, cls) => {
    if (tags.has(tag)) return true;
    if (cls === '') return false;
    if (classes.has(cls.toLowerCase())) return true;
    for (const token of cls.toLowerCase().split(/\s+/))
      if (token !== '' && classes.has(token)) return true;
    return false;
  };
  // Rendered text is read in one pass after the structure is known, so the page is laid out
  // once; elements nested deeper than the limit give no text (their layout is what makes a
  // hostile page slow or fatal for the renderer).
  const textAt = [];
  for (let i = 0; i < list.length; ++i) {
    const el = list[i];
    index.set(el, i);
    const tag = el.localName || el.tagName.toLowerCase();
    const cls = str(el.getAttribute('class'));
    const parent = el.parentElement ? index.get(el.parentElement) : undefined;
    depth[i] = parent === undefined ? 0 : depth[parent] + 1;
    if (depth[i] <= request.maxDepth && wanted(tag, cls)) textAt.push(i);
    const form = el instanceof HTMLInputElement || el instanceof HTMLSelectElement ||
                 el instanceof HTMLTextAreaElement || el instanceof HTMLButtonElement;
    rows[i] = [tag, str(el.id), cls, '', str(el.href),
               form ? str(el.name) : str(el.getAttribute('name')),
               form ? str(el.type) : str(el.getAttribute('type')),
               form || el instanceof HTMLOptionElement ? str(el.value) : '',
               parent === undefined ? -1 : parent, str(el.getAttribute('title'))];
  }
  for (const i of textAt) {
    const el = list[i];
    rows[i][3] = str(el.innerText !== undefined ? el.innerText : el.textContent);
  }
  return JSON.stringify({ url: url, html: true, elements: rows });
})
)JS";

QString Json(const QJsonValue& value) {
    // A one-element array keeps the JSON text valid for any value; the brackets are cut off.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For the value a"b, the compact text is ["a\"b"], and cutting the first and last characters
    // leaves the quoted literal "a\"b".
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

QJsonArray Sorted(const QSet<QString>& set) {
    QStringList list(set.begin(), set.end());
    // Sorting gives the same script text for the same set; lowercasing matches the snapshot, which
    // compares lowercase tags and lowercase class tokens.
    list.sort();
    QJsonArray out;
    for (const QString& s : list) out.append(s.toLower());
    return out;
}

} // namespace

QString DomSnapshotScript(const DomTextRequest& text) {
    const QJsonObject request{{QStringLiteral("tags"), Sorted(text.tags)},
                              {QStringLiteral("classes"), Sorted(text.classes)},
                              {QStringLiteral("maxDepth"), DomTextRequest::kMaxTextDepth}};
    // The trimmed snapshot text is a parenthesised function expression, so appending "(" plus the
    // request JSON plus ")" calls it with that object as its argument.
    return QString::fromUtf8(kSnapshot).trimmed() + QLatin1Char('(') +
           QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)) +
           QLatin1Char(')');
}

QString DomClickScript(int elementIndex) {
    // kFindElement is prepended so that peldoraElement is declared in the same script; the script
    // answers false when no element exists at the index.
    return QString::fromUtf8(kFindElement) +
           QStringLiteral("(function (i) { const el = peldoraElement(i); if (!el) return false; "
                          "el.click(); return true; })(%1)")
               .arg(elementIndex);
}

QString DomSetValueScript(int elementIndex, const QString& value) {
    // The events a user's typing would raise, so page scripts that watch the field see it.
    return QString::fromUtf8(kFindElement) +
           QStringLiteral(
               "(function (i, v) { const el = peldoraElement(i); if (!el || !('value' in el)) "
               "return false; el.value = v; "
               "el.dispatchEvent(new Event('input', { bubbles: true })); "
               "el.dispatchEvent(new Event('change', { bubbles: true })); return true; })(%1, %2)")
               .arg(elementIndex)
               .arg(Json(value));
}

QString DomOuterHtmlScript() {
    // Answers an empty string when the document has no root element.
    return QStringLiteral(
        "(function () { const r = document.documentElement; return r ? r.outerHTML : ''; })()");
}

} // namespace peldora
