#pragma once
// The settlement's result rows (`dw_jxc` while a run collects): one row per
// warehouse, item and, in the daily settlement, day. Rows stand in the order
// their keys first occurred; a key is found through a hash on warehouse, item
// (and day), never by a search expression built from codes.
//
// The rows live in fixed chunks, so appending never moves the rows already
// there (a row is about 600 bytes) and costs one allocation per chunk; the index is
// host::FlatIndex, whose (hash, row) slots are confirmed against the row's own codes.
//
// Numbers are exact decimals (null = no value) in compact cells (cell.h);
// they are rounded to the table's four places only when stored.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/value/chunked_rows.h"
#include "host/value/decimal.h"
#include "host/value/flat_index.h"
#include "settlement/cell.h"
#include "settlement/short_text.h"

namespace settlement {

enum class Form { Daily, Period };

// The numeric columns of both summary tables (sale_cost_tax: daily only).
enum NumCol : int {
    avg_inprice,
    init_qty,
    init_amt,
    in_qty,
    in_amt,
    pi_qty,
    pi_amt,
    out_qty,
    out_price,
    out_amt,
    pf_qty,
    pf_amt,
    ls_qty,
    ls_amt,
    deploy_qty,
    deploy_amt,
    settle_qty,
    settle_amt,
    sale_cost,
    sale_profit_tax,
    sale_profit,
    check_qty,
    check_amt,
    sale_cost_tax,
    kNumCols
};

const char* numColName(NumCol col);

struct ResultRow {
    std::string branch_no;
    std::string item_no;
    std::string oper_date;  // daily: the day "yyyy-mm-dd"; period: the period "yyyymm"
    std::array<Cell, kNumCols> n;
    ShortText start_date, end_date, memo, other1, other2, other3;
    ShortText flag = "0";

    ResultRow();  // the initial values of a new row: numbers 0, sale_cost_tax null
    Cell& operator[](NumCol c) { return n[c]; }
    const Cell& operator[](NumCol c) const { return n[c]; }
};

class ResultBuffer {
  public:
    explicit ResultBuffer(Form form = Form::Daily) : form_(form) {}

    [[nodiscard]] Form form() const { return form_; }
    [[nodiscard]] size_t size() const { return rows_.size(); }
    [[nodiscard]] bool empty() const { return rows_.empty(); }
    ResultRow& operator[](size_t i) { return rows_[i]; }
    const ResultRow& operator[](size_t i) const { return rows_[i]; }
    [[nodiscard]] const host::ChunkedRows<ResultRow>& rows() const { return rows_; }

    // The row of warehouse, item (and, daily, day); -1 when there is none.
    // The period form ignores `day`.
    [[nodiscard]] long find(std::string_view branch, std::string_view item,
                            std::string_view day) const;
    // The rows of many keys (-1 where there is none), `rows[i]` for `keys[i]`:
    // as find(), but each key's slot and row are fetched from memory a few
    // keys ahead instead of when it is compared.
    struct Key {
        std::string_view branch, item, day;
    };
    void findEach(const std::vector<Key>& keys, std::vector<long>& rows) const;
    // The row found, or a new row appended with branch_no, oper_date
    // (`operDate`) and item_no set; `created` tells which. In the daily form
    // the day is the row's oper_date, so `operDate` is `day` there.
    ResultRow& findOrAppend(std::string_view branch, std::string_view item, std::string_view day,
                            std::string_view operDate, bool* created = nullptr);

    // Empties the buffer; its memory is kept for the next rows (the next day
    // of a daily run, the dialog's next run).
    void clear();
    // Empties the buffer for rows of `form`.
    void reset(Form form) {
        clear();
        form_ = form;
    }
    void reserve(size_t n);

  private:
    [[nodiscard]] uint64_t hashOf(std::string_view branch, std::string_view item,
                                  std::string_view day) const;
    // The test that confirms a slot's row holds the key.
    [[nodiscard]] auto sameKey(std::string_view branch, std::string_view item,
                               std::string_view day) const {
        return [this, branch, item, day](size_t row) {
            const ResultRow& r = rows_[row];
            return r.item_no == item && r.branch_no == branch &&
                   (form_ != Form::Daily || r.oper_date == day);
        };
    }

    Form form_;
    host::ChunkedRows<ResultRow> rows_;
    host::FlatIndex index_;
};

}  // namespace settlement
