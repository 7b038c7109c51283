// The automatic purchase window's conditions: summary, retrieval arguments,
// client filter and sort from the condition inputs, and the entry codes of
// the bracketed lists.

#include <gtest/gtest.h>

#include "replenishment/st_w_auto_purchase.h"

namespace replenishment {
namespace {

// Inputs are the class list, item list, stock threshold, advice threshold and sort choice; the
// rest are expected results. `adviceFilter` defaults to empty, so rows without an advice threshold
// can leave it out.
struct ConditionCase {
    const char* cls;
    const char* items;
    const char* stock;
    const char* advice;
    bool byClass;
    const char* clsArg;
    const char* itemArg;
    const char* filter;
    const char* error;
    const char* adviceFilter = "";
};

// A comma list becomes an `in (...)` filter term, with a trailing comma ignored and both arguments
// left as "%". A single code instead goes into the retrieval argument as a pattern.
TEST(AutoPurchaseConditions, FiltersMatchWholeCodesAndOneTypedCodeIsAPattern) {
    const ConditionCase cases[] = {
        {"", "", "", "", true, "%", "%", " (1 = 1)", ""},
        {"001", "", "", "", true, "001", "%", " (1 = 1)", ""},
        {"001,002,", "", "", "", true, "%", "%", "item_clsno in ('001', '002')", ""},
        {"001,002", "", "", "", true, "%", "%", "item_clsno in ('001', '002')", ""},
        {"001,002,", "0001,0002", "5", "", true, "%", "%",
         "item_clsno in ('001', '002') and item_no in ('0001', '0002') and (stock_qty > 5) and "
         "(not isnull(stock_qty))",
         ""},
        // The advice threshold is a term of its own, applied to the
        // suggestions as they stand.
        {"", "", "", "3", false, "%", "%", " (1 = 1)", "", "(advice_qty > 3)"},
        {"", "", "5", "0.50", false, "%", "%", "(stock_qty > 5) and (not isnull(stock_qty))", "",
         "(advice_qty > 0.5)"},
        // One code typed is the view's pattern: its wildcards match, a
        // backslash is itself.
        {"a_b", "", "", "", true, "a_b", "%", " (1 = 1)", ""},
        {"01%", "", "", "", true, "01%", "%", " (1 = 1)", ""},
        {"", "I\\1", "", "", true, "%", "I\\\\1", " (1 = 1)", ""},
        {"01'", "", "", "", true, "", "", "", "类别输入数据非法，请重新输入(格式为001,002)！"},
        {"", "0\"1", "", "", true, "", "", "", "商品输入数据非法，请重新输入(格式为001,002)！"},
        {"", "", "5x", "", true, "", "", "", "库存数必须是数字，请重新输入！"},
        {"", "", "", "x", true, "", "", "", "建议值必须是数字，请重新输入！"},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " / " + c.items + " / " + c.stock + " / " + c.advice);
        // The warehouse and supplier entries are fixed valid picks, so only the typed conditions
        // vary.
        const PurchaseConditions r = buildConditions(
            {"[000001]\t总仓", "[ALL]\t无选择", c.cls, c.items, c.stock, c.advice, c.byClass});
        EXPECT_EQ(r.error, c.error);
        // A row that expects an error only checks the error text; its other fields are not
        // compared.
        if (*c.error) continue;
        EXPECT_EQ(r.clsArg, c.clsArg);
        EXPECT_EQ(r.itemArg, c.itemArg);
        EXPECT_EQ(r.filter, c.filter);
        EXPECT_EQ(r.adviceFilter, c.adviceFilter);
        // The sort follows the class option: class then code, or code then name.
        EXPECT_EQ(r.sort, c.byClass ? "item_clsno A, item_no A" : "item_no A, item_name A");
    }
}

// The summary lists every condition in a fixed order. Empty lists read as the same "none chosen"
// text as the supplier entry, and thresholds appear only when they are given.
TEST(AutoPurchaseConditions, SummaryNamesEveryCondition) {
    const PurchaseConditions r =
        buildConditions({"[ALL]\t所有仓库", "[ALL]\t无选择", "", "", "", "", true});
    EXPECT_EQ(r.summary,
              "\n\n仓库：[ALL]\t所有仓库\n供应商：[ALL]"
              "\t无选择\n类别：无选择\n商品：无选择\n单据排序为：类别/编码(升序)"
              "\n\n是否确认按上述条件检索数据？");
    const PurchaseConditions full =
        buildConditions({"[01]\tA", "[S1]\tB", "001,", "0001", "5", "2", false});
    EXPECT_EQ(
        full.summary,
        "\n\n仓库：[01]\tA\n供应商：[S1]\tB\n类别：001,\n商品：0001\n仓库数：处理仓库库存数大于5"
        "\n建议值：建议要货数量大于2\n单据排序为：编码/名称(升序)\n\n是否确认按上述条件检索数据？");
    // A missing warehouse, and a supplier entry of only a space, are both rejected before anything
    // else is built.
    EXPECT_EQ(buildConditions({"", "[ALL]\t无选择", "", "", "", "", true}).error,
              "仓库选择不能为空，请重新选择！");
    EXPECT_EQ(buildConditions({"[01]\tA", " ", "", "", "", "", true}).error,
              "供应商选择不能为空，请重新选择！");
}

TEST(AutoPurchaseConditions, EntryCodesAndPatterns) {
    // `entryCode` returns the text between the brackets, ignoring the outer spaces; empty brackets
    // or no text give "".
    EXPECT_EQ(entryCode(" [000001]\t总仓 "), "000001");
    EXPECT_EQ(entryCode("[ALL]\t无选择"), "ALL");
    EXPECT_EQ(entryCode(""), "");
    EXPECT_EQ(entryCode("[]\t"), "");
    // Unlike a single typed code, which is passed on as a raw pattern, `codePattern` maps empty or
    // ALL to "%" and escapes % and _ with a backslash so that they match literally.
    EXPECT_EQ(codePattern(""), "%");
    EXPECT_EQ(codePattern("ALL"), "%");
    EXPECT_EQ(codePattern("01"), "01");
    EXPECT_EQ(codePattern("a%b_c"), "a\\%b\\_c");
}

}  // namespace
}  // namespace replenishment
