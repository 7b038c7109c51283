#include "settle_core/range_read_plan.h"

#include <algorithm>
#include <limits>

#include "host/db/busy.h"
#include "host/db/sql_code.h"

namespace settle {

namespace {

// What the plan asks of the index of days: ix_ic_t_flow_date_trans holds
// every row's day and row id, so the table itself is not read. (Stepping
// through the row ids costs less than SQLite's own count, min and max of
// them.)
constexpr const char* kRangeRowIds =
    "SELECT rowid FROM ic_t_flow WHERE oper_date BETWEEN :ad_from AND :ad_to";

// The flow table narrowed to one span of row ids. A query that reads
// ic_t_flow by name then reads this instead: SQLite folds it into the query,
// which steps through the span by row id (NOT INDEXED: never through an
// index of the query's other conditions).
constexpr const char* kSpanOfTable =
    "WITH ic_t_flow AS (SELECT * FROM main.ic_t_flow NOT INDEXED "
    "WHERE rowid BETWEEN :flow_first_row AND :flow_last_row)\n"
    "SELECT * FROM (\n";

// Whether the engine of `tx` keeps its tables in order of row ids a read can
// step through (Engine::rowIds): an engine without them reads through the
// index of days.
bool hasRowIds(const host::db::Transaction& tx) {
    return tx.engine().rowIds();
}

}  // namespace

host::Result<RangeReadPlan> RangeReadPlan::make(host::db::Transaction& tx, const DayRange& range,
                                                std::vector<int64_t>* scratch) {
    if (!hasRowIds(tx)) return throughDateIndex();
    std::vector<int64_t> own;
    std::vector<int64_t>& ids = scratch ? *scratch : own;
    ids.clear();
    host::db::Statement each = tx.prepare(kRangeRowIds);
    if (!each.valid()) return host::db::databaseFailure(tx, {});
    each.reset();
    each.bind(1, host::Value(range.from()));
    each.bind(2, host::Value(range.to()));
    int64_t first = std::numeric_limits<int64_t>::max();
    int64_t last = std::numeric_limits<int64_t>::min();
    host::db::SqlCode rc;
    while ((rc = each.step()) == host::db::kSqlOk) {
        const int64_t id = each.columnInt(0);
        ids.push_back(id);
        first = std::min(first, id);
        last = std::max(last, id);
    }
    if (rc != host::db::kSqlNotFound) {
        host::Status failed = host::db::databaseFailure(tx, {});
        each.reset();
        return failed;
    }
    each.reset();
    const auto rows = static_cast<int64_t>(ids.size());
    if (rows == 0) {
        RangeReadPlan nothing(Path::Nothing);
        nothing.rows_ = 0;
        return nothing;
    }
    if (last - first + 1 <= rows + rows / kSlackShare + kGapRows) {
        RangeReadPlan one(Path::RowSpans);
        one.spans_.push_back({first, last});
        one.rows_ = rows;
        return one;
    }
    // The rows lie apart: their row ids in row id order (the index has them
    // by day, each day's mostly in order already).
    std::sort(ids.begin(), ids.end());
    return fromRowIds(ids);
}

RangeReadPlan RangeReadPlan::fromRowIds(const std::vector<int64_t>& ids) {
    RangeReadPlan plan(Path::RowSpans);
    plan.rows_ = static_cast<int64_t>(ids.size());
    for (const int64_t id : ids) {
        if (plan.spans_.empty() || id - plan.spans_.back().last - 1 > kGapRows)
            plan.spans_.push_back({id, id});
        else
            plan.spans_.back().last = id;
    }
    if (static_cast<int64_t>(plan.spans_.size()) * kRowsPerSpan > plan.rows_) {
        plan.path_ = Path::DateIndex;
        plan.spans_.clear();
    }
    return plan;
}

std::string RangeReadPlan::statement(std::string_view sql) const {
    if (path_ != Path::RowSpans) return std::string(sql);
    // The query's own text inside, on lines of its own (a comment at its end
    // stays a comment); a closing semicolon would end the statement there.
    while (!sql.empty() && (sql.back() == ';' || sql.back() == ' ' || sql.back() == '\n' ||
                            sql.back() == '\t' || sql.back() == '\r'))
        sql.remove_suffix(1);
    return std::string(kSpanOfTable).append(sql).append("\n)");
}

size_t RangeReadPlan::runs() const {
    switch (path_) {
        case Path::DateIndex:
            return 1;
        case Path::RowSpans:
            return spans_.size();
        case Path::Nothing:
            return 0;
    }
    return 0;
}

void RangeReadPlan::bindRun(host::db::Statement& st, size_t run) const {
    if (path_ != Path::RowSpans || run >= spans_.size()) return;
    st.bindInt(st.parameterIndex(":flow_first_row"), spans_[run].first);
    st.bindInt(st.parameterIndex(":flow_last_row"), spans_[run].last);
}

}  // namespace settle
