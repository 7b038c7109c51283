/*
 * Puts an item lookup on screen: a message box whose icon follows the tone, the host's choice
 * dialog whose answer is cut to its first "^" field, and a Yes/No question that opens
 * bi_w_item_input_form and reports whether an item came back.
 */
#include "host/app/item_lookup_dialogs.h"

#include "host/app/host.h"
#include "host/services/text_helpers.h"
#include "host/ui/window.h"

namespace host::app {

void tellItemLookup(ui::Window& window, const std::string& text, services::Tone tone) {
    ui::Icon icon = ui::Icon::Information;
    // Any tone other than these two keeps the information icon.
    if (tone == services::Tone::Exclamation) icon = ui::Icon::Exclamation;
    if (tone == services::Tone::StopSign) icon = ui::Icon::StopSign;
    window.messageBox(text, icon);
}

std::string chooseLookupItem(Host& host, const services::ItemChoice& choice) {
    host.gfunc.pub_f_choose_code(choice.title, "grid", choice.query, choice.keyColumn,
                                 choice.answerColumn, "N", "", choice.heading);
    return host.gfunc.pub_f_xsubs(host.message.stringParm, "^", 1);
}

bool offerNewItemEntry(ui::Window& window, Host& host, const std::string& question,
                       const std::string& code) {
    if (window.messageBox(question, ui::Icon::Question, ui::Buttons::YesNo, 1) != 1) return false;
    // Cleared first so that a value left by an earlier dialog is not taken as this entry's saved
    // item.
    host.message.stringParm.clear();
    const Value answer = window.openResponse("bi_w_item_input_form", ui::Message(code + "/new"));
    std::string saved = host.message.stringParm;
    if (saved.empty()) saved = services::str2str(answer);
    return !saved.empty();
}

}  // namespace host::app
