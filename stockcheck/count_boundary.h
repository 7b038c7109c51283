#pragma once
// Where one count ends. The count sheets of one warehouse and batch
// (ic_t_check_master.meno, kept trimmed) are one count while that count is
// open; a later count that uses the same batch text again ("月盘" every month)
// is a count of its own, counted against the book stock again. Each sheet
// names its count in count_no, the number of the count's first sheet.
//
// A count is open while one of its sheets is saved and not approved, or
// while its last approval was on the count date of the sheet that comes
// (that sheet's check_date; the day it is saved when it has none): sheets
// saved before or after another sheet's approval on the count's day stay one
// count. A count spread over several days stays open as long as one of its
// sheets waits for its approval; once all are approved, a sheet saved on a
// later day begins a new count.
//
// When a sheet is saved it stays in its count while another sheet of that
// count has its warehouse and batch; otherwise (a new sheet, or a warehouse
// or batch changed) it joins the open count of its warehouse and batch, or
// begins a new one. A sheet without a batch is a count of its own. A sheet
// stored without a count (by an earlier program) counts with the other
// sheets of its warehouse and batch stored without one.

#include <string>
#include <string_view>

#include "host/value/datetime.h"
#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace stockcheck {

// The condition on a count sheet `m` that makes its count open on the day
// bound as :day: not yet approved, or approved on that day or later.
inline constexpr const char* kOpenCountSheet =
    "(COALESCE(m.approve_flag, '0') <> '1' OR date(m.confirm_date) >= date(:day))";

// Where a saved sheet stands.
struct CountPlace {
    std::string countNo;  // "" for a sheet stored without a count
    bool begins = false;  // the save begins a new count with this sheet
};

class CountBoundary {
  public:
    explicit CountBoundary(host::db::Transaction& tx) : tx_(tx) {}

    // Places stored sheet `sheetNo` (`isNew`: stored by this save for the
    // first time) in its count, in the caller's unit of work; `today` is its
    // count date when it has none. The failure of the statement that failed
    // (the transaction holds it). A sheet that is not stored changes nothing.
    host::Result<CountPlace> place(std::string_view sheetNo, bool isNew, const host::Date& today);

  private:
    // Sets the sheet's count, moving the sheets of a count the sheet began
    // and now leaves to the number of their first sheet.
    host::Status setCount(const std::string& sheetNo, const std::string& countNo);

    host::db::Transaction& tx_;
};

}  // namespace stockcheck
