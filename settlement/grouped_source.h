#pragma once
// A collection pass's source read grouped by the engine, on an engine whose
// sums are exact (host::db::Engine::exactSums; the engine groups a period
// run's sources, pass_frame.h): the source's SELECT wrapped
// as a subquery and grouped by what the posting uses, so that the engine
// sends one row per group instead of every movement, and the program posts
// each group as it would have posted the group's rows one by one.
//
// A group gives what the rows of the group would have given the pass:
//  - the keys: warehouse and item; the day where the caller asks for it (a
//    form that keys its rows by day); letter and direction (flow sources);
//  - each figure's sum, every value taken as the per-row reading takes it:
//    one of more places rounded to the four the pass reads, a null, NaN or
//    infinite value counting 0;
//  - for each figure, the number of values the per-row reading counts among
//    the run's empty values (null, not a number, or a column the source does
//    not have).
// A sum beyond the exact range reads as a failure naming the warehouse and
// item, as the per-row reading fails on the row that takes it past.
//
// The statement names the source's columns as the source's statement gives
// them (its prepared columns): a column the source lacks is null in every
// row, as the per-row reading reads it. A figure read straight from a
// column declared numeric of at most four places holds no more places and
// no infinity: only its NaN is taken out; any other is checked and rounded
// row by row. A source that names one column twice
// is not grouped (the per-row reading then reads it).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settlement {

// A result column of a source's statement: its name and the type its table
// declares it with ("" for an expression; host::db::Statement).
struct SourceColumn {
    std::string name;
    std::string declaredType;
};

// The grouped statement of a stock-flow source (`sql`, its result columns
// `columns`): columns branch_no, item_no, oper_date (the day "yyyy-mm-dd"
// with `byDay`, else null), trans_no, db_no, real_qty, sheet_amt (the
// sums), real_qty_nulls, sheet_amt_nulls. nullopt when the source cannot be
// grouped.
std::optional<std::string> groupedFlowSql(std::string_view sql,
                                          const std::vector<SourceColumn>& columns, bool byDay);

// The grouped statement of the point-of-sale day sums: columns branch_no,
// item_no, oper_date (the day key as stored with `byDay`, else null),
// real_qty and sheet_amt (per row the source's own sum, or, where it is
// null, its terms: sale_qnty - ret_qnty + giv_qnty, sale_amount -
// ret_amount), real_qty_nulls and sheet_amt_nulls (the empty values those
// reads meet).
std::optional<std::string> groupedPointOfSaleSql(std::string_view sql,
                                                 const std::vector<SourceColumn>& columns,
                                                 bool byDay);

}  // namespace settlement
