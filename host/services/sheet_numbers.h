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

namespace host::services {

class SheetNumbers {
  public:
    static constexpr int kSerialDigits = 6;

    explicit SheetNumbers(db::Transaction& tx) : tx_(tx) {}

    // The next number of `kind` ("PI", "pd" is taken as "PD") on `day`. A
    // failure, in the operator's words, when the kind is not two letters or
    // digits, when the day's serials are used up, or when the counter or the
    // stored numbers could not be read or written (the database's text after
    // the lead; these also leave sqlcode kSqlFailed with the same text, the
    // database's code kept, for callers that report the transaction's
    // error).
    Result<std::string> draw(std::string_view kind, const Date& day);
    // The same, "" on a failure: kept for the modules and tests that have not
    // moved to draw() yet.
    std::string next(std::string_view kind, const Date& day) {
        return draw(kind, day).valueOr(std::string());
    }

    // The header table that stores the numbers of `kind` (in capitals); ""
    // for a kind of no table known here.
    static std::string_view headerTable(std::string_view kind);
    // The document name of `kind` (in capitals) as the operator reads it
    // ("验收入库单"); the kind followed by "单" for a kind of no name known
    // here.
    static std::string documentName(std::string_view kind);
    // The statement that reads the highest number of a kind and day stored in
    // `table` below :below (arguments :low, the day's first number, :below,
    // and :length, the length of a number).
    static std::string highestStoredSql(std::string_view table);

  private:
    // The highest serial of `code` and `prefix` stored in the kind's header
    // table; 0 when there is none.
    Result<int64_t> highestStored(const std::string& code, const std::string& prefix);
    // The failure of the statement that failed, in the operator's words, left
    // on the transaction as well.
    Status failure();
    // A read's failure in the same words, left on the transaction as well.
    Status failure(const Status& read);
    Status failure(const std::string& text);

    db::Transaction& tx_;
};

namespace sheet_number_text {
// The lead of a failed read or write of the numbering, before the database's
// text.
inline constexpr const char* kReadFailed = "读取单号失败！";
// Another workstation held the database past the busy timeout.
inline constexpr const char* kDatabaseBusy =
    "数据库正忙（其他工作站正在写入数据），没有取得单号。\r\n请稍后再试一次。";
}  // namespace sheet_number_text

}  // namespace host::services
