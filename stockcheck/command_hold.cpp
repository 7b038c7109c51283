/*
 * Holds a sheet window while a pass runs. The constructor records and disables the toolbar and
 * both grids, swaps each command in kCommands that the window handles for a busy message, and
 * starts the progress display. The destructor undoes these steps in reverse order.
 */
#include "stockcheck/command_hold.h"

#include "host/app/sheet_window.h"

namespace stockcheck {
namespace {

// The window's commands that would change, write or replace the sheet.
constexpr const char* kCommands[] = {
    "ue_new",    "ue_save",   "ue_approve", "ue_delsheet", "ue_other2",     "ue_update_detail",
    "ue_other3", "ue_update", "ue_pdlock",  "ue_pdunlock", "ue_itemchanged"};

}  // namespace

CommandHold::CommandHold(host::app::pub_w_sheetno_input& w, bool& running, const char* busy,
                         const char* progressTitle)
    : w_(w), running_(running), busy_(busy) {
    running_ = true;
    // The enabled states are recorded before disabling, so the destructor gives back what was
    // there rather than plain true.
    toolbar_ = w_.uo_1.enabled();
    header_ = w_.dw_1.enabled();
    lines_ = w_.dw_2.enabled();
    w_.uo_1.setEnabled(false);
    w_.dw_1.setEnabled(false);
    w_.dw_2.setEnabled(false);
    for (const char* name : kCommands) {
        const host::ui::EventHandler* handler = w_.events().find(name);
        // A command the window has no handler for is neither saved nor replaced, so the destructor
        // leaves it unset.
        if (!handler) continue;
        saved_.emplace_back(name, *handler);
        // The replacement captures `this`; this holds because the destructor puts the saved
        // handler back before the hold is gone.
        w_.events().on(name, [this] { w_.messageBox(busy_, host::ui::Icon::Exclamation); });
    }
    w_.gfunc().pub_f_process_init(progressTitle);
}

CommandHold::~CommandHold() {
    w_.gfunc().pub_f_process_stop();
    // Moves each saved handler back over its busy answer; only the commands replaced at
    // construction are touched.
    for (auto& [name, handler] : saved_) w_.events().set(name, std::move(handler));
    w_.uo_1.setEnabled(toolbar_);
    w_.dw_1.setEnabled(header_);
    w_.dw_2.setEnabled(lines_);
    running_ = false;
}

}  // namespace stockcheck
