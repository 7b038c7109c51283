#include "documents/line_entry.h"

#include "documents/ic_w_sheet_parent_form.h"

namespace documents {

int LineEntry::itemChanged(long row, const std::string& column, const std::string& text) {
    if (row < 1) return 0;
    // The document amount follows the lines once the value is stored.
    form_.post([this] { form_.wf_set_amount(); });
    return 0;
}

}  // namespace documents
