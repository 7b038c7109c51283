// The count sheet window and the count a sheet belongs to
// (count_boundary.h): the question at the save when the sheet would join a
// count begun on another day (or one holding a sheet still to approve from
// an earlier day), the refusal of a sheet whose count has ended, the count
// shown in the header once the sheet is saved, the count a deleted sheet
// leaves, and the restore (ue_other3), which undoes the latest count of the
// warehouse the window shows, once, and names it in its question.

#include <optional>
#include <string>

#include "host/app/sheet_window.h"
#include "host/dataview/result_grid.h"
#include "host/services/text_helpers.h"
#include "host/ui/clock.h"
#include "host/value/ascii.h"
#include "stockcheck/check_texts.h"
#include "stockcheck/ic_w_check_form.h"

namespace stockcheck {
namespace {

using host::Value;
using host::ui::Buttons;
using host::ui::Icon;

}  // namespace

std::optional<CountDecision> ic_w_check_form::decideCount(bool adding) {
    CountSheetKey key;
    key.sheetNo = adding ? std::string() : is_sheetno;
    key.branch = host::trimBlanks(headerText("branch_no"));
    key.batch = headerText("other");
    const long row = dw_1.row();
    const Value date =
        dw_1.hasGrid() && row >= 1 ? dw_1.grid().getItem(row, "check_date") : Value();
    key.day = date.toDate().value_or(context().clock().today());

    const host::Result<CountProposal> proposal = store().proposeCount(key);
    if (!proposal) {
        messageBox(proposal.message(), Icon::StopSign);
        return std::nullopt;
    }
    // A stored sheet of a count that has ended is not saved again.
    if (proposal->closed) {
        messageBox(check_text::closedCount(*proposal->closed, false), Icon::Exclamation);
        return std::nullopt;
    }
    if (!proposal->ask) return CountDecision{};
    const int answer =
        messageBox(check_text::joinCountQuestion(key.branch, key.batch, key.day, *proposal->count,
                                                 proposal->waitingSince),
                   Icon::Question, Buttons::YesNoCancel, 3);
    if (answer != 1 && answer != 2) return std::nullopt;
    return CountDecision{answer == 1 ? CountAnswer::Join : CountAnswer::BeginNew,
                         proposal->count->countNo};
}

void ic_w_check_form::showCount(const CountInfo& count) {
    const long row = dw_1.row() >= 1 ? dw_1.row() : 1;
    if (!dw_1.hasGrid() || row > dw_1.grid().rowCount()) return;
    auto& header = dw_1.grid();
    // Shown, never written by the grid: the row keeps its status.
    const std::pair<const char*, Value> shown[] = {
        {"count_no", Value(count.countNo)},
        {"count_date", count.began ? Value(*count.began) : Value()}};
    for (const auto& [column, value] : shown) {
        if (header.columnIndex(column) < 0) continue;
        header.setItem(row, column, value);
        header.setItemStatus(row, column, host::dataview::Buffer::Primary,
                             host::dataview::RowStatus::NotModified);
    }
}

void ic_w_check_form::ue_other3() {
    // The warehouse the window shows: its latest count is undone.
    std::string branch = host::trimBlanks(headerText("branch_no"));
    if (branch.empty()) branch = host::trimBlanks(is_branch_no);
    if (branch.empty()) {
        messageBox(check_text::kRestoreNoBranch, Icon::Exclamation);
        return;
    }
    const host::Result<std::optional<CountInfo>> latest = store().latestCount(branch);
    if (!latest) {
        messageBox(latest.message(), Icon::StopSign);
        return;
    }
    if (!*latest) {
        // No count to undo: the stock is the stock before any count, which
        // the restore leaves as it is.
        if (messageBox(check_text::restoreNothingToUndo(branch), Icon::Exclamation, Buttons::YesNo,
                       1) != 1)
            return;
        messageBox(check_text::kRestoreDone);
        uo_1.uf_cb_enabled(host::app::SheetToolbar::kRestore, false);
        return;
    }
    const std::string shown = check_text::countShown(**latest);
    // A count is undone once.
    const host::Result<std::optional<CountRecords::Record>> record =
        store().countRecord((*latest)->countNo);
    if (!record) {
        messageBox(record.message(), Icon::StopSign);
        return;
    }
    if (*record && (*record)->restored) {
        messageBox(check_text::restoreAlreadyDone(branch, shown, *(*record)->restored),
                   Icon::Exclamation);
        return;
    }
    if (messageBox(check_text::restoreQuestion(branch, shown), Icon::Exclamation, Buttons::YesNo,
                   1) != 1)
        return;
    const host::Status restored =
        store().restoreBranchStock(branch, (*latest)->countNo, context().clock().now());
    if (restored) {
        messageBox(check_text::kRestoreDone);
        uo_1.uf_cb_enabled(host::app::SheetToolbar::kRestore, false);
        return;
    }
    // A failed removal of the rows the backup lacks is rolled back without
    // a word: the store has nothing to say then.
    if (!restored.message().empty())
        messageBox(restored.message(),
                   restored.isRefusal() ? Icon::Exclamation : Icon::Information);
}

}  // namespace stockcheck
