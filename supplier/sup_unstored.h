#pragma once
// Sales shared to a party no run can store. A party that received an item (or
// holds opening stock of it) shares the item's sales whether or not it is a
// supplier the settlement can run: those goods were its own, and giving its
// part to the others would credit them with goods they did not supply. When
// the party is missing from the supplier master (deleted) or is not flagged
// a supplier there, no run stores its part; the run names the party with
// the quantity and amount, so the operator can tell why the suppliers'
// sales fall short of the sales.

#include <map>
#include <string>
#include <vector>

#include "supplier/sup_allot.h"
#include "supplier/sup_result.h"
#include "supplier/sup_rundata.h"

namespace supplier {

struct UnstoredShare {
    std::string party;  // the party's number
    std::string branch_no;
    std::string item_no;
    Num qty;
    Num amt;
};

// The shares of the results' warehouses and items that fall to a party
// which is neither a supplier the settlement can run nor one of the
// results, in the order of party, warehouse and item.
std::vector<UnstoredShare> unstoredShares(const RunData& data, Allotter& allotter,
                                          const std::map<std::string, SupResult>& results);

// The closing message's note: each party with the quantity and amount of
// its shares; "" when there are none.
std::string unstoredNote(const std::vector<UnstoredShare>& shares);

}  // namespace supplier
