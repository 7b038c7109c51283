#pragma once
// Sheet numbers: 14 characters, the two-letter kind code, the day the number
// is drawn as "yymmdd" and a six-digit serial of that kind and day:
//
//     PI 260314 000027   ->  "PI260314000027"
//
// The serial is kept in sys_t_sheet_no (sheet_kind, prefix = "yymmdd",
// last_no) and raised in the unit of work that is open on the transaction, so
// a number drawn by a save that is rolled back is given again, and two
// workstations drawing at once get different numbers: the second waits for
// the first one's commit. When no unit of work is open, drawing opens one
// (BEGIN IMMEDIATE) that the caller commits with its writes.
//
// The next serial is also above the highest number of the kind and day
// already stored in the kind's header table (a number taken over from other
// data, or a counter row lost): the stock documents' ic_t_inout_store_master,
// the count sheets' ("PD") ic_t_check_master, the purchase orders' ("PO")
// co_t_order_main. That number is read from the table's key index, the
// numbers of the day only.

#include <cstdint>
#include <string>
#include <string_view>

#include "host/value/datetime.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace host::app {

class SheetNumbers {
  public:
    static constexpr int kSerialDigits = 6;

    explicit SheetNumbers(db::Transaction& tx) : tx_(tx) {}

    // The next number of `kind` ("PI", "pd" is taken as "PD") on `day`. A
    // failure when the kind is not two letters or digits, when the day's
    // serials are used up or when the counter or the stored numbers could not
    // be read or written (the last two also leave sqlcode kSqlFailed).
    Result<std::string> draw(std::string_view kind, const Date& day);
    // The same, "" on a failure: kept for the modules and tests that have not
    // moved to draw() yet.
    std::string next(std::string_view kind, const Date& day) {
        return draw(kind, day).valueOr(std::string());
    }

    // The header table that stores the numbers of `kind` (in capitals); ""
    // for a kind of no table known here.
    static std::string_view headerTable(std::string_view kind);
    // The statement that reads the highest number of a kind and day stored in
    // `table` (arguments :low and :high, the day's first and last number, and
    // :pattern, the GLOB of a number of that day).
    static std::string highestStoredSql(std::string_view table);

  private:
    // The highest serial of `code` and `prefix` stored in the kind's header
    // table; 0 when there is none.
    Result<int64_t> highestStored(const std::string& code, const std::string& prefix);

    db::Transaction& tx_;
};

}  // namespace host::app
