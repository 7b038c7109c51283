/*
 * Builds the chooser's visible state from a request in one pass of the constructor. Headings come
 * from chooseCodeHeading, overridden by the request's heading changes, and widths come from those
 * same changes. The rows the request's filter keeps are found by loading every row into a
 * throwaway ResultGrid with an extra row-index column. passed_ stays fixed after construction.
 * search narrows passed_ into shown_ by plain substring match, and answer maps picks in shown_
 * back to request rows for ChooseCodeRequest::answerFor.
 */
#include "host/app/choose_code_list.h"

#include <algorithm>
#include <cctype>

#include "host/dataview/definition.h"
#include "host/dataview/result_grid.h"
#include "host/value/ascii.h"

namespace host::app {
namespace {

// One "name.property='value'" (or unquoted value) of a heading change; false
// at the end of the text.
bool nextAssignment(std::string_view text, size_t& at, std::string& name, std::string& property,
                    std::string& value) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at >= text.size()) return false;
    const size_t eq = text.find('=', at);
    // Text without '=' ends the parse, so words after the last assignment are dropped.
    if (eq == std::string_view::npos) return false;
    const std::string left(text.substr(at, eq - at));
    // rfind takes the last dot, so "a.b.text" splits into name "a.b" and property "text"; with no
    // dot the property is empty and matches nothing in applyModify.
    const size_t dot = left.rfind('.');
    name = asciiLower(left.substr(0, dot == std::string::npos ? left.size() : dot));
    property = dot == std::string::npos ? std::string() : asciiLower(left.substr(dot + 1));
    at = eq + 1;
    value.clear();
    if (at < text.size() && (text[at] == '\'' || text[at] == '"')) {
        const char quote = text[at++];
        while (at < text.size() && text[at] != quote) {
            // '~' takes the next character literally, so 'it~'s' yields it's; a '~' in the last
            // position is kept as is.
            if (text[at] == '~' && at + 1 < text.size()) ++at;
            value.push_back(text[at++]);
        }
        // Skips the closing quote; if the quote never closes, at moves past the end and the next
        // call returns false.
        ++at;
    } else {
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) {
            value.push_back(text[at++]);
        }
    }
    return true;
}

// The headings of the host's master data and document columns a chooser's
// query names: what the operator reads instead of the column's name.
struct KnownHeading {
    const char* column;
    const char* heading;
};
// Matched against the lowercased name after any table prefix is stripped.
constexpr KnownHeading kKnownHeadings[] = {
    {"item_clsno", "类别编码"},
    {"item_clsname", "类别名称"},
    {"item_no", "商品编码"},
    {"item_subno", "自定义码"},
    {"item_name", "商品名称"},
    {"item_size", "规格"},
    {"unit_no", "单位"},
    {"price", "进价"},
    {"base_price", "批发价"},
    {"sale_price", "零售价"},
    {"item_barcode", "条码"},
    {"stock_qty", "库存"},
    {"supcust_no", "编码"},
    {"sup_name", "名称"},
    {"sup_man", "联系人"},
    {"sup_addr", "地址"},
    {"zip", "邮编"},
    {"sup_tel", "电话"},
    {"sup_fax", "传真"},
    {"sheet_no", "单据编号"},
    {"oper_date", "日期"},
    {"total_amount", "金额"},
    {"oper_id", "操作员"},
    {"valid_date", "有效日期"},
    {"branch_no", "仓库"},
    {"sup_no", "供应商"},
};
// The tables whose name a query puts before a column ("bi_t_item_info_item_no").
constexpr const char* kTablePrefixes[] = {"bi_t_item_info_", "bi_t_item_multi_barcode_",
                                          "bi_t_item_cls_", "bi_t_supcust_info_"};

// A column of a constant text ('备注'): its name is the literal itself.
bool constantText(const std::string& column) {
    return column.size() >= 2 && column.front() == '\'' && column.back() == '\'';
}

// A column counts as numeric only if at least one cell is a number and every non-null cell is; an
// all-null column is treated as text.
bool allNumbers(const std::vector<std::vector<Value>>& rows, size_t c) {
    bool any = false;
    for (const auto& r : rows) {
        if (c >= r.size() || r[c].isNull()) continue;
        if (!r[c].isNumber()) return false;
        any = true;
    }
    return any;
}

}  // namespace

std::string chooseCodeHeading(const std::string& column) {
    // The surrounding quotes are dropped for the heading.
    if (constantText(column)) return column.substr(1, column.size() - 2);
    std::string name = asciiLower(column);
    // Each prefix is tried in turn on the name as stripped so far, and a prefix equal to the whole
    // name is not stripped; e.g. bi_t_item_info_item_no becomes item_no and is headed 商品编码.
    for (const char* prefix : kTablePrefixes)
        if (name.size() > std::string_view(prefix).size() && name.rfind(prefix, 0) == 0)
            name = name.substr(std::string_view(prefix).size());
    for (const KnownHeading& known : kKnownHeadings)
        if (name == known.column) return known.heading;
    // An unknown name keeps the column's original spelling and case, not the lowercased form.
    return column;
}

ChooseCodeList::ChooseCodeList(ChooseCodeRequest request, const std::function<DateTime()>& now)
    : request_(std::move(request)) {
    const size_t n = request_.columns.size();
    for (const std::string& column : request_.columns) {
        headings_.push_back(chooseCodeHeading(column));
        constant_.push_back(constantText(column));
    }
    // headings_, constant_ and widths_ are sized to the columns before applyModify indexes them.
    widths_.assign(n, 0);
    applyModify(request_.modify);

    passed_.clear();
    // A filter of nothing but whitespace keeps every row without building a grid.
    if (request_.filter.find_first_not_of(" \t\r\n") == std::string::npos) {
        for (size_t i = 0; i < request_.rows.size(); ++i) passed_.push_back(i);
    } else {
        // The filter is a grid expression over the rows: load them into a grid
        // of the request's columns and let the grid filter them.
        auto def = std::make_shared<dataview::Definition>();
        def->name = "pub_w_choose_code";
        for (size_t c = 0; c < n; ++c) {
            dataview::Column col;
            col.name = request_.columns[c];
            // Column types come from the data, so the filter compares numeric columns as numbers.
            col.type.kind = allNumbers(request_.rows, c) ? dataview::ColumnType::Number
                                                         : dataview::ColumnType::Char;
            def->columns.push_back(col);
        }
        dataview::Column index;
        // An extra Long column at index n carries each row's position, so the rows the grid keeps
        // can be mapped back to request_.rows.
        index.name = "choose_code_row_index";
        index.type.kind = dataview::ColumnType::Long;
        def->columns.push_back(index);
        dataview::ResultGrid grid;
        if (const Status set = grid.setDefinition(def); !set) {
            filterError_ = set.message();
        } else {
            if (now) grid.setClock(now);
            // Each row's index rides along in a column of its own.
            for (size_t i = 0; i < request_.rows.size(); ++i) {
                const long r = grid.insertRow(0);
                // A short row leaves its missing cells unset; cells beyond the request's columns
                // are ignored.
                for (size_t c = 0; c < n && c < request_.rows[i].size(); ++c) {
                    grid.setItem(r, static_cast<int>(c), request_.rows[i][c]);
                }
                grid.setItem(r, static_cast<int>(n), Value(static_cast<int64_t>(i)));
            }
            // Both setting and applying the filter must return 1; on either failure the grid's
            // last error is kept.
            if (grid.setFilter(request_.filter) != 1 || grid.filter() != 1) {
                filterError_ = grid.lastError();
            }
        }
        // A filter that fails keeps every row rather than none, and filterError() tells why.
        if (!filterError_.empty()) {
            for (size_t i = 0; i < request_.rows.size(); ++i) passed_.push_back(i);
        } else {
            // The rows left after filtering are read back in grid order; a row whose index cell
            // does not convert to an integer is dropped.
            for (long r = 1; r <= grid.rowCount(); ++r) {
                if (auto i = grid.getItem(r, static_cast<int>(n)).toInteger()) {
                    passed_.push_back(static_cast<size_t>(*i));
                }
            }
        }
    }
    // Before any search, the view is everything the filter kept.
    shown_ = passed_;
}

ChooseCodeList::~ChooseCodeList() = default;

void ChooseCodeList::applyModify(std::string_view text) {
    size_t at = 0;
    std::string name, property, value;
    while (nextAssignment(text, at, name, property, value)) {
        for (size_t c = 0; c < request_.columns.size(); ++c) {
            const std::string col = asciiLower(request_.columns[c]);
            // A heading change names the column's lowercased name plus "_t", e.g.
            // sup_no_t.text='供应商' heads column sup_no; a width change names the bare column.
            if (property == "text" && name == col + "_t") headings_[c] = value;
            if (property == "width" && name == col) {
                try {
                    // A value stoi cannot parse leaves the width as it was.
                    widths_[c] = std::stoi(value);
                } catch (...) {
                }
            }
        }
    }
}

void ChooseCodeList::search(std::string_view text) {
    shown_.clear();
    const std::string needle = asciiLower(text);
    // Each search starts again from the filter's rows, not from the previous result, so a shorter
    // text widens the list again.
    for (size_t i : passed_) {
        if (needle.empty()) {
            shown_.push_back(i);
            continue;
        }
        // Both the needle and the cell text are lowered with asciiLower before matching.
        for (size_t c = 0; c < request_.rows[i].size(); ++c) {
            // cellText is empty for constant-text columns, so those columns never match a
            // non-empty needle.
            if (asciiLower(cellText(request_.rows[i], c)).find(needle) != std::string::npos) {
                shown_.push_back(i);
                break;
            }
        }
    }
}

std::string ChooseCodeList::cellText(const std::vector<Value>& row, size_t c) const {
    // Columns past the row's end also show nothing.
    if (c >= row.size() || (c < constant_.size() && constant_[c])) return {};
    return row[c].toString();
}

std::string ChooseCodeList::answer(const std::vector<size_t>& pickedShown) const {
    std::vector<size_t> rows;
    for (size_t p : pickedShown) {
        // Picks beyond shown_ are dropped.
        if (p < shown_.size()) rows.push_back(shown_[p]);
        // With a single choice the loop stops after the first valid pick; out-of-range picks
        // before it are skipped and do not end the loop.
        if (!request_.multiple && !rows.empty()) break;
    }
    return request_.answerFor(rows);
}

}  // namespace host::app
