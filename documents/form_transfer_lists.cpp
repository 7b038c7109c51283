/*
 * Gives a transfer header's two warehouse drop-downs one shared set of rows. Focus changes and
 * "ue_ds-synch" both first test the kind and the header grid. They return 1 without touching the
 * lists for other kinds.
 */
#include "documents/form_transfer_lists.h"

#include <cctype>

#include "documents/ic_w_sheet_parent_form.h"
#include "host/dataview/result_grid.h"
#include "host/value/ascii.h"

namespace documents {
namespace {

// Reloads the list of `primary` and lets the list of `other` show its rows.
// A list that cannot be read is said (the grid's retrieveList) and ends the
// step.
void reloadShared(ic_w_sheet_parent_form& form, const char* primary, const char* other) {
    auto& header = form.dw_1.grid();
    host::dataview::ResultGrid* mine = header.getChild(primary).valueOr(nullptr);
    host::dataview::ResultGrid* theirs = header.getChild(other).valueOr(nullptr);
    // Missing child grids, or a list that cannot be read, end the step. The other list then keeps
    // the rows it had.
    if (!mine || !form.dw_1.retrieveList(primary)) return;
    if (!theirs) return;
    theirs->setTransaction(&form.sqlca());
    // The other list gets the transaction first, then takes its rows from this list instead of
    // reading them again.
    theirs->shareData(*mine);
}

// The warehouse lists belong to transfers only.
bool isTransfer(ic_w_sheet_parent_form& form) {
    // An unknown sheet type gives kindOrNone's empty kind, which is not a transfer.
    return kindOrNone(findSheetKind(form.is_sheettype)).transfer;
}

}  // namespace

void installTransferLists(ic_w_sheet_parent_form& form) {
    form.dw_1.onItemFocusChanged = [&form](long row, const std::string& column) {
        headerItemFocusChanged(form, row, column);
    };
    form.dw_1.events().on("ue_ds-synch", [&form] { wf_ds_synch(form); });
}

long headerItemFocusChanged(ic_w_sheet_parent_form& form, long row, const std::string& column) {
    // A row below 1 answers 0, the only answer other than 1.
    if (row < 1) return 0;
    const std::string name = host::asciiLower(column);
    if (!isTransfer(form) || !form.dw_1.hasGrid()) return 1;
    if (name == "branch_no") {
        reloadShared(form, "branch_no", "d_branch_no");
    } else if (name == "d_branch_no") {
        reloadShared(form, "d_branch_no", "branch_no");
    }
    // Runs after every focus change on a transfer header, whichever column gained the focus.
    form.dw_1.uf_make_dddw();
    return 1;
}

int wf_ds_synch(ic_w_sheet_parent_form& form) {
    if (!isTransfer(form) || !form.dw_1.hasGrid()) return 1;
    const std::string name = host::asciiLower(form.dw_1.column());
    // Only the two warehouse columns name an "other" column. Any other column leaves the lists
    // unread.
    const char* other = name == "branch_no"     ? "d_branch_no"
                        : name == "d_branch_no" ? "branch_no"
                                                : nullptr;
    if (!other) return 1;
    // The read's result is not checked; the event answers 1 either way.
    form.dw_1.retrieveList(other);
    return 1;
}

}  // namespace documents
