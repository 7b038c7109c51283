// The rules of a document line without a window: the line entry run over a
// bare line grid and header grid through a port that records what the
// operator was told and what the host was asked, for one table of typings.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/line_arithmetic.h"
#include "documents/line_arrivals.h"
#include "documents/line_entry.h"
#include "host/dataview/result_grid.h"
#include "line_fixture.h"
#include "recording_port.h"

namespace documents::testing {
namespace {

struct Typed {
    const char* column;
    const char* text;
};

struct LineCase {
    const char* what;
    const char* kind;
    std::vector<Typed> typed;  // in order; the last one is judged
    int answer;                // what itemChanged answers the last one
    // The line after it: item_no, item_name, in_qty, orgi_price, sub_amount
    // joined by "/", numbers to four places, "null" for an empty cell.
    const char* line;
    std::string log;  // what was told and asked on the way
};

class LineRules : public LineTest {
  protected:
    std::unique_ptr<RecordingPort> port(const std::string& kind, const char* supplier = "S001") {
        auto p = bareDocument(context_, kind, clock_.today());
        EXPECT_TRUE(p->lines && p->header) << kind;
        if (p->header->columnIndex("sup_no") >= 0) p->header->setItem(1, "sup_no", Value(supplier));
        p->lines->insertRow(0);
        return p;
    }

    // Types `typed` into line 1 as the window's item-changed would, then
    // runs the work posted after the event.
    static int type(RecordingPort& p, LineEntry& entry, const Typed& typed) {
        const int answer = entry.itemChanged(1, typed.column, typed.text);
        if (answer == 0) p.lines->setItem(1, typed.column, Value(typed.text));
        std::vector<std::function<void()>> work;
        work.swap(p.posted);
        for (auto& w : work) w();
        return answer;
    }

    static std::string line(RecordingPort& p) {
        std::string out;
        const char* separator = "";
        for (const char* column : {"item_no", "item_name", "in_qty", "orgi_price", "sub_amount"}) {
            const Value v = p.lines->getItem(1, column);
            std::string shown = v.isNull() ? "null" : v.toString();
            if (!v.isNull() && v.isNumber()) shown = v.toDecimal()->rounded(4).toString(4);
            out += separator + shown;
            separator = "/";
        }
        return out;
    }
};

TEST_F(LineRules, EachTypingLeavesTheLineAndSaysWhatItsRulesSay) {
    const std::string amountNeedsQuantity = kAmountNeedsQuantity;
    const LineCase cases[] = {
        {"an item code fills the line",
         "PI",
         {{"item_no", "P001"}},
         0,
         "P001/矿泉水/0.0000/2.0000/0.0000",
         ""},
        {"a bar code names its item",
         "PI",
         {{"item_no", " 6900000000017 "}},
         0,
         "P001/矿泉水/0.0000/2.0000/0.0000",
         ""},
        {"a custom code names its item",
         "OO",
         {{"item_subno", "1001"}},
         0,
         "P001/矿泉水/0.0000/2.0000/0.0000",
         ""},
        {"an unknown code empties the item",
         "PI",
         {{"item_no", "NOSUCH"}},
         1,
         "//0.0000/0.0000/0.0000",
         "tell 商品[NOSUCH]不存在！"},
        {"a disabled item is refused",
         "OO",
         {{"item_no", "X001"}},
         1,
         "null/null/0.0000/0.0000/0.0000",
         "tell 商品X001在基本档案中已经停用，不能进行业务操作！"},
        {"a quantity gives the amount",
         "PI",
         {{"item_no", "P001"}, {"in_qty", "12"}},
         0,
         "P001/矿泉水/12.0000/2.0000/24.0000",
         ""},
        {"a price gives the amount",
         "OO",
         {{"item_no", "P001"}, {"in_qty", "3"}, {"orgi_price", "2.5"}},
         0,
         "P001/矿泉水/3.0000/2.5000/7.5000",
         ""},
        {"an amount without a quantity is refused",
         "PI",
         {{"item_no", "P001"}, {"sub_amount", "30"}},
         1,
         "P001/矿泉水/0.0000/2.0000/0.0000",
         "tell " + amountNeedsQuantity},
        {"a negative big-unit quantity is refused",
         "PI",
         {{"item_no", "P001"}, {"in_qty", "5"}, {"other2", "-1"}},
         1,
         "P001/矿泉水/5.0000/2.0000/10.0000",
         "tell ‘大单位数量’不能为负数！"},
        {"a big-unit text that is no number is refused",
         "PI",
         {{"item_no", "P001"}, {"other3", "abc"}},
         1,
         "P001/矿泉水/0.0000/2.0000/0.0000",
         "tell ‘大单位金额’必须是数字！"},
        {"an expiry date in the past asks, No rejects it",
         "PI",
         {{"end_date", "2026-03-01"}},
         2,
         "null/null/0.0000/0.0000/0.0000",
         "ask 商品有效期一般应大于今天, 确认现在的输入吗？"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = port(c.kind);
        LineEntry entry(*p, p->services);
        int answer = 0;
        for (const Typed& t : c.typed) {
            p->answer = 2;
            answer = type(*p, entry, t);
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(line(*p), c.line);
        EXPECT_EQ(p->log.text(), c.log);
    }
}

TEST_F(LineRules, TheHostIsAskedForWhatTheLineNeeds) {
    // The item found is kept by the window, and the document amount follows
    // an accepted change.
    auto p = port("PI");
    LineEntry entry(*p, p->services);
    ASSERT_EQ(type(*p, entry, {"item_no", "P001"}), 0);
    EXPECT_EQ(p->kept, "P001");
    EXPECT_EQ(p->amountRefreshed, 1);

    // An outgoing kind with the stock check on asks the host for the stock
    // of a typed quantity.
    auto out = port("RO");
    out->hostSettings.stockCheck = true;
    LineEntry outgoing(*out, out->services);
    ASSERT_EQ(type(*out, outgoing, {"item_no", "P001"}), 0);
    ASSERT_EQ(type(*out, outgoing, {"in_qty", "5"}), 0);
    EXPECT_EQ(out->log.text(), "stock 000001 P001 0 | stock 000001 P001 5");

    // Only the header supplier's items, when the window says so.
    auto supplier = port("PI", "S002");
    supplier->supplierOnly = true;
    LineEntry onlyHis(*supplier, supplier->services);
    EXPECT_EQ(type(*supplier, onlyHis, {"item_no", "P001"}), 1);
    EXPECT_EQ(
        supplier->log.text(),
        "tell 此商品‘P001’不是此供应商‘S002’提供的商品，在此供应商的单据中不能输入或选择此商品！");
    EXPECT_EQ(line(*supplier), "//0.0000/0.0000/0.0000");
}

// The host's import of one item at a time, without a window: the first goes
// into the empty entry row, the next into a new row; a refused item brings in
// no line; the document amount follows each.
TEST_F(LineRules, TheHostsImportFillsTheEntryRowThenNewRows) {
    auto p = port("PI");
    LineEntry entry(*p, p->services);
    LineArrivals arrivals(entry);
    arrivals.imported("P001", dec("5"));
    arrivals.imported("X001", dec("1"));
    arrivals.imported("1001", dec("2"));
    ASSERT_EQ(p->lines->rowCount(), 2);
    EXPECT_EQ(line(*p), "P001/矿泉水/5.0000/2.0000/10.0000");
    EXPECT_EQ(p->lines->getItemString(2, "item_no"), "P001");
    EXPECT_EQ(p->lines->getItem(2, "in_qty").toDecimal(), dec("2"));
    EXPECT_EQ(p->log.text(),
              "show 1 | show 2 | tell 商品X001在基本档案中已经停用，不能进行业务操作！ | show 2");
    EXPECT_EQ(p->amountRefreshed, 2);
}

}  // namespace
}  // namespace documents::testing
