#pragma once
// What each collection pass of the settlement reads: the source definition
// its movement rules name for the run's form (settle_core/movement_rules.h),
// and the movements of the movement table (host/services/stock_movements.h)
// it binds to that definition whole, as :as_moves.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/services/stock_movements.h"
#include "settle_core/movement_rules.h"

namespace settlement {

// The movement table's passes a pass of the stock ledger reads in `form`
// (settle::Forms): its own; in the period form of the "vrlq" edition also
// the "+" movements the table gives the pass in that edition
// (StockMovement::stockInEdition: the receipts take the transfers in).
std::vector<host::services::PassMovements> passMovements(settle::Pass pass, uint8_t form);

// Those movements as the codes bound to the pass's source.
std::string passMovementCodes(settle::Pass pass, uint8_t form);

// The source definition the pass reads in `form`: the one its rules name
// (std::logic_error when they name more than one, or none).
std::string_view passSource(settle::Pass pass, uint8_t form);

}  // namespace settlement
