#include "replenishment/purchase_conditions.h"

#include <vector>

#include "host/expr/expression.h"
#include "host/services/text_helpers.h"
#include "host/value/ascii.h"
#include "host/value/decimal.h"
#include "host/value/like_pattern.h"

namespace replenishment {

using host::Decimal;

std::string entryCode(std::string_view text) {
    const std::string t = host::trimBlanks(text);
    const size_t close = t.find(']');
    if (t.empty() || t[0] != '[' || close == std::string::npos) return "";
    return t.substr(1, close - 1);
}

std::string codePattern(const std::string& code) {
    if (code.empty() || code == "ALL") return "%";
    std::string out;
    for (char c : code) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

namespace {

// The codes of a list typed or chosen as "a,b," or "a,b": every non-empty
// code, blanks at their ends removed.
std::vector<std::string> codes(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string code = host::trimBlanks(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!code.empty()) out.push_back(code);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

std::string inList(const std::string& column, const std::vector<std::string>& values) {
    std::string out = column + " in (";
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + host::expr::quoteLiteral(values[i]);
    return out + ")";
}

// A list condition: the refusal of a bad list, the summary's label, the
// column filtered.
struct CodeList {
    const char* bad;
    const char* label;
    const char* column;
};
constexpr CodeList kClassList{"类别输入数据非法，请重新输入(格式为001,002)！", "\n类别：",
                              "item_clsno"};
constexpr CodeList kItemList{"商品输入数据非法，请重新输入(格式为001,002)！", "\n商品：",
                             "item_no"};

// Every step below adds its part to the conditions `c`; false when it
// refused its input (c.error says why).

bool addWarehouseAndSupplier(const ConditionInputs& in, PurchaseConditions& c) {
    const std::string branch = host::trimBlanks(in.branchText);
    if (branch.empty()) {
        c.error = "仓库选择不能为空，请重新选择！";
        return false;
    }
    c.summary += "\n\n仓库：" + branch;
    const std::string sup = host::trimBlanks(in.supText);
    if (sup.empty()) {
        c.error = "供应商选择不能为空，请重新选择！";
        return false;
    }
    c.summary += "\n供应商：" + sup;
    return true;
}

// One code: the retrieval argument `arg`; a list: an "in" term of the filter
// (each code whole, the last one also without a comma) and the argument "%".
bool addCodeList(const std::string& typed, const CodeList& list, std::string& arg,
                 PurchaseConditions& c, std::vector<std::string>& terms) {
    const std::string text = host::trimBlanks(typed);
    if (text.find('\'') != std::string::npos || text.find('"') != std::string::npos) {
        c.error = list.bad;
        return false;
    }
    const std::vector<std::string> chosen = codes(text);
    if (chosen.empty()) {
        c.summary += std::string(list.label) + "无选择";
        arg = "%";
        return true;
    }
    c.summary += list.label + text;
    if (chosen.size() == 1 && text.find(',') == std::string::npos) {
        // One code typed is the view's pattern: "%" and "_" in it match as
        // wildcards ("01%": every class under 01), a backslash only itself.
        arg = host::likeTyped(chosen[0]);
    } else {
        terms.push_back(inList(list.column, chosen));
        arg = "%";
    }
    return true;
}

bool addStockThreshold(const std::string& typed, PurchaseConditions& c,
                       std::vector<std::string>& terms) {
    const std::string stock = host::trimBlanks(typed);
    if (stock.empty()) return true;
    const auto threshold = Decimal::parse(stock);
    if (!threshold) {
        c.error = "库存数必须是数字，请重新输入！";
        return false;
    }
    c.summary += "\n仓库数：处理仓库库存数大于" + stock;
    terms.push_back("(stock_qty > " + threshold->toString() + ") and (not isnull(stock_qty))");
    return true;
}

bool addAdviceThreshold(const std::string& typed, PurchaseConditions& c) {
    const std::string advice = host::trimBlanks(typed);
    if (advice.empty()) return true;
    const auto threshold = Decimal::parse(advice);
    if (!threshold) {
        c.error = "建议值必须是数字，请重新输入！";
        return false;
    }
    c.summary += "\n建议值：建议要货数量大于" + advice;
    c.adviceFilter = "(advice_qty > " + threshold->toString() + ")";
    return true;
}

void addSort(bool sortByClass, PurchaseConditions& c) {
    if (sortByClass) {
        c.summary += "\n单据排序为：类别/编码";
        c.sort = "item_clsno A, item_no A";
    } else {
        c.summary += "\n单据排序为：编码/名称";
        c.sort = "item_no A, item_name A";
    }
    c.summary += "(升序)";
}

}  // namespace

PurchaseConditions buildConditions(const ConditionInputs& in) {
    PurchaseConditions c;
    std::vector<std::string> terms;
    if (!addWarehouseAndSupplier(in, c) || !addCodeList(in.cls, kClassList, c.clsArg, c, terms) ||
        !addCodeList(in.items, kItemList, c.itemArg, c, terms) ||
        !addStockThreshold(in.stock, c, terms) || !addAdviceThreshold(in.advice, c)) {
        return c;
    }
    if (terms.empty()) {
        c.filter = " (1 = 1)";
    } else {
        for (size_t i = 0; i < terms.size(); ++i) c.filter += (i ? " and " : "") + terms[i];
    }
    addSort(in.sortByClass, c);
    c.summary += "\n\n是否确认按上述条件检索数据？";
    return c;
}

}  // namespace replenishment
