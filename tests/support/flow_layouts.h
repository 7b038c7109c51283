#pragma once
// The stock flow's rows stored in other orders, for the tests that show a run
// reads the same rows whatever order they were stored in: the rows of
// ic_t_flow taken out and written back with the row ids (sheet_no) a layout
// gives them, nothing else of them changed. And a source's rows read as a
// range's read plan says (settle_core/range_read_plan.h), to compare.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/db/sql_code.h"
#include "host/db/transaction.h"
#include "settle_core/range_read_plan.h"

namespace testing_support {

enum class FlowLayout {
    DateOrder,  // in date order, as documents are approved
    LateRows,   // in date order, the first row of every day after all the others
    Imported,   // the rows from `split` on first, then the history before it
                // (late rows and history a thousand row ids after the others)
    Shuffled,   // in random order, row ids one after the other
    FarApart,   // in random order, a thousand row ids between two rows
};

struct NamedLayout {
    FlowLayout layout;
    const char* name;
};
inline constexpr NamedLayout kFlowLayouts[] = {
    {FlowLayout::DateOrder, "in date order"},
    {FlowLayout::LateRows, "a late row of every day"},
    {FlowLayout::Imported, "the history imported at the end"},
    {FlowLayout::Shuffled, "in random order"},
    {FlowLayout::FarApart, "far apart in random order"},
};

// The row ids a layout gives rows whose dates are `dates` (in date order).
inline std::vector<int64_t> layoutIds(const std::vector<std::string>& dates, FlowLayout layout,
                                      std::string_view split, unsigned seed) {
    const size_t n = dates.size();
    std::vector<size_t> order;  // positions in date order, in the order stored
    order.reserve(n);
    if (layout == FlowLayout::LateRows) {
        std::vector<size_t> late;
        for (size_t k = 0; k < n; ++k)
            (k == 0 || dates[k].substr(0, 10) != dates[k - 1].substr(0, 10) ? late : order)
                .push_back(k);
        order.insert(order.end(), late.begin(), late.end());
    } else if (layout == FlowLayout::Imported) {
        for (size_t k = 0; k < n; ++k)
            if (dates[k] >= split) order.push_back(k);
        for (size_t k = 0; k < n; ++k)
            if (dates[k] < split) order.push_back(k);
    } else {
        for (size_t k = 0; k < n; ++k) order.push_back(k);
        if (layout == FlowLayout::Shuffled || layout == FlowLayout::FarApart) {
            std::mt19937 rng(seed);
            std::shuffle(order.begin(), order.end(), rng);
        }
    }
    // The rows stored late or imported come a thousand row ids after the
    // others, as if the rows between (later days' rows, since deleted) were
    // there: a small table then lies apart as a shop's years do.
    const int64_t step = layout == FlowLayout::FarApart ? 1000 : 1;
    std::vector<int64_t> ids(n);
    int64_t id = 1 - step;
    for (size_t place = 0; place < n; ++place) {
        id += step;
        if (place > 0 && (layout == FlowLayout::LateRows || layout == FlowLayout::Imported) &&
            dates[order[place]] < dates[order[place - 1]])
            id += 1000;
        ids[order[place]] = id;
    }
    return ids;
}

// Writes the rows of ic_t_flow back with the row ids `layout` gives them
// (committed). The rows are taken in date order (then by their row ids).
inline void storeFlowAs(host::db::Transaction& tx, FlowLayout layout, std::string_view split,
                        unsigned seed = 7) {
    using host::db::kSqlOk;
    ASSERT_EQ(tx.executeScript("DROP TABLE IF EXISTS temp.flow_rows;"
                               "CREATE TEMP TABLE flow_rows AS SELECT 0 AS new_id, * "
                               "FROM ic_t_flow ORDER BY oper_date, sheet_no;"
                               "DELETE FROM ic_t_flow;"),
              kSqlOk)
        << tx.sqlerrtext();
    std::vector<std::string> dates;  // the k-th row's is the one of row id k + 1
    {
        host::db::Statement st = tx.prepare("SELECT oper_date FROM temp.flow_rows ORDER BY rowid");
        ASSERT_TRUE(st.valid()) << tx.sqlerrtext();
        st.reset();
        while (st.step() == kSqlOk) dates.emplace_back(st.columnText(0));
        st.reset();
    }
    const std::vector<int64_t> ids = layoutIds(dates, layout, split, seed);
    for (size_t k = 0; k < ids.size(); ++k)
        ASSERT_EQ(tx.execute("UPDATE temp.flow_rows SET new_id = :n WHERE rowid = :k",
                             {{"n", host::Value(ids[k])},
                              {"k", host::Value(static_cast<int64_t>(k + 1))}}),
                  kSqlOk);
    // Every column of the table but the row id, as they were.
    std::string columns;
    {
        host::db::Statement st =
            tx.prepare("SELECT name FROM pragma_table_info('ic_t_flow') WHERE name <> 'sheet_no'");
        st.reset();
        while (st.step() == kSqlOk) columns += ", " + std::string(st.columnText(0));
        st.reset();
    }
    ASSERT_EQ(
        tx.executeScript("INSERT INTO ic_t_flow (sheet_no" + columns + ") SELECT new_id" + columns +
                         " FROM temp.flow_rows ORDER BY new_id;"
                         "DROP TABLE temp.flow_rows;"),
        kSqlOk)
        << tx.sqlerrtext();
    ASSERT_EQ(tx.commit(), kSqlOk);
}

// The rows `sql` gives with `params` read as `plan` says: each row as one
// line of its columns' texts ("null" for null), sorted.
inline std::vector<std::string> rowsThroughPlan(host::db::Transaction& tx,
                                                const settle::RangeReadPlan& plan,
                                                std::string_view sql,
                                                const host::db::Params& params) {
    std::vector<std::string> rows;
    host::db::Statement st = tx.prepare(plan.statement(sql));
    EXPECT_TRUE(st.valid()) << tx.sqlerrtext();
    if (!st.valid()) return rows;
    st.reset();
    st.bindAll(params);
    for (size_t run = 0; run < plan.runs(); ++run) {
        st.reset();
        plan.bindRun(st, run);
        host::db::SqlCode rc;
        while ((rc = st.step()) == host::db::kSqlOk) {
            std::string line;
            for (int c = 0; c < st.columnCount(); ++c)
                line += (st.columnIsNull(c) ? std::string("null") : std::string(st.columnText(c))) +
                        "|";
            rows.push_back(line);
        }
        EXPECT_EQ(rc, host::db::kSqlNotFound) << tx.sqlerrtext();
    }
    st.reset();
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace testing_support
