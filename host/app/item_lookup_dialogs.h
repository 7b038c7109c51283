#pragma once
// The window's side of an item lookup's port (host/services/item_code_lookup.h),
// the same for every kind of line: the message box, the host's choice dialog
// over the lookup's pick list, and the new-item entry bi_w_item_input_form.

#include <string>

#include "host/services/item_code_lookup.h"

namespace host::ui {
class Window;
}

namespace host::app {

class Host;

// `text` in a message box of `window` with the icon of `tone`.
void tellItemLookup(ui::Window& window, const std::string& text, services::Tone tone);

// The choice dialog over `choice`: the item code chosen (the first field of
// the answer), "" when none was or the list could not be read (said).
std::string chooseLookupItem(Host& host, const services::ItemChoice& choice);

// Asks `question` (Yes / No); on yes opens the new-item entry for `code` and
// waits: true when an item was saved.
bool offerNewItemEntry(ui::Window& window, Host& host, const std::string& question,
                       const std::string& code);

}  // namespace host::app
