#pragma once
// What the system variables decide of a daily run, read once before the run
// writes anything: whether stock is locked for a count ("pd_stock" exactly
// "1": the till day-end is left out) and whether the daily follow-up
// procedure runs after the save ("day_settle" exactly "YES"). A variable
// that cannot be read stops the run: taken for unset it would run the till
// day-end in the middle of a count, or leave the follow-up out without a
// word while the run says it is done.

#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace settlement {

struct DailySwitches {
    bool stockLocked = false;  // "pd_stock" is "1"
    bool followUp = false;     // "day_settle" is "YES"
};

// Followed by the variable's name, then kSwitchUnreadTail and the
// database's text.
inline constexpr const char* kSwitchUnread = "读取系统变量[";
inline constexpr const char* kSwitchUnreadTail = "]失败，本次日结没有进行，没有写入任何数据。\r\n";

// The two switches; a failed read in the operator's words (another
// workstation's lock past the busy timeout as the settlement's busy text),
// the database's code kept.
host::Result<DailySwitches> readDailySwitches(host::db::Transaction& tx);

}  // namespace settlement
