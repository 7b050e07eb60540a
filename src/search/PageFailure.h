#pragma once
#include <QString>

namespace peldora {

class Browser;
class Dialogs;

// What the user reads when the page on screen stopped answering while it was read: the page did
// not answer in time, or its renderer ended (a page too big or too deeply nested for it).
inline const QString kPageNotReadMessage =
    QStringLiteral("页面没有响应，本页未能读取（页面可能过大或嵌套过深）。\r\n是否重新载入本页？");
inline const QString kAddAllStoppedMessage =
    QStringLiteral("页面没有响应，加入全部已停止（页面可能过大或嵌套过深）。\r\n是否重新载入本页？");

// Shows the message with Yes and No; Yes reloads the page, so the next read finds it alive.
void OfferReload(Browser& browser, Dialogs& dialogs, const QString& message);

} // namespace peldora
