/*
 * Turns dialog choices into grid filter expressions, explains expressions in words, and runs the
 * filter dialog that applies them. filterCondition builds one condition from a column, a FilterOp
 * and a typed value; joinCondition adds it to the expression field with and or or. tokenize splits
 * an expression and Words rewrites the tokens with column headings and Chinese operator words for
 * st_words, which showWords refreshes after each change to the field. pub_w_dw_filter takes its
 * grid from the open message and fills the column list, and its buttons build conditions or call
 * apply. apply sets the grid's filter and runs it, and the dialog closes with "1" only when a
 * filter was accepted.
 */
#include "host/app/dw_filter.h"

#include <algorithm>
#include <cctype>

#include "host/dataview/result_grid.h"
#include "host/expr/expression.h"
#include "host/ui/grid_control.h"
#include "host/ui/keys.h"
#include "host/value/ascii.h"
#include "host/value/decimal.h"

namespace host::app {

// The order must match FilterOp, because fieldCondition casts the list's position straight to the
// enum.
const std::vector<std::string>& filterOpTexts() {
    static const std::vector<std::string> texts = {"等于", "不等于",   "大于", "大于等于",
                                                   "小于", "小于等于", "包含", "开头是"};
    return texts;
}

Result<std::string> filterCondition(const GridColumnChoice& column, FilterOp op,
                                    const std::string& value) {
    // For Contains and StartsWith the value stays a quoted literal even on a number column; for
    // the other comparisons a number column uses the parsed number instead.
    const std::string literal = expr::quoteLiteral(value);
    // Texts and dates are compared as the text the operator reads.
    std::string subject = column.name;
    if (column.date) subject = "string(" + column.name + ", 'yyyy-mm-dd')";
    // When both flags are set the date-time format wins, since it is assigned last.
    if (column.dateTime) subject = "string(" + column.name + ", 'yyyy-mm-dd hh:mm:ss')";
    // pos() returns where the literal starts in the subject text: "> 0" means anywhere, "= 1"
    // means at the start. A number column is first turned into text with string() and no format.
    if (op == FilterOp::Contains || op == FilterOp::StartsWith) {
        const std::string text = column.numeric ? "string(" + column.name + ")" : subject;
        return "pos(" + text + ", " + literal + ") " + (op == FilterOp::Contains ? "> 0" : "= 1");
    }
    std::string operand = literal;
    if (column.numeric) {
        // Blanks around the number are trimmed, and Decimal's own text replaces the typed text.
        const std::optional<Decimal> number = Decimal::parse(trimBlanks(value));
        if (!number) return Status::failure("“" + value + "”不是数字，请重新输入！");
        operand = number->toString();
    }
    // Indexed by the enum value, which is valid here only because Contains and StartsWith returned
    // above; GreaterEqual (3) gives ">=", so a numeric column qty with "10" becomes "qty >= 10".
    static const char* const ops[] = {"=", "<>", ">", ">=", "<", "<="};
    return subject + " " + ops[static_cast<int>(op)] + " " + operand;
}

namespace {

struct Token {
    enum Kind { Name, Literal, Number, Symbol } kind;
    std::string text;  // a literal's text without its quotes
};

// Splits an expression into names, quoted literals, numbers and symbols, dropping whitespace;
// anything else becomes a one- or two-character symbol.
std::vector<Token> tokenize(const std::string& e) {
    std::vector<Token> out;
    size_t i = 0;
    // Bytes at or above 0x80 count as name characters, so multi-byte UTF-8 names and words stay
    // whole tokens.
    const auto isName = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    while (i < e.size()) {
        const char c = e[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '\'' || c == '"') {
            std::string text;
            ++i;
            while (i < e.size()) {
                if (e[i] == '~' && i + 1 < e.size()) {
                    text += e[i + 1];
                    i += 2;
                } else if (e[i] == c && i + 1 < e.size() && e[i + 1] == c) {
                    text += c;
                    i += 2;
                } else if (e[i] == c) {
                    ++i;
                    break;
                } else {
                    text += e[i++];
                }
            }
            out.push_back({Token::Literal, text});
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            size_t j = i;
            while (j < e.size() && (std::isdigit(static_cast<unsigned char>(e[j])) || e[j] == '.'))
                ++j;
            out.push_back({Token::Number, e.substr(i, j - i)});
            i = j;
        } else if (isName(c)) {
            size_t j = i;
            while (j < e.size() && isName(e[j])) ++j;
            out.push_back({Token::Name, e.substr(i, j - i)});
            i = j;
        } else {
            // Only <>, <=, >= and != are read as two characters; parentheses, commas and = stay
            // single.
            std::string op(1, c);
            if (i + 1 < e.size() &&
                ((c == '<' && (e[i + 1] == '>' || e[i + 1] == '=')) ||
                 (c == '>' && e[i + 1] == '=') || (c == '!' && e[i + 1] == '=')))
                op += e[i + 1];
            out.push_back({Token::Symbol, op});
            i += op.size();
        }
    }
    return out;
}

// Walks the tokens with the cursor at_, turning each construct into words; nested subjects are
// handled by next calling itself.
class Words {
  public:
    Words(std::vector<Token> tokens, const std::vector<GridColumnChoice>& columns)
        : t_(std::move(tokens)), columns_(columns) {}

    std::string all() {
        std::string out;
        while (at_ < t_.size()) add(out, next());
        return out;
    }

  private:
    // Parts are separated by a space, except after "(" and before ")", so "(数量)" keeps its
    // parentheses tight; empty parts are dropped.
    static void add(std::string& out, const std::string& part) {
        if (part.empty()) return;
        if (!out.empty() && out.back() != '(' && part != ")") out += ' ';
        out += part;
    }
    // A literal never matches, so a quoted "," or ")" is not taken as a separator; a position past
    // the end never matches either.
    bool is(size_t k, const char* text) const {
        return at_ + k < t_.size() && equalsNoCase(t_[at_ + k].text, text) &&
               t_[at_ + k].kind != Token::Literal;
    }
    static std::string quoted(const std::string& text) { return "“" + text + "”"; }
    // Names are looked up without regard to case; names that are no column, such as unknown
    // functions, stay as written.
    [[nodiscard]] std::string heading(const std::string& name) const {
        for (const auto& c : columns_)
            if (equalsNoCase(c.name, name)) return c.heading;
        return name;
    }
    // pos(A, 'x') > 0 / = 1; string(A[, 'fmt']); a name; a literal.
    std::string next() {
        const Token& tok = t_[at_];
        // Only pos( and string( are taken apart; any other call falls through, and its name and
        // parentheses are worded token by token.
        if (tok.kind == Token::Name && is(1, "(") &&
            (equalsNoCase(tok.text, "pos") || equalsNoCase(tok.text, "string"))) {
            const bool pos = equalsNoCase(tok.text, "pos");
            at_ += 2;
            std::string subject;
            while (at_ < t_.size() && !is(0, ",") && !is(0, ")")) add(subject, next());
            std::string argument;
            // Only a literal second argument is kept (pos's text); string's format and any other
            // tokens up to ")" are skipped.
            if (is(0, ",")) {
                ++at_;
                if (at_ < t_.size() && t_[at_].kind == Token::Literal) argument = t_[at_++].text;
                while (at_ < t_.size() && !is(0, ")")) ++at_;
            }
            if (is(0, ")")) ++at_;
            // string() reads as its subject alone, so the date wrappers that filterCondition
            // writes do not show.
            if (!pos) return subject;
            // These two tails are the forms filterCondition writes for Contains and StartsWith;
            // any other use of pos() is worded as a position.
            if (is(0, ">") && is(1, "0")) {
                at_ += 2;
                return subject + " 包含" + quoted(argument);
            }
            if (is(0, "=") && is(1, "1")) {
                at_ += 2;
                return subject + " 开头是" + quoted(argument);
            }
            return subject + " 中" + quoted(argument) + "的位置";
        }
        // Every other token is consumed on its own.
        ++at_;
        switch (tok.kind) {
            case Token::Literal:
                return quoted(tok.text);
            case Token::Number:
                return tok.text;
            case Token::Name:
                if (equalsNoCase(tok.text, "and")) return "并且";
                if (equalsNoCase(tok.text, "or")) return "或者";
                if (equalsNoCase(tok.text, "not")) return "不是";
                // like consumes the literal that follows it; without one, "like" falls through and
                // stays as written unless a column has that name.
                if (equalsNoCase(tok.text, "like") && at_ < t_.size() &&
                    t_[at_].kind == Token::Literal)
                    return pattern(t_[at_++].text);
                if (equalsNoCase(tok.text, "isnull")) return "为空";
                return heading(tok.text);
            case Token::Symbol:
                break;
        }
        // Symbols not listed here, such as parentheses and commas, stay as written.
        static const std::pair<const char*, const char*> ops[] = {
            {"=", "等于"},      {"<>", "不等于"}, {"!=", "不等于"},  {">", "大于"},
            {">=", "大于等于"}, {"<", "小于"},    {"<=", "小于等于"}};
        for (const auto& [op, words] : ops)
            if (tok.text == op) return words;
        return tok.text;
    }
    // A like pattern: 'IO%' starts with, '%x%' contains, '%x' ends with.
    static std::string pattern(const std::string& p) {
        // Both % and _ are counted as wildcards, so a pattern holding only _ is never worded as
        // equality.
        const size_t wild =
            std::count(p.begin(), p.end(), '%') + std::count(p.begin(), p.end(), '_');
        if (wild == 0) return "等于" + quoted(p);
        // One trailing % and no other wildcard: 'IO%' reads 开头是“IO”.
        if (p.size() > 1 && p.back() == '%' && p.find_first_of("%_") == p.size() - 1)
            return "开头是" + quoted(p.substr(0, p.size() - 1));
        // Wildcards only at both ends: '%x%' reads 包含“x”. A lone "%" fails every test here and
        // reads 符合“%”.
        if (p.size() > 2 && p.front() == '%' && p.back() == '%' &&
            p.find_first_of("%_", 1) == p.size() - 1)
            return "包含" + quoted(p.substr(1, p.size() - 2));
        if (p.size() > 1 && p.front() == '%' && p.find_first_of("%_", 1) == std::string::npos)
            return "结尾是" + quoted(p.substr(1));
        return "符合" + quoted(p);
    }

    std::vector<Token> t_;
    // A reference to the caller's columns; a Words object lives only inside conditionInWords.
    const std::vector<GridColumnChoice>& columns_;
    size_t at_ = 0;
};

}  // namespace

std::string conditionInWords(const std::string& expression,
                             const std::vector<GridColumnChoice>& columns) {
    return Words(tokenize(expression), columns).all();
}

// Joining with or puts the existing text in parentheses, so "a = 1 and b = 2" plus "c = 3" gives
// "(a = 1 and b = 2) or c = 3"; joining with and adds no parentheses, and an empty existing text
// yields the condition alone.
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
      st_words(add<ui::StaticText>("st_words")),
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
    st_words.setGeometry({82, 140, 376, 22});
    cb_ok.setGeometry({200, 172, 80, 28});
    cb_ok.setDefault(true);
    cb_ok.setTabOrder(70);
    cb_all.setGeometry({286, 172, 90, 28});
    cb_all.setTabOrder(80);
    cb_cancel.setGeometry({382, 172, 76, 28});
    cb_cancel.setCancel(true);
    cb_cancel.setTabOrder(90);
    // List items are 1-based; item 1 is the first comparison, and fieldCondition subtracts 1 to
    // get the FilterOp.
    for (const std::string& text : filterOpTexts()) ddlb_op.addItem(text);
    ddlb_op.selectItem(1);
    cb_and.onClicked = [this] { addCondition(false); };
    cb_or.onClicked = [this] { addCondition(true); };
    cb_ok.onClicked = [this] { cb_ok_clicked(); };
    cb_all.onClicked = [this] { cb_all_clicked(); };
    // Cancel leaves the grid's filter as it was.
    cb_cancel.onClicked = [this] { closeWithReturn(Value("0")); };
    // The words follow the expression as the operator types or as the buttons change it.
    sle_expr.onModified = [this] { showWords(); };
}

void pub_w_dw_filter::showWords() {
    const std::string expression = trimBlanks(sle_expr.text());
    st_words.setText(expression.empty() ? std::string("（显示全部行）")
                                        : "即：" + conditionInWords(expression, columns_));
}

void pub_w_dw_filter::onOpen(const ui::Message& param) {
    // Without a grid in the open message the dialog closes at once with "0".
    resize(480, 244);
    grid_ = gridParameter(param);
    if (!grid_) {
        closeWithReturn(Value("0"));
        return;
    }
    // Every column, also those the grid hides, may hold the condition.
    columns_ = gridColumns(grid_->grid(), false);
    for (const GridColumnChoice& c : columns_) ddlb_col.addItem(c.heading);
    // The first column is the default; the operator's current column, matched by name without
    // regard to case, replaces it (+1 for the 1-based list).
    ddlb_col.selectItem(1);
    const std::string current = grid_->column();
    for (size_t i = 0; i < columns_.size(); ++i)
        if (!current.empty() && equalsNoCase(columns_[i].name, current))
            ddlb_col.selectItem(static_cast<int>(i) + 1);
    // Starts from the grid's current filter, so the operator edits it rather than starting over.
    sle_expr.setText(grid_->grid().filterText());
    showWords();
}

long pub_w_dw_filter::onKey(int keyCode) {
    // Escape closes with "0", like Cancel, and returns 1 so the key counts as handled; other keys
    // return 0.
    if (keyCode == ui::keys::Escape) {
        closeWithReturn(Value("0"));
        return 1;
    }
    return 0;
}

std::string pub_w_dw_filter::fieldCondition() {
    // A list with nothing selected gives an index below 0 here and is refused with a message.
    const int col = ddlb_col.selectedIndex() - 1;
    const int op = ddlb_op.selectedIndex() - 1;
    if (col < 0 || col >= static_cast<int>(columns_.size()) || op < 0 ||
        op >= static_cast<int>(filterOpTexts().size())) {
        messageBox("请选择过滤的列和条件！");
        return {};
    }
    auto condition = filterCondition(columns_[static_cast<size_t>(col)], static_cast<FilterOp>(op),
                                     sle_value.text());
    // valueOr gives "" on failure, so callers see only the empty string, after the message has
    // already been shown.
    if (!condition) messageBox(condition.message(), ui::Icon::Exclamation);
    return std::move(condition).valueOr(std::string());
}

void pub_w_dw_filter::addCondition(bool orJoin) {
    const std::string condition = fieldCondition();
    if (condition.empty()) return;
    sle_expr.setText(joinCondition(sle_expr.text(), condition, orJoin));
    // The value is cleared once added, so 确定 does not add it a second time.
    sle_value.setText("");
    showWords();
}

void pub_w_dw_filter::cb_ok_clicked() {
    std::string expression = trimBlanks(sle_expr.text());
    // A value typed but not yet added counts as the condition.
    if (!trimBlanks(sle_value.text()).empty()) {
        const std::string condition = fieldCondition();
        if (condition.empty()) return;
        expression = joinCondition(expression, condition, false);
    }
    // An empty filter is refused here; showing every row again goes through 全部显示.
    if (expression.empty()) {
        messageBox("请输入过滤条件！");
        return;
    }
    // The dialog stays open when the grid rejects the expression, so the operator can correct it.
    if (apply(expression)) closeWithReturn(Value("1"));
}

void pub_w_dw_filter::cb_all_clicked() {
    // An empty expression clears the grid's filter.
    if (apply("")) closeWithReturn(Value("1"));
}

bool pub_w_dw_filter::apply(const std::string& expression) {
    dataview::ResultGrid& grid = grid_->grid();
    // Any result other than 1 counts as a rejected expression: the grid's error is shown and
    // filter() is not run.
    if (grid.setFilter(expression) != 1) {
        messageBox("过滤条件有误：" + grid.lastError(), ui::Icon::Exclamation);
        return false;
    }
    grid.filter();
    // Only when some row remains is the grid scrolled back to its first row.
    if (grid.rowCount() > 0) grid_->scrollToRow(1);
    return true;
}

}  // namespace host::app
