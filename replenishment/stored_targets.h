#pragma once
// The stock target a warehouse already keeps for an item, as stored: the
// stock target form asks it before a save, so that a line whose warehouse
// and item another stored target holds is named, with that target's
// figures, instead of meeting the table's key.

#include <optional>
#include <string>

#include "host/value/status.h"
#include "host/value/value.h"

namespace host::db {
class Transaction;
}

namespace replenishment {

struct StoredTarget {
    host::Value min_qty;
    host::Value max_qty;
};

// The stored target of warehouse `branch` and item `item`; none when there
// is none. A read that fails is the failure, never "none".
host::Result<std::optional<StoredTarget>> storedTarget(host::db::Transaction& tx,
                                                       const std::string& branch,
                                                       const std::string& item);

}  // namespace replenishment
