#pragma once
// How a run reads the stock-flow rows (ic_t_flow) of a range of days: the one
// place that decides it, for the settlement's flow passes and the supplier
// settlement's flow scan alike.
//
// The rows of a range are those whose oper_date lies between the range's
// first and last moment. Every source definition that reads them says so in
// plain SQL (`oper_date BETWEEN :ad_from AND :ad_to`), which any engine can
// answer through the index of days: the path that needs nothing of the
// engine, and the one an engine without row ids always takes.
//
// SQLite keeps a table in the order of its row ids, and a run whose answer is
// stored reads with every page checked as it is read: through the index of
// days each row is looked up in the table on its own, and every lookup
// checks its pages again. Where the rows of the range lie in few dense spans
// of row ids, reading those spans in row id order checks each page once. The
// rows are not stored in date order (a workstation whose clock was set back,
// rows imported from an earlier system: a row of an old day lands at the end
// of the table), so the spans are found from the index of days, never from
// the rows' order, and a stored row is never renumbered:
//  - the range's row ids, in one pass over the index entries of the range;
//  - when the span from the least to the greatest holds little more than the
//    range's rows (a sixteenth more and a few pages): that span;
//  - else the row ids sorted and cut where other rows lie between two of
//    them: the dense spans, each straying row a span of its own (one key
//    lookup);
//  - when that leaves spans of a few rows each (the range's rows scattered
//    through the table), the index of days after all;
//  - a range without rows is not read.
// Every span is read with the source's own conditions, so a row of another
// day inside a span is left out as it would be by the index.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/db/transaction.h"
#include "host/value/status.h"
#include "settle_core/period.h"

namespace settle {

class RangeReadPlan {
  public:
    enum class Path {
        DateIndex,  // the source's SQL as it stands, run once
        RowSpans,   // the source's SQL over each span of row ids in turn
        Nothing,    // the range holds no rows: nothing to run
    };
    // Row ids first..last, both included.
    struct RowSpan {
        int64_t first = 0, last = 0;
        bool operator==(const RowSpan&) const = default;
    };

    // A span reads past up to this many rows of other days rather than
    // start another span (a fresh lookup of the table, and the statement run
    // again): a few pages of rows.
    static constexpr int64_t kGapRows = 256;
    // The one span from the least to the greatest row id is taken as it is
    // when it holds no more than a sixteenth more rows than the range's
    // (and kGapRows).
    static constexpr int64_t kSlackShare = 16;
    // Spans of fewer rows than this on average: the index of days.
    static constexpr int64_t kRowsPerSpan = 4;

    // Through the index of days: what an engine without row ids does.
    static RangeReadPlan throughDateIndex() { return RangeReadPlan(Path::DateIndex); }
    // The plan of `range` in the current moment of `tx` (the caller's unit of
    // work or read snapshot, which the sources then read in): the spans of
    // row ids of its rows when the engine has row ids. `scratch`, when given,
    // holds the row ids on the way (a caller that plans day after day keeps
    // its memory). The database's failure (in its own words) when the index
    // could not be read.
    static host::Result<RangeReadPlan> make(host::db::Transaction& tx, const DayRange& range,
                                            std::vector<int64_t>* scratch = nullptr);

    [[nodiscard]] Path path() const { return path_; }
    // The spans, in row id order (the row-span path).
    [[nodiscard]] const std::vector<RowSpan>& spans() const { return spans_; }
    // The rows the range holds (-1 when not counted: the index of days).
    [[nodiscard]] int64_t rows() const { return rows_; }

    // The statement a source whose SQL is `sql` is read by: `sql` itself
    // through the index of days; on the row-span path the same query with the
    // flow table narrowed to the rows of one span, bound by bindRun().
    [[nodiscard]] std::string statement(std::string_view sql) const;
    // How many times that statement runs: once, once per span, or not at all.
    [[nodiscard]] size_t runs() const;
    // Binds the span of run `run` (0-based) into `st`, a statement prepared
    // from statement(); nothing to bind through the index of days.
    void bindRun(host::db::Statement& st, size_t run) const;

  private:
    explicit RangeReadPlan(Path path) : path_(path) {}
    // The spans of the range's row ids (sorted), cut where other rows lie
    // between; the index of days when they are too short.
    static RangeReadPlan fromRowIds(const std::vector<int64_t>& ids);

    Path path_;
    std::vector<RowSpan> spans_;
    int64_t rows_ = -1;
};

}  // namespace settle
