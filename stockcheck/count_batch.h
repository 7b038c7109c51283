#pragma once
// One count over several sheets. The count sheets of one warehouse whose
// batch (ic_t_check_master.meno) is the same text make up one count while it
// is open (count_boundary.h: the sheets name their count in count_no): items
// on two shelves, several workstations counting at once. The same text used
// again for a later count begins a count of its own. Each line records the
// item's book stock when it was filled, and the approval books each line's
// counted quantity less that book stock. Booked once per line, an item counted
// on two sheets (or on two lines of one sheet) would have its book stock taken
// off twice.
//
// So, before a sheet is approved: a line whose item an approved sheet of the
// same count already holds, or an earlier line (by flow_id) of
// the same sheet holds, counts against what was left: its stored stock_qty
// becomes 0 and its balance_qty its counted quantity, because the item's book
// stock was already counted against by its first line. The first line of an
// item in the batch keeps its book stock. Whatever order the sheets are
// approved in, each item's stock ends at the sum of its counts, the batch's
// "P" rows add up to that sum less the book stock, and the stored lines (which
// the count reports sum) agree with the "P" rows. A sheet without a batch (null
// or empty) stands alone.
//
// Runs inside the approval's unit of work, after the stored sheet was checked
// and before the host approval reads the lines; the unit serialises it with
// every other approval, so two sheets of a batch approved at once still see
// each other in turn.

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace stockcheck {

class CountBatch {
  public:
    explicit CountBatch(host::db::Transaction& tx) : tx_(tx) {}

    // Sets the lines of sheet `sheetNo` that count against what was left;
    // their flow_ids, in line order. A failure is the database's (the
    // transaction holds it). A sheet that is not stored changes nothing (the
    // approval refuses it).
    host::Result<std::vector<int64_t>> prepareApproval(std::string_view sheetNo);

  private:
    host::db::Transaction& tx_;
};

}  // namespace stockcheck
