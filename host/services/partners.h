#pragma once
// The suppliers and customers (bi_t_supcust_info) as everything else reads
// them: whether a code is on file, and its name. A failed read is the
// database's failure (Busy when another workstation held the database),
// never taken for a partner that is not there.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace host::services {

// A partner as the partner choice lists it.
struct PartnerRow {
    std::string supcust_no;
    std::string sup_name;  // "" when null, as the other texts
    std::string sup_man;
    std::string sup_tel;
};

class Partners {
  public:
    explicit Partners(db::Transaction& tx) : tx_(tx) {}

    // Partner `code`'s name ("" when it is null); nullopt when no supplier or
    // customer has that code.
    Result<std::optional<std::string>> name(std::string_view code);
    // Supplier `code`'s name (a partner flagged "S"; "" when the name is
    // null); nullopt when no supplier has that code.
    Result<std::optional<std::string>> supplierName(std::string_view code);
    // The code as it is stored for `code` ("" when null); nullopt when no
    // partner has it.
    Result<std::optional<std::string>> storedCode(std::string_view code);

    // The partners of sort `flag` ("S" suppliers, "C" customers) whose code
    // or name contains `text` (every character of it stands for itself:
    // "%", "_" and quotes included), by code, at most `limit`.
    Result<std::vector<PartnerRow>> search(std::string_view flag, std::string_view text, int limit);

  private:
    db::Transaction& tx_;
};

}  // namespace host::services
