#pragma once
// The payment due date of a purchase receipt: when the operator types the
// supplier, pay_date follows the supplier's settlement terms in
// bi_t_supcust_info.
//
//   check_out_flag  "0" or "3": pay on the day of receipt
//                   "1": check_out_day days after the receipt
//                   "2": day check_out_date of the following month
//
// A day of the following month that the month does not have is clamped to
// its last day (term 30 typed in January gives 28 February, or 29 in a leap
// year; term 31 typed in March gives 30 April). Terms that give no date (an
// unknown mode, a missing, non-positive or fractional day of the month, a
// missing or negative day count) leave pay_date as it is.

#include <optional>
#include <string>
#include <string_view>

#include "host/value/datetime.h"
#include "host/value/decimal.h"

namespace host::db {
class Transaction;
}

namespace documents {

struct SettlementTerms {
    std::string checkOutFlag;                 // check_out_flag
    std::optional<host::Decimal> dayOfMonth;  // check_out_date, mode "2"
    std::optional<host::Decimal> days;        // check_out_day, mode "1" (whole days)
};

// The due date for `terms` on `today`; nullopt leaves pay_date unchanged.
std::optional<host::Date> paymentDueDate(const SettlementTerms& terms, const host::Date& today);

// The supplier's terms (supcust_no = `supplier`, supcust_flag 'S'), the code
// bound as a parameter; nullopt when there is no such supplier or the read
// fails.
std::optional<SettlementTerms> readSettlementTerms(host::db::Transaction& sqlca,
                                                   std::string_view supplier);

}  // namespace documents
