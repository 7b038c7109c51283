#pragma once
// The source document of a purchase receipt (a purchase order), a customer
// return (a wholesale sales sheet) or a return to supplier (a purchase
// receipt), held in the header's voucher_no. Linking one copies its partner
// and warehouse (and, for an order chosen from the list, its memo) into the
// header, settles the lines already in dw_2 and appends the source's lines.
// Nothing is written to the database.
//
// Lines already there:
//   - purchase receipt: when some line names an item, saved or only typed,
//     the operator is asked whether to overwrite (Yes: the old lines go,
//     stored ones to the delete buffer, so the next save deletes them) or
//     append (No); a grid holding only empty entry rows is emptied;
//   - customer return, return to supplier: the old lines are dropped without
//     a question; the lines of a saved document go to the delete buffer.
//
// Where the link is stricter than a plain lookup:
//   - a typed number must name an approved source (the list offers only
//     approved ones); an unapproved one is refused with a message;
//   - the partner, warehouse and memo are read in one statement before
//     anything changes; when that finds no row (the source went away, or the
//     read failed) the link stops with the not-found message and the header
//     and lines stay as they were.

#include <string>

#include "documents/sheet_kinds.h"

namespace documents {

class ic_w_sheet_parent_form;

namespace link_text {
// "没有找到此采购单号[n]，请重新输入！" and the sales sheet / receipt variants;
// "" without a source document.
std::string notFound(SourceDocument source, const std::string& number);
// "读取采购单号[n]失败：", the front of a failed read's message.
std::string readFailed(SourceDocument source, const std::string& number);
// The typed number names a source that is not approved.
std::string notApproved(SourceDocument source, const std::string& number);
// The overwrite-or-append question, typed or chosen number.
std::string overwriteQuestion(bool typed);
}  // namespace link_text

// A number typed into voucher_no of header row `row`: the item-changed answer
// (0 accepts the typed value, 2 rejects it). Kinds without source documents
// accept any text.
int linkTypedSource(ic_w_sheet_parent_form& form, long row, const std::string& number);

// The source button of header row `row`: offers the kind's list in the
// generic choice dialog and links the chosen document. true when a document
// was linked and the click's closing steps are to run.
bool linkChosenSource(ic_w_sheet_parent_form& form, long row);

// The form's window functions of copy_lines.h: the copies on the form's dw_2, with the form's
// kind and its item rules.
int wf_po_sheet(ic_w_sheet_parent_form& form, const std::string& as_sheet);
int wf_so_sheet(ic_w_sheet_parent_form& form, const std::string& as_sheet,
                const std::string& as_sheettype);

}  // namespace documents
