// The stock check's views over the real schema: the line view's computed
// fields, colour rule, validation and totals; the batch sums; the header's
// and the lines' editing and update properties.

#include <map>

#include "check_fixture.h"
#include "host/dataview/definition.h"
#include "host/expr/expression.h"

using host::db::kSqlOk;

namespace stockcheck::testing {
namespace {

using host::dataview::EditKind;
using host::dataview::ResultGrid;
using host::dataview::WhereMode;

class CheckViews : public CheckTest {
  protected:
    std::unique_ptr<ResultGrid> grid(const std::string& name) {
        auto g = context_.makeGrid(name);
        EXPECT_TRUE(g) << name;
        return g;
    }
    // "name=value" of every listed field of `row`.
    std::string fields(ResultGrid& g, long row, std::initializer_list<const char*> names) {
        std::string out;
        for (const char* n : names)
            out += std::string(out.empty() ? "" : " ") + n + "=" + plain(g.getItem(row, n));
        return out;
    }
};

TEST_F(CheckViews, LineViewComputesDifferencesAmountsAndTotals) {
    sql("INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, in_price, sale_price, "
        "stock_qty) "
        "VALUES ('PD1', 'I001', 4, 2, 3, 5), ('PD1', 'I002', 2, 5, 8, 2), "
        "('PD1', 'GONE', 1.0001, 10, 20, 1), ('PD2', 'I001', 99, 1, 1, 0);");
    auto g = grid("ic_d_chech_input_form");
    // Retrieval takes the sheet number as its only argument, so the PD2 line is not listed.
    ASSERT_EQ(g->retrieve({Value("PD1")}), 3);

    // Table prices under out_price1/2; the item master's under in_price/sale_price.
    EXPECT_EQ(
        fields(*g, 1,
               {"item_no", "in_price", "sale_price", "out_price1", "out_price2", "item_name"}),
        "item_no=I001 in_price=2 sale_price=3 out_price1=2 out_price2=3 item_name=商品一");
    // Row 1 is I001 with counted 4 and book 5. The difference is 4-5=-1, which gives -1×2=-2 and
    // -1×3=-3 at the table prices. The counted amounts are 4×2=8 and 4×3=12.
    EXPECT_EQ(
        fields(*g, 1,
               {"c_balance_qty", "out_price1_amt", "out_price2_amt", "pd_price1_amt",
                "pd_price2_amt"}),
        "c_balance_qty=-1 out_price1_amt=-2 out_price2_amt=-3 pd_price1_amt=8 pd_price2_amt=12");
    // Row 2 is I002 with counted 2 of book 2, so the difference is 0 and its amounts are 0. The
    // counted amount at the sale price is 2×8=16.
    EXPECT_EQ(fields(*g, 2, {"c_balance_qty", "out_price1_amt", "pd_price2_amt"}),
              "c_balance_qty=0 out_price1_amt=0 pd_price2_amt=16");
    // An item missing from the item master is still listed, without item fields.
    EXPECT_EQ(fields(*g, 3,
                     {"item_no", "item_name", "in_price", "c_balance_qty", "out_price2_amt",
                      "pd_price1_amt"}),
              "item_no=GONE item_name=null in_price=null c_balance_qty=0.0001 out_price2_amt=0.002 "
              "pd_price1_amt=10.001");

    // The totals are sheet-wide, so every row shows the same values. For example, compute_1=5+2+1
    // and compute_2=4+2+1.0001. compute_4 is -2+0+0.001 and compute_5 is 8+10+10.001. yk_sub_total
    // and c_total_amount sum the out_price2 differences and the pd_price2 amounts the same way.
    for (long r = 1; r <= 3; ++r) {
        EXPECT_EQ(
            fields(*g, r,
                   {"compute_1", "compute_2", "compute_3", "compute_4", "yk_sub_total", "compute_5",
                    "c_total_amount"}),
            "compute_1=8 compute_2=7.0001 compute_3=-0.9999 compute_4=-1.999 yk_sub_total=-2.998 "
            "compute_5=28.001 c_total_amount=48.002")
            << "row " << r;
    }

    // Blue for a gain, red otherwise (a difference of 0 included).
    const auto& def = g->definition();
    // A negative index means no computed field has that name, so the assertion stops the test
    // before indexing.
    const int balance = def.computedIndex("c_balance_qty");
    ASSERT_GE(balance, 0);
    // The colour rule is an expression string, compiled against this grid and evaluated per row.
    // Rows 1 and 2 (differences -1 and 0) must share a colour. Row 3 (difference 0.0001) must get
    // the other, so even a tiny gain counts as a gain.
    auto compiled = host::expr::Expression::compile(def.computed[balance].color, *g);
    ASSERT_TRUE(compiled) << compiled.message();
    const auto& color = *compiled;
    EXPECT_EQ(plain(color->evaluate(*g, 1)), "255");
    EXPECT_EQ(plain(color->evaluate(*g, 2)), "255");
    EXPECT_EQ(plain(color->evaluate(*g, 3)), "16711680");
}

TEST_F(CheckViews, CountedQuantityRejectsANegativeValue) {
    auto g = grid("ic_d_chech_input_form");
    // A fresh row needs no retrieval, because only the validation rule on real_qty is exercised
    // here.
    const long r = g->insertRow(0);
    EXPECT_TRUE(g->setText(r, "real_qty", "0").accepted);
    EXPECT_TRUE(g->setText(r, "real_qty", "12.5").accepted);
    // Zero is allowed, so the rule rejects only values below zero, and a rejection must carry a
    // message for the operator.
    const auto rejected = g->setText(r, "real_qty", "-1");
    EXPECT_FALSE(rejected.accepted);
    EXPECT_FALSE(rejected.message.empty());
    // The rejected text does not replace the value: the last accepted 12.5 stays in the row.
    EXPECT_EQ(plain(g->getItem(r, "real_qty")), "12.5");
}

TEST_F(CheckViews, AlreadyCountedSumsMatchWarehouseAndBatchExactly) {
    // Only S1 and S2 match warehouse 000001 and batch B1 exactly. S1 is approved and still counts.
    // S3 to S8 each differ in one way: another batch, a null batch, another warehouse, lower case,
    // a trailing space or an empty batch.
    sql("INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno) VALUES "
        "('S1', '1', '000001', 'B1'), ('S2', '0', '000001', 'B1'), ('S3', '0', '000001', 'B2'), "
        "('S4', '0', '000001', NULL), ('S5', '0', '000002', 'B1'), ('S6', '0', '000001', 'b1'), "
        "('S7', '0', '000001', 'B1 '), ('S8', '0', '000001', '');"
        "INSERT INTO ic_t_check_detail (sheet_no, item_no, stock_qty, real_qty) VALUES "
        "('S1', 'I001', 5, 4), ('S2', 'I001', 5, 1.5), ('S2', 'I002', 2, 3), "
        "('S3', 'I001', 100, 100), ('S4', 'I001', 100, 100), ('S5', 'I001', 100, 100), "
        "('S6', 'I001', 100, 100), ('S7', 'I001', 100, 100), ('S8', 'I002', 100, 100);");
    auto g = grid("ic_d_check_already_sum");
    // The rows are grouped by item, so two items come back. I001 sums S1 and S2: stock 5+5=10 and
    // counted 4+1.5=5.5.
    ASSERT_EQ(g->retrieve({Value("000001"), Value("B1")}), 2);
    std::map<std::string, std::string> sums;
    for (long r = 1; r <= 2; ++r)
        sums[g->getItemString(r, "item_no")] = fields(*g, r, {"stock_qty", "real_qty"});
    EXPECT_EQ(sums["I001"], "stock_qty=10 real_qty=5.5");
    EXPECT_EQ(sums["I002"], "stock_qty=2 real_qty=3");

    // A sheet without a batch belongs to no batch.
    ASSERT_EQ(g->retrieve({Value("000001"), Value()}), 0);
    // An empty batch string is a batch of its own: it matches only S8. The null argument above
    // matched no sheet, S4 included.
    ASSERT_EQ(g->retrieve({Value("000001"), Value("")}), 1);
    EXPECT_EQ(g->getItemString(1, "item_no"), "I002");
}

TEST_F(CheckViews, BranchStockViewListsOnlyNonZeroStockOfOneWarehouse) {
    sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
        "('000001', 'I001', 3, 2), ('000001', 'I002', 0, 5), ('000001', 'I003', -1, NULL), "
        "('000002', 'I001', 7, 2);");
    auto g = grid("ic_d_check_branch_stock");
    ASSERT_EQ(g->retrieve({Value("000001")}), 2);
    // Retrieval order is not asserted, so rows are sorted by item_no before they are checked by
    // position.
    g->setSort("item_no A");
    g->sort();
    EXPECT_EQ(g->getItemString(1, "item_no"), "I001");
    EXPECT_EQ(g->getItemString(2, "item_no"), "I003");
    // A new row starts with zero stock and cost and with display_flag 1.
    const long r = g->insertRow(0);
    EXPECT_EQ(fields(*g, r, {"stock_qty", "cost_price", "display_flag"}),
              "stock_qty=0 cost_price=0 display_flag=1");
}

TEST_F(CheckViews, HeaderAndLinesEditAndWriteAsTheCountSheetNeeds) {
    auto h = grid("ic_d_check_form_master");
    const auto& hd = h->definition();
    const auto& flag = hd.columns[hd.columnIndex("check_flag")];
    EXPECT_EQ(flag.edit.kind, EditKind::Radio);
    ASSERT_EQ(flag.edit.codes.size(), 2u);
    EXPECT_EQ(flag.edit.codes[0].display + "=" + flag.edit.codes[0].value, "录入=0");
    EXPECT_EQ(flag.edit.codes[1].display + "=" + flag.edit.codes[1].value, "复查=1");
    EXPECT_EQ(flag.edit.columnsAcross, 2);
    EXPECT_EQ(flag.tabOrder, 3);
    // An empty database name means check_flag is bound to no table column, so only the window uses
    // it.
    EXPECT_TRUE(flag.dbName.empty());
    // The warehouse drop-down shows branch names from its child view but stores branch_no, and
    // entries are limited to 6 characters.
    const auto& branch = hd.columns[hd.columnIndex("branch_no")];
    EXPECT_EQ(branch.edit.kind, EditKind::DropDown);
    EXPECT_EQ(branch.edit.child + "/" + branch.edit.displayColumn + "/" + branch.edit.dataColumn,
              "bi_d_branch_ds_info/branch_name/branch_no");
    EXPECT_EQ(branch.edit.limit, 6);
    EXPECT_EQ(branch.tabOrder, 1);
    const auto& oper = hd.columns[hd.columnIndex("oper_id")];
    EXPECT_EQ(oper.edit.child + "/" + oper.edit.displayColumn + "/" + oper.edit.dataColumn,
              "sa_d_oper/oper_name/oper_id");
    EXPECT_EQ(oper.tabOrder, 0);
    // The header's "other" column is stored in meno, the same column the batch sums above match
    // on.
    EXPECT_EQ(hd.columns[hd.columnIndex("other")].dbName, "ic_t_check_master.meno");
    EXPECT_EQ(hd.update.table, "ic_t_check_master");
    EXPECT_EQ(hd.update.keys, std::vector<std::string>{"sheet_no"});
    EXPECT_EQ(hd.update.where, WhereMode::KeyAndUpdatable);
    EXPECT_TRUE(hd.update.keyInPlace);
    // These two columns must not be written when the header is saved.
    for (const char* notSaved : {"t_branch_t", "check_flag"}) {
        EXPECT_EQ(std::count(hd.update.updatable.begin(), hd.update.updatable.end(), notSaved), 0)
            << notSaved;
    }

    auto l = grid("ic_d_chech_input_form");
    const auto& ld = l->definition();
    EXPECT_EQ(ld.update.table, "ic_t_check_detail");
    // flow_id is one of the three keys and also the identity read back after an insert.
    EXPECT_EQ(ld.update.keys, (std::vector<std::string>{"flow_id", "item_no", "sheet_no"}));
    EXPECT_EQ(ld.update.where,
              WhereMode::KeyAndUpdatable);  // a line changed elsewhere refuses the save
    EXPECT_TRUE(ld.update.keyInPlace);
    EXPECT_EQ(ld.update.identity, "flow_id");
    // Item-master fields shown on a line are never written to the line table.
    for (const char* itemMaster : {"in_price", "sale_price", "item_name"}) {
        EXPECT_EQ(std::count(ld.update.updatable.begin(), ld.update.updatable.end(), itemMaster), 0)
            << itemMaster;
    }
    const auto& unit = ld.columns[ld.columnIndex("unit_no")];
    // The unit drop-down stores the unit's name, not a separate code.
    EXPECT_EQ(unit.edit.child + "/" + unit.edit.displayColumn + "/" + unit.edit.dataColumn,
              "bi_d_item_unit_ds_info/unit_name/unit_name");
    EXPECT_EQ(l->describe("memo.visible"), "0");

    // Saving a line writes the table's prices from out_price1/2 and reads the
    // identity back.
    sql("INSERT INTO ic_t_check_master (sheet_no, branch_no) VALUES ('PD1', '000001')");
    // The inserted line carries item-master in_price 99 on purpose. The stored in_price must be
    // 2.2 from out_price1, which proves the item-master column is not written.
    const long r = l->insertRow(0);
    l->setItem(r, "sheet_no", Value("PD1"));
    l->setItem(r, "item_no", Value("I001"));
    l->setItem(r, "real_qty", Value(dec("6")));
    l->setItem(r, "out_price1", Value(dec("2.2")));
    l->setItem(r, "out_price2", Value(dec("3.3")));
    l->setItem(r, "in_price", Value(dec("99")));
    ASSERT_EQ(l->update(), 1) << l->lastError();
    // The update does not end the work on its own. The test commits before reading the table back.
    ASSERT_EQ(sqlca_->commit(), kSqlOk);
    EXPECT_EQ(rows("SELECT item_no, real_qty, in_price, sale_price FROM ic_t_check_detail"),
              "I001|6|2.2|3.3\n");
    // The database assigns flow_id, and update() must copy it into the row for later saves to find
    // the line.
    EXPECT_FALSE(l->getItem(r, "flow_id").isNull());
}

}  // namespace
}  // namespace stockcheck::testing
