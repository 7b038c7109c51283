// One table of edge values typed into every writer of operator-entered
// figures and texts, on both engines: each value is stored as its column
// keeps it (a figure rounded to the column's places as it is typed) or
// refused before anything is written, with the same text on both engines,
// naming the line and the field's label. The database is as before a refused
// write.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/services/item_entry_store.h"
#include "stockcheck/count_sheet_store.h"
#include "tests/support/database_dump.h"
#include "tests/writers/sweep_benches.h"

namespace writers_test {
namespace {

using host::Decimal;

// What a writer did with a value: "stored <value as stored>" or
// "refused <the message>".
std::string storedAs(const std::string& value) {
    return "stored " + value;
}

// A document of `kind` with one line of I001 at 0.5; `column` typed on it,
// then saved.
class DocumentEdges : public DocumentBench {
  public:
    explicit DocumentEdges(const char* kind) : kind_(kind) {}
    void setUp() override {
        DocumentBench::setUp();
        sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'I001', 999999999999, 2)");
        ui_.allowDefaultAnswers(true);
    }
    std::string type(const char* column, const std::string& value, const char* stored) {
        auto& f = openNew(kind_);
        if (kind_ == "OO") header().setItem(1, "db_no", Value("-"));
        addLine("I001", "1", "0.5");
        f.dw_2.setRow(1);
        ui_.clearRecords();
        if (f.dw_2.typeText(1, column, value) != 0) return "refused " + lastMessage();
        const std::string before = testing_support::databaseDump(*sqlca_);
        if (f.wf_save_sheet() != 1) {
            EXPECT_EQ(testing_support::databaseDump(*sqlca_), before);
            EXPECT_EQ(f.dw_2.row(), 1);
            EXPECT_EQ(f.dw_2.column(), column);
            return "refused " + lastMessage();
        }
        // A stored line reads quantity x price = amount (to the amount's
        // places), the header's total the sum of its lines.
        EXPECT_EQ(rows("SELECT count(*) FROM ic_t_inout_store_detail WHERE sub_amount <> "
                       "ROUND(in_qty * valid_price, 4)"),
                  "0\n");
        EXPECT_EQ(rows("SELECT count(*) FROM ic_t_inout_store_master m WHERE total_amount <> "
                       "(SELECT SUM(sub_amount) FROM ic_t_inout_store_detail d "
                       "WHERE d.sheet_no = m.sheet_no)"),
                  "0\n");
        const std::string out =
            storedAs(text(std::string("SELECT ") + stored + " FROM ic_t_inout_store_detail"));
        sql("DELETE FROM ic_t_inout_store_detail; DELETE FROM ic_t_inout_store_master");
        return out;
    }

  private:
    std::string kind_;
};

// A new count sheet of two lines; `column` typed on line 1, then saved.
class CountEdges : public CountBench {
  public:
    void setUp() override {
        CountBench::setUp();
        ui_.allowDefaultAnswers(true);
    }
    std::string type(const char* column, const std::string& value) {
        newSheet();
        form_->dw_2.setRow(1);
        ui_.clearRecords();
        if (form_->dw_2.typeText(1, column, value) != 0) return "refused " + lastMessage();
        const std::string before = testing_support::databaseDump(*sqlca_);
        if (form_->wf_save_sheet() != 1) {
            EXPECT_EQ(testing_support::databaseDump(*sqlca_), before);
            EXPECT_EQ(form_->dw_2.column(), column);
            return "refused " + lastMessage();
        }
        const std::string out = storedAs(text(std::string("SELECT ") + column +
                                              " FROM ic_t_check_detail WHERE item_no = '" +
                                              lines().getItemString(1, "item_no") + "'"));
        form_.reset();
        sql("DELETE FROM ic_t_check_detail; DELETE FROM ic_t_check_master; "
            "DELETE FROM ic_t_check_count; DELETE FROM ic_t_check_bak");
        return out;
    }
};

// The stock target form: the first target's `column` typed, then saved.
class TargetEdges : public ReplenishmentBench {
  public:
    void setUp() override {
        ReplenishmentBench::setUp();
        storeTargets();
        // No minimum: any maximum is at or above it.
        sql("UPDATE ic_t_branch_stock_target SET min_qty = 0");
        ui_.allowDefaultAnswers(true);
    }
    std::string type(const char* column, const std::string& value) {
        windows_.clear();
        auto& form = open<replenishment::ic_w_stock_target_form>();
        const long root = form.tv_1.children(0).front();
        form.tv_1.select(form.tv_1.children(root).front());
        ui_.clearRecords();
        if (form.dw_1.typeText(1, column, value) != 0) return "refused " + lastMessage();
        const std::string item = form.dw_1.grid().getItemString(1, "item_no");
        const std::string branch = form.dw_1.grid().getItemString(1, "branch_no");
        const std::string before = testing_support::databaseDump(*sqlca_);
        if (form.wf_save() != 1) {
            EXPECT_EQ(testing_support::databaseDump(*sqlca_), before);
            EXPECT_EQ(form.dw_1.column(), column);
            return "refused " + lastMessage();
        }
        const std::string out = storedAs(text(std::string("SELECT ") + column +
                                              " FROM ic_t_branch_stock_target WHERE item_no = '" +
                                              item + "' AND branch_no = '" + branch + "'"));
        sql("DELETE FROM ic_t_branch_stock_target");
        storeTargets();
        sql("UPDATE ic_t_branch_stock_target SET min_qty = 0");
        return out;
    }
};

// The proposal's order of supplier S01: its second line's quantity.
class OrderEdges : public OrderWriterBench {
  public:
    std::string type(const std::string& value) {
        const std::vector<replenishment::PurchaseLine> lines = {
            replenishment::testing::line(1, "S01", "000001", "I001", Decimal(3)),
            replenishment::testing::line(2, "S01", "000001", "I004", Decimal::parse(value))};
        const std::string before = testing_support::databaseDump(*tx_);
        const host::Result<std::optional<replenishment::WrittenOrder>> out =
            write(order(replenishment::OrderRoad::PerSupplier, "S01", "000001"), lines);
        if (!out) {
            EXPECT_EQ(testing_support::databaseDump(*tx_), before);
            return "refused " + out.message();
        }
        EXPECT_EQ(rows("SELECT count(*) FROM co_t_order_child WHERE sub_amount <> "
                       "ROUND(order_qnty * in_price, 4)"),
                  "0\n");
        const std::string stored =
            rows("SELECT order_qnty FROM co_t_order_child WHERE item_no = 'I004'");
        EXPECT_EQ(tx_->executeScript("DELETE FROM co_t_order_child; DELETE FROM co_t_order_main"),
                  host::db::kSqlOk);
        EXPECT_EQ(tx_->commit(), host::db::kSqlOk);
        return storedAs(stored.substr(0, stored.size() - 1));
    }
};

// The new item form's store: the purchase price or the name.
class ItemEdges : public DocumentBench {
  public:
    std::string type(const char* column, const std::string& value) {
        host::services::NewItem item;
        item.itemNo = "N001";
        item.name = "新商品";
        item.price = Decimal(1);
        item.salePrice = Decimal(2);
        if (std::string(column) == "price")
            item.price = *Decimal::parse(value);
        else
            item.name = value;
        const std::string before = testing_support::databaseDump(*sqlca_);
        const host::Status saved = host::services::ItemEntryStore(*sqlca_).create(item);
        if (!saved) {
            EXPECT_EQ(testing_support::databaseDump(*sqlca_), before);
            return "refused " + saved.message();
        }
        const std::string out = storedAs(
            text(std::string("SELECT ") + column + " FROM bi_t_item_info WHERE item_no = 'N001'"));
        sql("DELETE FROM bi_t_item_info WHERE item_no = 'N001'");
        return out;
    }
};

// One writer of the table: where its refusals say the value is (the line),
// the labels of its figure and text fields, the text field's length, and
// how a value is typed into it and written.
struct EdgeWriter {
    std::string name;
    std::string where;
    std::string figureLabel;
    std::string textLabel;  // "" when it has no text field
    int textLength = 0;
    std::function<std::unique_ptr<Bench>()> bench;
    std::function<std::string(Bench&, const std::string&)> figure;
    std::function<std::string(Bench&, const std::string&)> text = {};
    // The writer's own bound on its figure, below its column's (none when
    // 0), and its own refusal of a figure above it.
    Decimal ownLimit = Decimal(0);
    std::string ownRefusal = {};
};

std::vector<EdgeWriter> edgeWriters() {
    std::vector<EdgeWriter> all;
    for (const char* kind : {"PI", "GI", "RO", "RI", "JO", "KO", "OO", "IO"}) {
        all.push_back({std::string("Document_") + kind, "第1行", "数量", "备注1", 20,
                       [kind] { return std::make_unique<DocumentEdges>(kind); },
                       [](Bench& b, const std::string& v) {
                           return static_cast<DocumentEdges&>(b).type("in_qty", v, "in_qty");
                       },
                       [](Bench& b, const std::string& v) {
                           return static_cast<DocumentEdges&>(b).type("other1", v, "other1");
                       }});
    }
    all.push_back(
        {"CountSheet", "第1行", "实盘数量", "复查数量备注", 40,
         [] { return std::make_unique<CountEdges>(); },
         [](Bench& b, const std::string& v) {
             return static_cast<CountEdges&>(b).type("real_qty", v);
         },
         [](Bench& b, const std::string& v) { return static_cast<CountEdges&>(b).type("memo", v); },
         // A count above its own limit stops the save first.
         stockcheck::CountSheetStore::countLimit(),
         "refused " + stockcheck::store_text::countTooLarge("I001")});
    all.push_back({"StockTarget", "第1行", "最大库存量", "", 0,
                   [] { return std::make_unique<TargetEdges>(); },
                   [](Bench& b, const std::string& v) {
                       return static_cast<TargetEdges&>(b).type("max_qty", v);
                   }});
    all.push_back(
        {"ProposalOrder", "第2行商品[I004]", "数量", "", 0,
         [] { return std::make_unique<OrderEdges>(); },
         [](Bench& b, const std::string& v) { return static_cast<OrderEdges&>(b).type(v); }});
    all.push_back(
        {"NewItem", "", "进价", "商品名称", 40, [] { return std::make_unique<ItemEdges>(); },
         [](Bench& b, const std::string& v) { return static_cast<ItemEdges&>(b).type("price", v); },
         [](Bench& b, const std::string& v) {
             return static_cast<ItemEdges&>(b).type("item_name", v);
         }});
    return all;
}

void PrintTo(const EdgeWriter& w, std::ostream* os) {
    *os << w.name;
}

class EdgeValues : public ::testing::TestWithParam<EdgeWriter> {};

std::string refusal(const EdgeWriter& w, const std::string& label, const std::string& reason) {
    return "refused " + w.where + "“" + label + "”" + reason + "，请修改后再保存";
}

// `n` Chinese characters.
std::string chinese(int n) {
    const char* const digits[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    std::string out;
    for (int i = 0; i < n; ++i) out += digits[i % 10];
    return out;
}

TEST_P(EdgeValues, StoredAsTheColumnKeepsItOrRefusedNamingTheField) {
    const EdgeWriter& w = GetParam();
    std::unique_ptr<Bench> bench = w.bench();
    bench->setUp();
    if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) {
        bench->tearDown();
        return;
    }
    const std::string range = "超出范围，整数部分最多12位";
    struct Case {
        std::string typed;
        std::string outcome;
    };
    const std::vector<Case> figures = {
        // The largest figure of four places the database keeps exactly.
        {"999999999999", storedAs("999999999999")},
        {"1000000000000", refusal(w, w.figureLabel, "的数值“1000000000000”" + range)},
        {"1234567890123", refusal(w, w.figureLabel, "的数值“1234567890123”" + range)},
        // Rounded as typed: the value stored is the one shown.
        {"3.123456", storedAs("3.1235")},
        {"1.23456", storedAs("1.2346")},
        {"0.00005", storedAs("0.0001")},
    };
    for (const Case& c : figures) {
        SCOPED_TRACE(w.name + " " + w.figureLabel + " " + c.typed);
        const std::string outcome = w.figure(*bench, c.typed);
        const bool ownBound = !w.ownLimit.isZero() && *Decimal::parse(c.typed) > w.ownLimit;
        EXPECT_EQ(outcome, ownBound ? w.ownRefusal : c.outcome);
        std::cout << "  " << w.name << " " << w.figureLabel << " " << c.typed << " -> " << outcome
                  << "\n";
    }
    if (w.text) {
        const std::vector<Case> texts = {
            {chinese(w.textLength), storedAs(chinese(w.textLength))},
            {chinese(w.textLength + 1),
             refusal(w, w.textLabel,
                     "的内容有" + std::to_string(w.textLength + 1) + "个字，最多只能保存" +
                         std::to_string(w.textLength) + "个字")},
            {std::string(static_cast<size_t>(w.textLength), 'a'),
             storedAs(std::string(static_cast<size_t>(w.textLength), 'a'))},
            {std::string(static_cast<size_t>(w.textLength) + 1, 'a'),
             refusal(w, w.textLabel,
                     "的内容有" + std::to_string(w.textLength + 1) + "个字，最多只能保存" +
                         std::to_string(w.textLength) + "个字")},
        };
        for (const Case& c : texts) {
            SCOPED_TRACE(w.name + " " + w.textLabel + " " + c.typed);
            const std::string outcome = w.text(*bench, c.typed);
            EXPECT_EQ(outcome, c.outcome);
            std::cout << "  " << w.name << " " << w.textLabel << " " << c.typed.size()
                      << " bytes -> " << outcome << "\n";
        }
    }
    bench->tearDown();
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, EdgeValues, ::testing::ValuesIn(edgeWriters()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

}  // namespace
}  // namespace writers_test
