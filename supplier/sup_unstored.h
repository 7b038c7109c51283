#pragma once
// Sales no run can store. A party that received an item (or holds opening
// stock of it) shares the item's sales whether or not it is a supplier the
// settlement can run: those goods were its own, and giving its part to the
// others would credit them with goods they did not supply. Sales that nobody
// shares stay with the item's main supplier. When the party is missing from
// the supplier master (deleted) or is not flagged a supplier there, when a
// receipt was booked without a supplier code, or when the item has no main
// supplier (none given, or the item is missing from the item master), no run
// stores those sales; the run names them with the quantity and amount, so
// the operator can tell why the suppliers' sales fall short of the sales.
//
// A run of every supplier accounts for every warehouse and item it read
// sales of, whether or not any supplier's result holds it: what it stores
// and what it names add up to the sales, whatever its list (an empty one
// names every sale). A run of one supplier accounts for the warehouses and
// items of its own result, leaving the other suppliers' shares to their own
// runs.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "supplier/sup_allot.h"
#include "supplier/sup_result.h"
#include "supplier/sup_rundata.h"

namespace supplier {

struct UnstoredShare {
    // Who the sales stay with: a party by its number, or one the closing
    // message names in words because it has no number to show.
    enum class Holder : uint8_t {
        Party,               // a party with a number
        ReceiptWithoutCode,  // receipts booked with an empty supplier code
        NoMainSupplier,      // an item without a main supplier, that nobody shares
        ItemNotInMaster,     // an item missing from the item master, that nobody shares
    };
    Holder holder = Holder::Party;
    std::string party;  // the party's number ("" unless a Party)
    std::string branch_no;
    std::string item_no;
    Num qty;
    Num amt;
};

// The sales of the run's warehouses and items that no run stores, in the
// order of holder, party, warehouse and item.
std::vector<UnstoredShare> unstoredShares(const RunData& data, Allotter& allotter,
                                          const std::map<std::string, SupResult>& results);

// The closing message's note: each holder with the quantity and amount of
// its sales; "" when there are none.
std::string unstoredNote(const std::vector<UnstoredShare>& shares);

}  // namespace supplier
