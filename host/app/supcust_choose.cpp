/*
 * Searches partners through services::Partners, and forms the dialog's answer from a chosen row's
 * code and name joined by a caret.
 */
#include "host/app/supcust_choose.h"

namespace host::app {

Result<std::vector<SupcustRow>> searchSupcust(db::Transaction& sqlca, std::string_view flag,
                                              std::string_view text, int limit) {
    return services::Partners(sqlca).search(flag, text, limit);
}

std::string supcustAnswer(const SupcustRow& row) {
    return row.supcust_no + "^" + row.sup_name;
}

}  // namespace host::app
