#pragma once
// The warehouses (bi_t_branch_info) as everything else reads them: one
// warehouse's name, and whether it is on file. A failed read is the
// database's failure (Busy when another workstation held the database),
// never taken for a warehouse that is not there.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace host::services {

class Warehouses {
  public:
    explicit Warehouses(db::Transaction& tx) : tx_(tx) {}

    // Warehouse `branch`'s name ("" when it is null); nullopt when no
    // warehouse has that number.
    Result<std::optional<std::string>> name(std::string_view branch);

    // A warehouse as a list shows it.
    struct Entry {
        std::string branch;
        std::string name;  // "" when null
    };
    // Every warehouse, by number.
    Result<std::vector<Entry>> all();

  private:
    db::Transaction& tx_;
};

}  // namespace host::services
