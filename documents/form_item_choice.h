#pragma once
// Item choice and the line grid's own handlers of the inventory document
// form.
//
// ue_other2 (the host's "choose items" command): checks the header's
// warehouse (empty: the operator's) and supplier against the master data,
// then opens the host's item choice bi_w_item_choose with the line grid, the
// warehouse, the kind and the supplier; each chosen item comes in through the
// form's import road (ue_update_detail with quantity 0), so it gets the
// kind's prices. When items were added the document amount is refreshed and
// the save button switched on.
//
// dw_2 item-focus-changed: sub_amount := price x quantity on every kind but
// the purchase receipt (whose typed amount survives).
// dw_2 update-start: wf_update answering 0 cancels the writing of the lines;
// otherwise lines that still carry no document number (copied or entered
// into a stored document) get the header's sheet_no, so none is written
// without one.
// dw_2 lose-focus: nothing.

#include <string>

namespace documents {

class ic_w_sheet_parent_form;

namespace choice_text {
// "仓库[w]不存在，请重新输入(选择)！"
std::string unknownWarehouse(const std::string& branch);
// "供应商[s]不存在，请重新输入(选择)！"
std::string unknownSupplier(const std::string& supplier);
}  // namespace choice_text

// Registers ue_other2 and the line grid's focus, update-start and lose-focus
// handlers.
void installItemChoice(ic_w_sheet_parent_form& form);

void ue_other2(ic_w_sheet_parent_form& form);
void lineItemFocusChanged(ic_w_sheet_parent_form& form, long row);
long lineUpdateStart(ic_w_sheet_parent_form& form);

}  // namespace documents
