#include "stockcheck/count_boundary.h"

#include <vector>

#include "host/db/transaction.h"
#include "host/services/text_helpers.h"

namespace stockcheck {
namespace {

using host::Value;
namespace db = host::db;

Value countValue(const std::string& countNo) {
    return countNo.empty() ? Value() : Value(countNo);
}

}  // namespace

host::Status CountBoundary::setCount(const std::string& sheetNo, const std::string& countNo) {
    // Sheets that joined the count this sheet began keep one count without
    // it: the number of their first sheet (never this sheet's, which may
    // begin a count again).
    std::vector<Value> first;
    const db::SqlCode found = tx_.selectInto(
        "SELECT min(sheet_no) FROM ic_t_check_master WHERE count_no = :sheet AND sheet_no <> "
        ":sheet",
        {{"sheet", Value(sheetNo)}}, first);
    if (found == db::kSqlFailed) return tx_.status();
    if (found == db::kSqlOk && !first[0].isNull() &&
        tx_.execute("UPDATE ic_t_check_master SET count_no = :first "
                    "WHERE count_no = :sheet AND sheet_no <> :sheet",
                    {{"first", first[0]}, {"sheet", Value(sheetNo)}}) != db::kSqlOk)
        return tx_.status();
    if (tx_.execute("UPDATE ic_t_check_master SET count_no = :count WHERE sheet_no = :sheet",
                    {{"count", countValue(countNo)}, {"sheet", Value(sheetNo)}}) != db::kSqlOk)
        return tx_.status();
    return host::Status::success();
}

host::Result<CountPlace> CountBoundary::place(std::string_view sheetNoIn, bool isNew,
                                              const host::Date& today) {
    const std::string sheetNo(sheetNoIn);
    std::vector<Value> sheet;
    db::SqlCode rc = tx_.selectInto(
        "SELECT branch_no, meno, count_no, date(COALESCE(check_date, :today)) "
        "FROM ic_t_check_master WHERE sheet_no = :sheet",
        {{"sheet", Value(sheetNo)}, {"today", Value(today)}}, sheet);
    if (rc == db::kSqlFailed) return tx_.status();
    if (rc == db::kSqlNotFound) return CountPlace{};
    const std::string count = host::services::str2str(sheet[2]);
    const Value& branch = sheet[0];
    const Value& batch = sheet[1];

    // Without a batch a sheet is a count of its own.
    if (host::services::str2str(batch).empty()) {
        if (count == sheetNo) return CountPlace{sheetNo, false};
        if (host::Status set = setCount(sheetNo, sheetNo); !set) return set;
        return CountPlace{sheetNo, true};
    }
    const db::Params of = {{"sheet", Value(sheetNo)},
                           {"count", countValue(count)},
                           {"branch", branch},
                           {"batch", batch},
                           {"day", sheet[3]}};
    std::vector<Value> found;
    if (!isNew) {
        // Still where it was: another sheet of its count has its warehouse
        // and batch.
        rc = tx_.selectInto(
            "SELECT 1 FROM ic_t_check_master WHERE sheet_no <> :sheet AND count_no IS :count "
            "AND branch_no = :branch AND meno = :batch LIMIT 1",
            of, found);
        if (rc == db::kSqlFailed) return tx_.status();
        if (rc == db::kSqlOk) return CountPlace{count, false};
    }
    // The open count of its warehouse and batch, the latest one.
    rc = tx_.selectInto(std::string("SELECT m.count_no FROM ic_t_check_master m "
                                    "WHERE m.sheet_no <> :sheet AND m.branch_no = :branch "
                                    "AND m.meno = :batch AND ") +
                            kOpenCountSheet + " ORDER BY m.sheet_no DESC LIMIT 1",
                        of, found);
    if (rc == db::kSqlFailed) return tx_.status();
    const bool joins = rc == db::kSqlOk;
    const std::string to = joins ? host::services::str2str(found[0]) : sheetNo;
    if (!isNew && joins && to == count) return CountPlace{count, false};
    if (host::Status set = setCount(sheetNo, to); !set) return set;
    return CountPlace{to, !joins};
}

}  // namespace stockcheck
