/*
 * Works out a purchase receipt's payment due date from the supplier's settlement terms.
 * readSettlementTerms loads the three term columns of one supplier. paymentDueDate turns those
 * terms and today's date into a date, or into nullopt when the terms give none.
 */
#include "documents/payment_due.h"

#include <algorithm>
#include <vector>

#include "host/db/transaction.h"
#include "host/value/value.h"

namespace documents {

std::optional<host::Date> paymentDueDate(const SettlementTerms& terms, const host::Date& today) {
    const std::string& mode = terms.checkOutFlag;
    if (mode == "0" || mode == "3") return today;
    if (mode == "1") {
        // A day count of 0 gives today; a negative or missing count gives no date.
        if (!terms.days || terms.days->sign() < 0) return std::nullopt;
        return today.addDays(terms.days->toInt64());  // whole days
    }
    if (mode == "2") {
        if (!terms.dayOfMonth) return std::nullopt;
        const host::Decimal& d = *terms.dayOfMonth;
        // Values such as 0, 32 or 15.5 are rejected before any date is built.
        if (d.truncated(0) != d || d < host::Decimal(1) || d > host::Decimal(31)) {
            return std::nullopt;
        }
        int year = today.year;
        // Month 12 rolls over to month 1 of the next year.
        int month = today.month + 1;
        if (month > 12) {
            month = 1;
            ++year;
        }
        // The day is clamped to the month's length, so term 31 in a 30-day month gives day 30.
        const int day =
            std::min(static_cast<int>(d.toInt64()), host::Date::daysInMonth(year, month));
        return host::Date{year, month, day};
    }
    return std::nullopt;
}

std::optional<SettlementTerms> readSettlementTerms(host::db::Transaction& sqlca,
                                                   std::string_view supplier) {
    std::vector<host::Value> row;
    const host::db::SqlCode rc = sqlca.selectInto(
        "SELECT check_out_flag, check_out_date, check_out_day FROM bi_t_supcust_info "
        "WHERE supcust_no = :sup AND supcust_flag = 'S'",
        {{"sup", host::Value(std::string(supplier))}}, row);
    // A failed select or a short row is treated the same as an unknown supplier.
    if (rc != host::db::kSqlOk || row.size() < 3) return std::nullopt;
    SettlementTerms terms;
    // A null flag becomes "", which paymentDueDate maps to no date.
    terms.checkOutFlag = row[0].isNull() ? std::string() : row[0].toString();
    terms.dayOfMonth = row[1].toDecimal();
    terms.days = row[2].toDecimal();
    return terms;
}

}  // namespace documents
