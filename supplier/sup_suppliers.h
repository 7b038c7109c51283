#pragma once
// The supplier master as the supplier settlement window reads it
// (bi_t_supcust_info, suppliers flagged 'S'): one supplier with its last
// settlement date, and the search by the prefixes the operator typed (a
// partner's name is read by host::services::Partners). Each answers the
// database's failure in the operator's words; finding nobody is no failure.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "host/db/transaction.h"
#include "host/services/choice_rows.h"
#include "host/value/datetime.h"
#include "host/value/status.h"

namespace supplier {

// One supplier as the window shows it.
struct SupplierInfo {
    std::string supNo, name, man, addr, tel;
    // The day its last run settled up to (other3, "yyyy-mm-dd"); nullopt for
    // a supplier never settled or a stamp that is no day.
    std::optional<host::Date> lastSettled;
};

// The supplier `supNo`; nullopt when no supplier has that number.
host::Result<std::optional<SupplierInfo>> findSupplier(host::db::Transaction& tx,
                                                       const std::string& supNo);

// The first day a new run of a supplier proposes: the day after its last
// settlement, or the first of the month before `today` for one never
// settled.
host::Date proposedStart(const std::optional<host::Date>& lastSettled, host::Date today);

// What the operator typed to find a supplier: a prefix of the number, the
// name, the address, the contact and the telephone (each may be empty; an
// empty address, contact or telephone also matches a supplier that has
// none).
struct SupplierSearch {
    std::array<std::string, 5> prefixes;  // number, name, address, contact, telephone
};

// The numbers of the suppliers the search matches, at most `limit` of them.
host::Result<std::vector<std::string>> matchingSuppliers(host::db::Transaction& tx,
                                                         const SupplierSearch& search, int limit);

// The query the host's choice dialog lists the matches with (number, name,
// address, postcode, telephone, fax), the prefixes its bound values.
host::services::ChoiceQuery supplierChoiceQuery(const SupplierSearch& search);

}  // namespace supplier
