/*
 * Decides which count a sheet belongs to. staysIn checks a stored sheet against its recorded
 * count. propose combines that with the latest count of the warehouse and batch to say whether the
 * sheet stays, joins, must ask or begins a count. place reruns propose inside the save's unit and
 * checks the operator's answer against the fresh result. It then leaves the old count, begins a
 * new one when needed and writes count_no onto the sheet.
 */
#include "stockcheck/count_boundary.h"

#include <vector>

#include "host/db/transaction.h"
#include "host/services/text_helpers.h"
#include "stockcheck/check_texts.h"

namespace stockcheck {
namespace {

using host::Status;
using host::Value;
namespace db = host::db;

}  // namespace

host::Result<std::optional<CountInfo>> CountBoundary::staysIn(const std::string& countNo,
                                                              const CountSheetKey& key) {
    if (countNo.empty()) {
        // Stored without a count (by an earlier program): it stays with the
        // other sheets of its warehouse and batch stored without one.
        if (key.batch.empty()) return std::optional<CountInfo>();
        const host::Result<std::optional<Value>> other = tx_.selectValue(
            "SELECT min(sheet_no) FROM ic_t_check_master WHERE count_no IS NULL "
            "AND sheet_no <> :sheet AND branch_no = :branch AND meno = :batch",
            {{"sheet", Value(key.sheetNo)},
             {"branch", Value(key.branch)},
             {"batch", Value(key.batch)}});
        if (!other) return other.status();
        // No other sheet of this warehouse and batch lacks a count, so the sheet does not stay;
        // propose then looks for the latest count instead.
        if (other->value_or(Value()).isNull()) return std::optional<CountInfo>();
        // Another such sheet exists: the empty CountInfo means the sheet stays, and its empty
        // countNo makes propose skip the ended-count check.
        return std::optional<CountInfo>(CountInfo{});
    }
    const host::Result<std::optional<CountRecords::Record>> record =
        CountRecords(tx_).find(countNo);
    if (!record) return record.status();
    // A missing record, or one whose warehouse or batch differs from the sheet's current ones,
    // means the sheet was moved away from its count and is placed afresh.
    if (!*record || (*record)->branch != key.branch || (*record)->batch != key.batch)
        return std::optional<CountInfo>();
    return std::optional<CountInfo>((*record)->info);
}

host::Result<CountProposal> CountBoundary::propose(const CountSheetKey& key) {
    CountProposal proposal;
    // A new sheet (empty sheetNo) has no stored count and goes straight to the latest-count
    // search.
    if (!key.sheetNo.empty()) {
        const host::Result<std::optional<Value>> count =
            tx_.selectValue("SELECT count_no FROM ic_t_check_master WHERE sheet_no = :sheet",
                            {{"sheet", Value(key.sheetNo)}});
        if (!count) return count.status();
        const host::Result<std::optional<CountInfo>> own =
            staysIn(host::services::str2str(count->value_or(Value())), key);
        if (!own) return own.status();
        if (*own) {
            proposal.count = **own;
            proposal.stays = true;
            // Only a named count can have ended; the empty count of sheets stored without one is
            // never checked.
            if (!(*own)->countNo.empty()) {
                host::Result<std::optional<ClosedCount>> closed =
                    CountClosing(tx_).ofCount(key.sheetNo, (*own)->countNo);
                if (!closed) return closed.status();
                proposal.closed = std::move(*closed);
            }
            return proposal;
        }
    }
    CountRecords records(tx_);
    host::Result<std::optional<CountInfo>> latest =
        records.latestOf(key.branch, key.batch, key.sheetNo);
    if (!latest) return latest.status();
    if (!*latest) return proposal;
    // A count the restore undid has ended: the sheet begins a new one.
    const host::Result<std::optional<CountRecords::Record>> record =
        records.find((*latest)->countNo);
    if (!record) return record.status();
    // A restored latest count yields no count, so place begins a new one without asking.
    if (*record && (*record)->restored) return proposal;
    proposal.count = **latest;
    const host::Result<std::optional<host::Date>> waiting =
        records.waitingBefore(proposal.count->countNo, key.sheetNo, key.day);
    if (!waiting) return waiting.status();
    proposal.waitingSince = *waiting;
    // Example: a sheet dated the 4th meeting a count begun on the 3rd is asked about. A sheet
    // dated the 3rd is asked only when a sheet of an earlier day is still waiting.
    proposal.ask = proposal.count->began != key.day || proposal.waitingSince.has_value();
    return proposal;
}

host::Result<CountPlace> CountBoundary::place(std::string_view sheetNoIn, const host::DateTime& now,
                                              const CountDecision& decision) {
    const std::string sheetNo(sheetNoIn);
    std::vector<Value> sheet;
    const db::SqlCode rc = tx_.selectInto(
        "SELECT branch_no, meno, count_no, check_date FROM ic_t_check_master "
        "WHERE sheet_no = :sheet",
        {{"sheet", Value(sheetNo)}}, sheet);
    if (rc == db::kSqlFailed) return tx_.status();
    if (rc == db::kSqlNotFound) return CountPlace{};
    // A sheet with no check_date takes `now` as the day its count would begin; if toDate gives
    // nothing, now's date is used.
    const Value began = sheet[3].isNull() ? Value(now) : sheet[3];
    const CountSheetKey key{sheetNo, host::services::str2str(sheet[0]),
                            host::services::str2str(sheet[1]), began.toDate().value_or(now.date)};
    const host::Result<CountProposal> found = propose(key);
    if (!found) return found.status();
    // A staying sheet is neither asked about nor rewritten: count_no stays as it is, and begins is
    // false.
    if (found->stays) {
        if (found->closed) return Status::refusal(check_text::closedCount(*found->closed, false));
        return CountPlace{*found->count, false, key.branch};
    }

    // The answer holds for the count it was given for; without one, only
    // where no question is due.
    bool joins = found->count.has_value();
    // Another workstation may have begun a newer count since the question was asked. Then `asked`
    // no longer matches what is found now, and the save is refused.
    if (decision.answer != CountAnswer::NotAsked) {
        if (!found->count || found->count->countNo != decision.asked)
            return Status::refusal(check_text::kCountChanged);
        joins = decision.answer == CountAnswer::Join;
    } else if (found->ask) {
        return Status::refusal(check_text::kCountChanged);
    }

    CountRecords records(tx_);
    if (Status left = records.leave(sheetNo, host::services::str2str(sheet[2])); !left) return left;
    // A new count takes the sheet's own number as its countNo and the sheet's day as its start.
    CountPlace place{joins ? *found->count : CountInfo{sheetNo, began.toDate()}, !joins,
                     key.branch};
    if (!joins) {
        // Only a new count writes a record; a count being joined already has one.
        if (Status begun = records.begin(sheetNo, sheet[0], sheet[1], began); !begun) return begun;
    }
    // Every refusal comes before the first write, so a refused save leaves the stored sheet
    // untouched.
    if (tx_.execute("UPDATE ic_t_check_master SET count_no = :count WHERE sheet_no = :sheet",
                    {{"count", Value(place.count.countNo)}, {"sheet", Value(sheetNo)}}) !=
        db::kSqlOk)
        return tx_.status();
    return place;
}

}  // namespace stockcheck
