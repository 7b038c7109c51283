#pragma once
// The result of one supplier's settlement: one row per warehouse and item (the
// columns of `ic_t_fifo`), found or appended by the run's integer key of the
// warehouse and item.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/value/chunked_rows.h"
#include "host/value/flat_index.h"
#include "settle_core/num.h"
#include "supplier/sup_codes.h"

namespace supplier {

// The figures of the supplier settlement are the kernel's nullable decimals.
using settle::fromText;
using settle::fromValue;
using settle::isZero;
using settle::minus;
using settle::neg;
using settle::negative;
using settle::nonZero;
using settle::Num;
using settle::plus;
using settle::positive;
using settle::times;
using settle::toText;
using settle::toValue;
using settle::zero;

using Text = std::optional<std::string>;

// One result row. Decimal columns start at 0, the text numbers other1..other3
// and flag at "0", the other texts null.
struct SupRow {
    Key key = 0;  // the warehouse and item in the run's codes
    std::string sup_no;
    std::string branch_no;
    std::string item_no;
    std::string issue_date;
    Num avg_inprice = zero(), init_qty = zero(), init_amt = zero();
    Num in_qty = zero(), in_price = zero(), in_amt = zero();
    Num rtn_qty = zero(), rtn_amt = zero();
    Num out_qty = zero(), out_price = zero(), out_amt = zero();
    Num settle_qty = zero(), settle_amt = zero();
    Num sale_cost = zero(), sale_profit_tax = zero(), sale_profit = zero();
    Text start_date, end_date, memo;
    Text other1 = "0", other2 = "0", other3 = "0";
    Num other1_qty = zero(), other1_amt = zero();
    Num other2_qty = zero(), other2_amt = zero();
    Num other3_qty = zero(), other3_amt = zero();
    std::string flag = "0";
};

class SupResult {
  public:
    SupResult() = default;
    SupResult(std::string supNo, std::string yearMonth)
        : supNo_(std::move(supNo)), yearMonth_(std::move(yearMonth)) {}

    [[nodiscard]] const std::string& supNo() const { return supNo_; }
    [[nodiscard]] const std::string& yearMonth() const { return yearMonth_; }

    // Ties the result to a run's codes (its rows are emptied); `supCode` is
    // the supplier's code there.
    void bind(std::shared_ptr<const Codes> codes, Code supCode);
    [[nodiscard]] Code supCode() const { return supCode_; }
    [[nodiscard]] const Codes* codes() const { return codes_.get(); }

    // The row of the key, or -1.
    [[nodiscard]] long find(Key key) const;
    // The row of the warehouse and item by their numbers, or -1.
    [[nodiscard]] long find(std::string_view branch, std::string_view item) const;
    // The row of the key, appended with the key columns (`sup_no`,
    // `branch_no`, `issue_date`, `item_no`) when there is none; `appended`
    // tells which.
    size_t findOrAppend(Key key, bool* appended = nullptr);

    [[nodiscard]] size_t size() const { return rows_.size(); }
    SupRow& operator[](size_t i) { return rows_[i]; }
    const SupRow& operator[](size_t i) const { return rows_[i]; }
    host::ChunkedRows<SupRow>& rows() { return rows_; }
    [[nodiscard]] const host::ChunkedRows<SupRow>& rows() const { return rows_; }

    void clear();

  private:
    std::string supNo_;
    std::string yearMonth_;
    std::shared_ptr<const Codes> codes_;
    Code supCode_ = kNoCode;
    host::ChunkedRows<SupRow> rows_;  // rows never move while others are appended
    host::IntIndex index_;            // key -> row
};

}  // namespace supplier
