#pragma once
// The stored procedures a daily settlement runs around its own save, each
// one unit of work of its own: committed, or rolled back whole before the
// operator is asked anything. The till day-end (POS_PR_DAYSUM) sums the
// tills' sales into the day rows the run then reads; the follow-up
// (ic_pr_jxc_daysum) works on the day rows the run saved.

#include <string>

#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace settlement {

// The lead of a failed till day-end, before the busy text or the database's
// code and text.
inline constexpr const char* kTillDayEndFailed = "后台数据处理错误!\r\n\r\n";

// Runs the till day-end; another workstation holding the database past the
// busy timeout as kTillDayEndFailed and the settlement's busy text (a Busy
// status), anything else as the database's failure (its code and text).
host::Status runTillDayEnd(host::db::Transaction& tx);

// Runs the daily follow-up over the days `first` to `last` ("yyyy-mm-dd");
// a failure as the settlement's busy text or the database's text.
host::Status runDailyFollowUp(host::db::Transaction& tx, const std::string& first,
                              const std::string& last);

}  // namespace settlement
