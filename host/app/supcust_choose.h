#pragma once
// The supplier or customer choice dialog "pub_w_choose_supcust" behind the
// sheet's wf_set_supcust: the operator searches bi_t_supcust_info of one
// sort ("S" suppliers, "C" customers) by code or name and picks one. The
// dialog receives a SupcustChooseRequest as the message object's objectParm
// and answers "code^name" ("" when cancelled).

#include <string>
#include <string_view>
#include <vector>

#include "host/services/partners.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace host::app {

inline constexpr const char* kSupcustChooseDialog = "pub_w_choose_supcust";

struct SupcustChooseRequest {
    std::string title;
    std::string flag;       // "S" or "C"
    std::string keyColumn;  // column whose value is the answer's first field ("supcust_no")
};

// A partner as the dialog lists it (host/services).
using SupcustRow = services::PartnerRow;

// The partners of sort `flag` whose code or name contains `text` (every
// character of `text` stands for itself: "%", "_" and quotes included), by
// code, at most `limit`; a failed read is the database's failure, never an
// empty list.
Result<std::vector<SupcustRow>> searchSupcust(db::Transaction& sqlca, std::string_view flag,
                                              std::string_view text, int limit = 500);

// The dialog's answer for a chosen row.
std::string supcustAnswer(const SupcustRow& row);

}  // namespace host::app
