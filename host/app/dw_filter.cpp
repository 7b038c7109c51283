#include "host/app/dw_filter.h"

#include "host/dataview/result_grid.h"
#include "host/expr/expression.h"
#include "host/ui/grid_control.h"
#include "host/ui/keys.h"
#include "host/value/ascii.h"
#include "host/value/decimal.h"

namespace host::app {

const std::vector<std::string>& filterOpTexts() {
    static const std::vector<std::string> texts = {"等于", "不等于",   "大于", "大于等于",
                                                   "小于", "小于等于", "包含", "开头是"};
    return texts;
}

std::string filterCondition(const GridColumnChoice& column, FilterOp op, const std::string& value,
                            std::string* error) {
    const std::string literal = expr::quoteLiteral(value);
    // Texts and dates are compared as the text the operator reads.
    std::string subject = column.name;
    if (column.date) subject = "string(" + column.name + ", 'yyyy-mm-dd')";
    if (column.dateTime) subject = "string(" + column.name + ", 'yyyy-mm-dd hh:mm:ss')";
    if (op == FilterOp::Contains || op == FilterOp::StartsWith) {
        const std::string text = column.numeric ? "string(" + column.name + ")" : subject;
        return "pos(" + text + ", " + literal + ") " + (op == FilterOp::Contains ? "> 0" : "= 1");
    }
    std::string operand = literal;
    if (column.numeric) {
        const std::optional<Decimal> number = Decimal::parse(trimBlanks(value));
        if (!number) {
            if (error) *error = "“" + value + "”不是数字，请重新输入！";
            return {};
        }
        operand = number->toString();
    }
    static const char* const ops[] = {"=", "<>", ">", ">=", "<", "<="};
    return subject + " " + ops[static_cast<int>(op)] + " " + operand;
}

std::string joinCondition(const std::string& existing, const std::string& condition, bool orJoin) {
    const std::string before = trimBlanks(existing);
    if (before.empty()) return condition;
    if (orJoin) return "(" + before + ") or " + condition;
    return before + " and " + condition;
}

pub_w_dw_filter::pub_w_dw_filter(ui::Context& context)
    : ui::Window(context, kClassName, ui::WindowKind::Response),
      st_col(add<ui::StaticText>("st_col", "列：")),
      ddlb_col(add<ui::DropDownListBox>("ddlb_col")),
      st_op(add<ui::StaticText>("st_op", "条件：")),
      ddlb_op(add<ui::DropDownListBox>("ddlb_op")),
      st_value(add<ui::StaticText>("st_value", "值：")),
      sle_value(add<ui::SingleLineEdit>("sle_value")),
      cb_and(add<ui::CommandButton>("cb_and", "并且(&A)")),
      cb_or(add<ui::CommandButton>("cb_or", "或者(&R)")),
      st_expr(add<ui::StaticText>("st_expr", "过滤条件：")),
      sle_expr(add<ui::SingleLineEdit>("sle_expr")),
      cb_ok(add<ui::CommandButton>("cb_ok", "确定(&O)")),
      cb_all(add<ui::CommandButton>("cb_all", "全部显示(&L)")),
      cb_cancel(add<ui::CommandButton>("cb_cancel", "取消(&C)")) {
    setTitle("过滤");
    st_col.setGeometry({10, 14, 70, 22});
    ddlb_col.setGeometry({82, 12, 200, 24});
    ddlb_col.setTabOrder(10);
    st_op.setGeometry({10, 46, 70, 22});
    ddlb_op.setGeometry({82, 44, 200, 24});
    ddlb_op.setTabOrder(20);
    st_value.setGeometry({10, 78, 70, 22});
    sle_value.setGeometry({82, 76, 200, 24});
    sle_value.setTabOrder(30);
    cb_and.setGeometry({292, 76, 80, 26});
    cb_and.setTabOrder(40);
    cb_or.setGeometry({378, 76, 80, 26});
    cb_or.setTabOrder(50);
    st_expr.setGeometry({10, 114, 70, 22});
    sle_expr.setGeometry({82, 112, 376, 24});
    sle_expr.setTabOrder(60);
    cb_ok.setGeometry({200, 150, 80, 28});
    cb_ok.setDefault(true);
    cb_ok.setTabOrder(70);
    cb_all.setGeometry({286, 150, 90, 28});
    cb_all.setTabOrder(80);
    cb_cancel.setGeometry({382, 150, 76, 28});
    cb_cancel.setCancel(true);
    cb_cancel.setTabOrder(90);
    for (const std::string& text : filterOpTexts()) ddlb_op.addItem(text);
    ddlb_op.selectItem(1);
    cb_and.onClicked = [this] { addCondition(false); };
    cb_or.onClicked = [this] { addCondition(true); };
    cb_ok.onClicked = [this] { cb_ok_clicked(); };
    cb_all.onClicked = [this] { cb_all_clicked(); };
    cb_cancel.onClicked = [this] { closeWithReturn(Value("0")); };
}

void pub_w_dw_filter::onOpen(const ui::Message& param) {
    resize(480, 220);
    grid_ = gridParameter(param);
    if (!grid_) {
        closeWithReturn(Value("0"));
        return;
    }
    // Every column, also those the grid hides, may hold the condition.
    columns_ = gridColumns(grid_->grid(), false);
    for (const GridColumnChoice& c : columns_) ddlb_col.addItem(c.heading);
    ddlb_col.selectItem(1);
    const std::string current = grid_->column();
    for (size_t i = 0; i < columns_.size(); ++i)
        if (!current.empty() && equalsNoCase(columns_[i].name, current))
            ddlb_col.selectItem(static_cast<int>(i) + 1);
    sle_expr.setText(grid_->grid().filterText());
}

long pub_w_dw_filter::onKey(int keyCode) {
    if (keyCode == ui::keys::Escape) {
        closeWithReturn(Value("0"));
        return 1;
    }
    return 0;
}

std::string pub_w_dw_filter::fieldCondition() {
    const int col = ddlb_col.selectedIndex() - 1;
    const int op = ddlb_op.selectedIndex() - 1;
    if (col < 0 || col >= static_cast<int>(columns_.size()) || op < 0 ||
        op >= static_cast<int>(filterOpTexts().size())) {
        messageBox("请选择过滤的列和条件！");
        return {};
    }
    std::string error;
    const std::string condition = filterCondition(
        columns_[static_cast<size_t>(col)], static_cast<FilterOp>(op), sle_value.text(), &error);
    if (condition.empty()) messageBox(error, ui::Icon::Exclamation);
    return condition;
}

void pub_w_dw_filter::addCondition(bool orJoin) {
    const std::string condition = fieldCondition();
    if (condition.empty()) return;
    sle_expr.setText(joinCondition(sle_expr.text(), condition, orJoin));
    sle_value.setText("");
}

void pub_w_dw_filter::cb_ok_clicked() {
    std::string expression = trimBlanks(sle_expr.text());
    // A value typed but not yet added counts as the condition.
    if (!trimBlanks(sle_value.text()).empty()) {
        const std::string condition = fieldCondition();
        if (condition.empty()) return;
        expression = joinCondition(expression, condition, false);
    }
    if (expression.empty()) {
        messageBox("请输入过滤条件！");
        return;
    }
    if (apply(expression)) closeWithReturn(Value("1"));
}

void pub_w_dw_filter::cb_all_clicked() {
    if (apply("")) closeWithReturn(Value("1"));
}

bool pub_w_dw_filter::apply(const std::string& expression) {
    dataview::ResultGrid& grid = grid_->grid();
    if (grid.setFilter(expression) != 1) {
        messageBox("过滤条件有误：" + grid.lastError(), ui::Icon::Exclamation);
        return false;
    }
    grid.filter();
    if (grid.rowCount() > 0) grid_->scrollToRow(1);
    return true;
}

}  // namespace host::app
