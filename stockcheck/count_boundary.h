#pragma once
// Which count a count sheet belongs to, never guessed silently. The sheets
// of one warehouse and batch (ic_t_check_master.meno, trimmed of every
// Unicode blank) that the operator counts together are one count
// (count_records.h); a later count that uses the same batch text again ("月盘"
// every month) is a count of its own, counted against the book stock again.
//
// A new sheet (or one whose warehouse or batch changed) meets the latest
// count of its warehouse and batch:
//   - none (or no batch: the sheet stands alone): the sheet begins a count;
//   - one that began on the sheet's count date and holds no sheet still to
//     approve from an earlier day: the sheet joins it without a question;
//   - any other (begun on another day - the next morning, last month - or
//     holding an unapproved sheet of an earlier day): the operator is asked
//     at the save whether the sheet joins it or begins a new count, and the
//     answer decides. A new count ends the old one: its unapproved sheets
//     stay in it and are approved (and saved) no more (count_closing.h);
//   - one the restore undid: it has ended, and the sheet begins a new count
//     without a question.
// A stored sheet whose warehouse and batch are its count's stays in it, and
// is not saved again once its count has ended; one stored without a count
// (by an earlier program) stays with the other sheets of its warehouse and
// batch stored without one.
//
// The window asks before the save's unit of work (propose), the save places
// the sheet inside it (place) and checks the answer against what it finds
// there: another workstation may have begun or continued a count meanwhile.
// What the answer was given for must still hold, else the save is refused
// and the operator saves again.

#include <optional>
#include <string>
#include <string_view>

#include "host/value/datetime.h"
#include "host/value/status.h"
#include "stockcheck/count_closing.h"
#include "stockcheck/count_records.h"

namespace host::db {
class Transaction;
}

namespace stockcheck {

// What decides a sheet's count.
struct CountSheetKey {
    std::string sheetNo;  // the stored sheet; "" for a new one
    std::string branch;
    std::string batch;  // trimmed
    host::Date day;     // its count date
};

// Where a sheet would go.
struct CountProposal {
    // The count it would join (its own when it stays); none: it begins one.
    std::optional<CountInfo> count;
    bool stays = false;  // a stored sheet staying in its count
    bool ask = false;    // the operator decides: join `count` or begin a new one
    // The earliest day of a sheet of `count` still to approve, earlier than
    // the sheet's day; none when there is none.
    std::optional<host::Date> waitingSince;
    // A stored sheet staying in a count that has ended: it is not saved.
    std::optional<ClosedCount> closed;
};

// The operator's answer and the count it was given for.
enum class CountAnswer { NotAsked, Join, BeginNew };
struct CountDecision {
    CountAnswer answer = CountAnswer::NotAsked;
    std::string asked;  // the count the question named
};

// Where a saved sheet stands.
struct CountPlace {
    CountInfo count;
    bool begins = false;  // the save begins a new count with this sheet
    std::string branch;   // the sheet's warehouse
};

class CountBoundary {
  public:
    explicit CountBoundary(host::db::Transaction& tx) : tx_(tx) {}

    // Where a sheet of `key` would go. A failure is the database's (the
    // transaction holds it).
    host::Result<CountProposal> propose(const CountSheetKey& key);

    // Places stored sheet `sheetNo` in its count, in the caller's unit of
    // work, as `decision` says; `now` is its count date when it has none.
    // Refused (nothing changed) when the answer no longer fits: the count
    // the question named is not the one found, or a question is now due that
    // was not asked; or when the sheet stays in a count that has ended
    // (check_text::closedCount). A stored sheet that is not found changes
    // nothing.
    host::Result<CountPlace> place(std::string_view sheetNo, const host::DateTime& now,
                                   const CountDecision& decision);

  private:
    // Whether the stored sheet of `key` stays in count `countNo` (its
    // record has the key's warehouse and batch; none: another sheet stored
    // without a count has them): the count, an empty one for none.
    host::Result<std::optional<CountInfo>> staysIn(const std::string& countNo,
                                                   const CountSheetKey& key);

    host::db::Transaction& tx_;
};

}  // namespace stockcheck
