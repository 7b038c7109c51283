#pragma once
// The form's side of its source document (source_link.h): the typed number
// and the source button of the header, handed to the link's rules over the
// form's grids, and the form's window functions that copy a source's lines.

#include <string>

namespace documents {

class ic_w_sheet_parent_form;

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
