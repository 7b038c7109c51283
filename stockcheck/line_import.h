#pragma once
// Counted quantities handed over by the host from a data collector, one code
// and quantity at a time (ue_update_detail), then folded into the lines that
// were on the sheet before the import (wf_import_detail_tot); both are window
// functions of ic_w_check_form. This is the host's side of one import: it
// hands each pair to the window and, after the last, the block of rows the
// import produced.

#include <string>
#include <utility>
#include <vector>

#include "host/value/decimal.h"

namespace stockcheck {

class ic_w_check_form;

struct CountedCode {
    std::string code;   // item code or bar code as the collector read it
    host::Decimal qty;  // quantity counted
};

// Raises ue_update_detail for each pair (is_import_itemno, il_check_qty) and
// then calls wf_import_detail_tot with the rows the import produced; the
// latter's result (0 when the block was shorter than two rows).
int importCountedCodes(ic_w_check_form& w, const std::vector<CountedCode>& counted);

}  // namespace stockcheck
