/*
 * Asks the user whether to reload a page that stopped answering, and reloads only on Yes.
 */
#include "search/PageFailure.h"
#include "platform/Browser.h"
#include "platform/Dialogs.h"

namespace peldora {

void OfferReload(Browser& browser, Dialogs& dialogs, const QString& message) {
    if (dialogs.messageBox(message, MessageIcon::Exclamation, MessageButtons::YesNo) ==
        MessageAnswer::Yes)
        browser.refresh();
}

} // namespace peldora
