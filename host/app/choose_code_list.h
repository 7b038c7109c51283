#pragma once
// The headless half of the generic choice dialog "pub_w_choose_code": the
// request's rows with the request's row filter applied (a grid expression
// such as "date(valid_date) >= RelativeDate(today(), -1)"), the headings and
// widths after the request's heading changes ("sup_no_t.text='供应商'
// sheet_no.width='600'"), the operator's search text, and the answer for the
// rows the operator picked. The Qt dialog only shows it.
//
// A column the heading changes leave alone is headed as the host's master
// data names it (item_clsno 类别编码, bi_t_item_info_item_no 商品编码), not
// by its name in the query; a column of a constant text ('备注') is a heading
// only: its cells show nothing and the search does not read them.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/app/choose_code.h"
#include "host/value/datetime.h"
#include "host/value/value.h"

namespace host::app {

// The heading of a chooser column of that name that no heading change names.
std::string chooseCodeHeading(const std::string& column);

class ChooseCodeList {
  public:
    // `now` is what today() and now() of the filter read.
    ChooseCodeList(ChooseCodeRequest request, const std::function<DateTime()>& now);
    ~ChooseCodeList();
    ChooseCodeList(const ChooseCodeList&) = delete;
    ChooseCodeList& operator=(const ChooseCodeList&) = delete;

    [[nodiscard]] const ChooseCodeRequest& request() const { return request_; }
    [[nodiscard]] const std::vector<std::string>& columns() const { return request_.columns; }
    // Heading of column `c` (its name unless a heading change names it).
    [[nodiscard]] const std::string& heading(size_t c) const { return headings_[c]; }
    // Width of column `c` in the host's units; 0 when not set.
    [[nodiscard]] int width(size_t c) const { return widths_[c]; }
    // The error of the request's filter ("" when it applied).
    [[nodiscard]] const std::string& filterError() const { return filterError_; }

    // Narrows the rows to those with a cell containing `text` (no wildcards:
    // every character stands for itself); "" shows every filtered row.
    void search(std::string_view text);
    // The text a cell of `row` (a row of the request) shows in column `c`.
    [[nodiscard]] std::string cellText(const std::vector<Value>& row, size_t c) const;
    // Rows shown now, as indexes into request().rows.
    [[nodiscard]] const std::vector<size_t>& shown() const { return shown_; }
    [[nodiscard]] const std::vector<Value>& row(size_t shownIndex) const {
        return request_.rows[shown_[shownIndex]];
    }

    // The answer for the picked rows (indexes into shown()); a single choice
    // keeps only the first.
    [[nodiscard]] std::string answer(const std::vector<size_t>& pickedShown) const;

  private:
    void applyModify(std::string_view text);

    ChooseCodeRequest request_;
    std::vector<std::string> headings_;
    std::vector<bool> constant_;  // a column of a constant text
    std::vector<int> widths_;
    std::vector<size_t> passed_;  // rows the filter keeps
    std::vector<size_t> shown_;
    std::string filterError_;
};

}  // namespace host::app
