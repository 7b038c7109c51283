// 删单: the deletion of the document open in a sheet window. The document
// is deleted only as this window retrieved it: another workstation's change
// made since is not thrown away with it, and a document another workstation
// already deleted is said to be so.

#include "host/app/sheet_window.h"
#include "host/services/stored_sheets.h"
#include "host/value/ascii.h"

namespace host::app {
namespace {

constexpr const char* kApproved = "此单据已审核，不可再对其操作!";
constexpr const char* kDeleteFailed = "删除数据失败！\r\n";

}  // namespace

int pub_w_sheetno_input::wf_delete_sheet(const std::string& lineTable,
                                         const std::string& headerTable) {
    const std::string sheet = trimBlanks(is_sheetno);
    if (sheet.empty() || asciiUpper(is_optype) == "ADD") {
        // Nothing stored to delete: what the operator has typed is thrown
        // away on request, and the window starts a new document; with nothing
        // typed there is nothing to ask about.
        const bool typed = newStarted_ || contents() != newContents_;
        if (!typed || messageBox(kDiscardUnsaved, ui::Icon::Question, ui::Buttons::YesNo, 2) == 1)
            raiseEvent("ue_new");
        return 0;
    }
    if (!host::isIdentifier(lineTable) || !host::isIdentifier(headerTable)) return 0;
    // Said before the question; tested again inside the unit, which holds
    // the write lock.
    services::StoredSheets stored(sqlca(), headerTable, lineTable);
    using Deletion = services::StoredSheets::Deletion;
    const Result<services::StoredSheets::State> state = stored.state(sheet);
    Deletion ended = Deletion::Deleted;
    std::string error = state.message();
    bool failed = !state;
    if (state && *state == services::StoredSheets::State::Missing) {
        ended = Deletion::Gone;
    } else if (state && *state == services::StoredSheets::State::Approved) {
        ended = Deletion::Approved;
    } else if (state) {
        if (messageBox("确定要删除单据[" + sheet + "]吗？", ui::Icon::Question, ui::Buttons::YesNo,
                       2) != 1)
            return 0;
        // The operator is told after the unit ended, with no lock held.
        const Result<Deletion> removed = stored.remove(
            sheet, [this] { return wf_stored_as_retrieved(); },
            [this, &sheet] { return deletingStored(sheet); });
        failed = !removed;
        if (removed) ended = *removed;
        error = removed.message();
    }
    if (failed) {
        messageBox(kDeleteFailed + error, ui::Icon::StopSign);
        return 0;
    }
    switch (ended) {
        case Deletion::Deleted:
            raiseEvent("ue_new");
            return 1;
        case Deletion::Approved:
            messageBox(kApproved);
            return 0;
        case Deletion::Gone:
            // The number no longer exists: the window goes on with a new one.
            messageBox(kDeletedElsewhere, ui::Icon::Exclamation);
            raiseEvent("ue_new");
            return 0;
        case Deletion::Changed:
            messageBox(kChangedNotDeleted, ui::Icon::Exclamation);
            return 0;
    }
    return 0;
}

}  // namespace host::app
