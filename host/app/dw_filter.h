#pragma once
// pub_w_dw_filter: the host's filter dialog ("过滤"). The grid shows only the
// rows that meet a condition. The operator builds the condition from a
// column, a comparison and a value ("并且" / "或者" add it to the condition
// text), or types the condition text in the grid's expression language;
// 确定 filters the grid by it and closes with "1", "全部显示" shows every
// row again. A typed value always enters the condition as a quoted literal
// (a number column takes only a number), so a value with quotes or
// operators stays one value.

#include <string>
#include <vector>

#include "host/app/grid_dialog.h"
#include "host/ui/buttons.h"
#include "host/ui/drop_down_list_box.h"
#include "host/ui/text_controls.h"
#include "host/ui/window.h"
#include "host/value/status.h"

namespace host::app {

// The comparisons the dialog offers, in the order of ddlb_op.
enum class FilterOp {
    Equal,
    NotEqual,
    Greater,
    GreaterEqual,
    Less,
    LessEqual,
    Contains,
    StartsWith
};
// Their texts as the operator sees them.
const std::vector<std::string>& filterOpTexts();

// One condition on `column` as filter expression text, the value quoted;
// the failure says that the value does not fit the column (a number column
// and a value that is no number).
Result<std::string> filterCondition(const GridColumnChoice& column, FilterOp op,
                                    const std::string& value);
// A filter expression as the operator reads it: column names by their
// headings, comparisons, "like" patterns and the dialog's own pos() and
// string() forms in words ("sheet_no like 'IO%'" reads "单号 开头是“IO”").
// Parts it does not know stay as written.
std::string conditionInWords(const std::string& expression,
                             const std::vector<GridColumnChoice>& columns);
// `condition` added to `existing` with "and" / "or" (the existing part in
// parentheses when it is joined by "or").
std::string joinCondition(const std::string& existing, const std::string& condition, bool orJoin);

class pub_w_dw_filter : public ui::Window {
  public:
    static constexpr const char* kClassName = "pub_w_dw_filter";

    explicit pub_w_dw_filter(ui::Context& context);

    ui::StaticText& st_col;
    ui::DropDownListBox& ddlb_col;
    ui::StaticText& st_op;
    ui::DropDownListBox& ddlb_op;
    ui::StaticText& st_value;
    ui::SingleLineEdit& sle_value;
    ui::CommandButton& cb_and;
    ui::CommandButton& cb_or;
    ui::StaticText& st_expr;
    ui::SingleLineEdit& sle_expr;
    ui::StaticText& st_words;  // the condition in words
    ui::CommandButton& cb_ok;
    ui::CommandButton& cb_all;
    ui::CommandButton& cb_cancel;

  protected:
    void onOpen(const ui::Message& param) override;
    long onKey(int keyCode) override;

  private:
    // The condition of the three fields; "" after the message when they are
    // incomplete or the value does not fit.
    std::string fieldCondition();
    void addCondition(bool orJoin);
    void cb_ok_clicked();
    void cb_all_clicked();
    bool apply(const std::string& expression);
    void showWords();
    ui::GridControl* grid_ = nullptr;
    std::vector<GridColumnChoice> columns_;
};

}  // namespace host::app
