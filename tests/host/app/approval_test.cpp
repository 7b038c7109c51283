/*
 * Tests the approval of stock documents and count sheets against the stock that ApprovalTest's
 * SetUp seeds. Each test stores documents, either with the document helper or with raw SQL. It
 * then approves them, through the host's gfunc.approve or a services::Approval built directly, and
 * reads the outcome back. flows lists a voucher's ic_t_flow rows as sorted text, and stockOf and
 * costOf read warehouse rows. snapshot joins everything an approval may write into one string,
 * which lets a refused or failed approval be shown to have left the database unchanged. The
 * connection's fault injector makes chosen statements fail, and second connections opened on path_
 * act as other workstations.
 */
#include "host/services/approval.h"

#include <algorithm>
#include <functional>
#include <thread>

#include "app_fixture.h"
#include "host/db/busy.h"
#include "host/services/approval_unit.h"

using host::db::kSqlOk;

namespace host::app {
namespace {

using testing::AppTest;

// Stock before every case: warehouse 000001 holds 10 of A1 at cost 2 and 5 of
// A3; warehouse 000002 holds 5 of A1. Nobody holds A2.
class ApprovalTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES "
            "('000001', 'Main'), ('000002', 'Second');"
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'A1', 10, 2), ('000001', 'A3', 5, 1), ('000002', 'A1', 5, 2);");
    }

    // A stock document with two lines: 4 of A1 at 3 (retail 5, amount 12) and
    // 1.5 of A2 at 2 (retail 4, amount 3); a third line without an item nor
    // figures (emptied) and a fourth with quantity 0 give no movement.
    void document(const std::string& sheet, const std::string& transNo, const std::string& dbNo,
                  const std::string& dBranch = "", const std::string& supcust = "S001") {
        // The header is stored unapproved (approve_flag '0') with a fixed oper_date that differs
        // from the approval's clock, so a flow's oper_date shows which of the two it took. dBranch
        // stays empty except for transfers.
        ASSERT_EQ(sqlca_->execute(
                      "INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, branch_no, "
                      "d_branch_no, supcust_no, approve_flag, oper_date) VALUES (:s, :t, :d, "
                      "'000001', :db, :sc, '0', '2026-03-13 09:00:00')",
                      {{"s", Value(sheet)},
                       {"t", Value(transNo)},
                       {"d", Value(dbNo)},
                       {"db", Value(dBranch)},
                       {"sc", Value(supcust)}}),
                  kSqlOk)
            << sqlca_->sqlerrtext();
        // The one sheet number is bound four times. The third line carries only an orgi_price and
        // the fourth a price with quantity 0; the approvals below neither refuse nor book either
        // of them.
        ASSERT_EQ(sqlca_->execute("INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, "
                                  "valid_price, orgi_price, sub_amount) VALUES "
                                  "(:s, 'A1', 4, 3, 5, 12), (:s, 'A2', 1.5, 2, 4, 3), "
                                  "(:s, '', 0, 0, 1, NULL), (:s, 'A3', 0, 1, 1, 0)",
                                  {{"s", Value(sheet)}}),
                  kSqlOk)
            << sqlca_->sqlerrtext();
        // Committed, so the approval starts with no transaction open on this connection and other
        // connections can see the document.
        ASSERT_EQ(sqlca_->commit(), kSqlOk);
    }

    // "branch item trans db qty amount d_branch supcust", sorted.
    std::vector<std::string> flows(const std::string& voucher) {
        std::vector<std::string> out;
        // COALESCE turns a missing target warehouse or supplier into an empty field. That is why
        // expected rows without a target warehouse show two spaces before the supplier.
        db::Cursor c = sqlca_->declare(
            "SELECT branch_no, item_no, trans_no, db_no, real_qty, sheet_amount, "
            "COALESCE(d_branch_no, ''), COALESCE(supcust_no, '') FROM ic_t_flow "
            "WHERE voucher_no = :v");
        EXPECT_EQ(c.open({{"v", Value(voucher)}}), kSqlOk) << sqlca_->sqlerrtext();
        std::vector<Value> r;
        while (c.fetch(r) == host::db::kSqlOk) {
            // Quantities and amounts are normalized, so a stored 4 prints as 4 whatever its scale,
            // and 2.2857 keeps only its significant digits. A value that does not read as a
            // decimal prints as a default Decimal.
            out.push_back(r[0].toString() + " " + r[1].toString() + " " + r[2].toString() + " " +
                          r[3].toString() + " " +
                          r[4].toDecimal().value_or(Decimal()).normalized().toString() + " " +
                          r[5].toDecimal().value_or(Decimal()).normalized().toString() + " " +
                          r[6].toString() + " " + r[7].toString());
        }
        c.close();
        // Sorted, so the expected lists do not depend on the order in which the approval inserts
        // its flows.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string approveFlag(const std::string& sheet, const std::string& table) {
        // The table name is pasted into the text, not bound; callers pass only the two header
        // tables.
        return scalar("SELECT approve_flag FROM " + table + " WHERE sheet_no = :s",
                      {{"s", Value(sheet)}})
            .toString();
    }

    // Everything an approval may write, as one text.
    std::string snapshot() {
        std::string text;
        // Every warehouse row is printed as branch/item=qty@cost and ordered, so two snapshots
        // compare as plain strings. The COALESCE keeps a NULL cost from turning the whole
        // concatenation NULL.
        db::Cursor c = sqlca_->declare(
            "SELECT branch_no || '/' || item_no || '=' || stock_qty || '@' || "
            "COALESCE(cost_price, 'null') FROM ic_t_branch_stock ORDER BY 1");
        c.open();
        std::vector<Value> r;
        while (c.fetch(r) == host::db::kSqlOk) text += r[0].toString() + " ";
        c.close();
        // Flows are counted over every voucher, so a stray row for any sheet changes the text.
        text += "flows=" + std::to_string(count("ic_t_flow"));
        text += " approved=" + scalar(
                                   "SELECT count(*) FROM ic_t_inout_store_master WHERE "
                                   "approve_flag = '1'")
                                   .toString();
        // The two approved counts follow as stock headers + count sheets, for example
        // approved=1+0.
        text +=
            "+" +
            scalar("SELECT count(*) FROM ic_t_check_master WHERE approve_flag = '1'").toString();
        return text;
    }
};

// One document kind: how its header is saved, the flows its approval must write, and the resulting
// stock and cost in both warehouses, all as printed text.
struct KindCase {
    const char* sheet;
    const char* transNo;  // header trans_no as saved
    const char* dbNo;     // header db_no as saved
    const char* dBranch;
    std::vector<std::string> flows;
    const char* stockA1;  // warehouse 000001
    const char* stockA2;
    const char* costA1;
    const char* stockA1Second;  // warehouse 000002
    const char* stockA2Second;
};

TEST_F(ApprovalTest, EachKindWritesItsMovementsAndMovesStock) {
    // Worked for A1 in 000001, which starts at 10 at cost 2. A receipt of 4 at 3 gives 14 at (20 +
    // 12) / 14 = 2.2857, an issue gives 6 at an unchanged cost, and a return in (RI) adds 4
    // without averaging. An issue of A2, held nowhere, leaves a row of -1.5. A transfer takes 4
    // from 000001 and gives 000002 5 + 4 = 9, one row per warehouse, each naming the other.
    const KindCase cases[] = {
        {"PI260313000001",
         "A",
         "+",
         "",
         {"000001 A1 A + 4 12  S001", "000001 A2 A + 1.5 3  S001"},
         "14",
         "1.5",
         "2.2857",
         "5",
         "none"},
        {"GI260313000001",
         "E",
         "+",
         "",
         {"000001 A1 E + 4 12  S001", "000001 A2 E + 1.5 3  S001"},
         "14",
         "1.5",
         "2.2857",
         "5",
         "none"},
        {"RO260313000001",
         "F",
         "-",
         "",
         {"000001 A1 F - 4 12  S001", "000001 A2 F - 1.5 3  S001"},
         "6",
         "-1.5",
         "2",
         "5",
         "none"},
        {"RI260313000001",
         "D",
         "+",
         "",
         {"000001 A1 D + 4 12  S001", "000001 A2 D + 1.5 3  S001"},
         "14",
         "1.5",
         "2",
         "5",
         "none"},
        // A new loss header carried "K" until saved; the number's kind decides.
        {"JO260313000001",
         "K",
         "-",
         "",
         {"000001 A1 J - 4 12  S001", "000001 A2 J - 1.5 3  S001"},
         "6",
         "-1.5",
         "2",
         "5",
         "none"},
        {"KO260313000001",
         "K",
         "-",
         "",
         {"000001 A1 K - 4 12  S001", "000001 A2 K - 1.5 3  S001"},
         "6",
         "-1.5",
         "2",
         "5",
         "none"},
        {"OO260313000001",
         "O",
         "+",
         "",
         {"000001 A1 O + 4 12  S001", "000001 A2 O + 1.5 3  S001"},
         "14",
         "1.5",
         "2.2857",  // an other receipt at 3 averages with 10 at 2, as a receipt does
         "5",
         "none"},
        {"OO260313000002",
         "O",
         "-",
         "",
         {"000001 A1 O - 4 12  S001", "000001 A2 O - 1.5 3  S001"},
         "6",
         "-1.5",
         "2",
         "5",
         "none"},
        {"IO260313000001",
         "G",
         "+",
         "000002",
         {"000001 A1 G - 4 12 000002 S001", "000001 A2 G - 1.5 3 000002 S001",
          "000002 A1 G + 4 12 000001 S001", "000002 A2 G + 1.5 3 000001 S001"},
         "6",
         "-1.5",
         "2",
         "9",
         "1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        // Each case starts from the fixture's stock again: earlier flows and A2 rows go, A1
        // returns to 10 at 2 and to 5. Headers stay, since every case uses its own sheet number.
        sql("DELETE FROM ic_t_flow; DELETE FROM ic_t_branch_stock WHERE item_no = 'A2';"
            "UPDATE ic_t_branch_stock SET stock_qty = 10, cost_price = 2 "
            "WHERE branch_no = '000001' AND item_no = 'A1';"
            "UPDATE ic_t_branch_stock SET stock_qty = 5 WHERE branch_no = '000002';");
        document(c.sheet, c.transNo, c.dbNo, c.dBranch);

        host::Status out = host_->gfunc.approve(c.sheet, "ic_t_inout_store_master");
        ASSERT_TRUE(out.ok()) << out.message();
        // With no transaction open beforehand, the approval opens and ends its own.
        EXPECT_FALSE(sqlca_->inTransaction());
        EXPECT_EQ(flows(c.sheet), c.flows);
        EXPECT_EQ(stockOf("000001", "A1"), c.stockA1);
        EXPECT_EQ(stockOf("000001", "A2"), c.stockA2);
        EXPECT_EQ(costOf("000001", "A1"), c.costA1);
        EXPECT_EQ(stockOf("000002", "A1"), c.stockA1Second);
        EXPECT_EQ(stockOf("000002", "A2"), c.stockA2Second);
        EXPECT_EQ(stockOf("000001", "A3"), "5");  // the zero-quantity line moved nothing
        EXPECT_EQ(approveFlag(c.sheet, "ic_t_inout_store_master"), "1");
        EXPECT_EQ(scalar("SELECT confirm_man FROM ic_t_inout_store_master WHERE sheet_no = :s",
                         {{"s", Value(c.sheet)}}),
                  Value("0001"));
        // Every flow of the sheet carries the approval's clock time and operator '0001', not the
        // header's oper_date; the count must equal the number of expected flows.
        EXPECT_EQ(scalar("SELECT count(*) FROM ic_t_flow WHERE voucher_no = :s AND "
                         "oper_date = '2026-03-14 10:30:00' AND oper_id = '0001'",
                         {{"s", Value(c.sheet)}}),
                  Value(static_cast<int64_t>(c.flows.size())));
    }
}

// The caller's part and the approval in one unit: each way it can end, what
// the operator is told (a warning or a fault) and what is left written.
TEST_F(ApprovalTest, OneUnitApprovalKeepsAllOrNothing) {
    // One way the unit can end. before is the caller's own step, approveFails points the approval
    // at an unknown header table, and warning is what isWarning must report.
    struct Case {
        const char* name;
        std::function<Status()> before;
        bool approveFails;
        std::string failure;  // "" approved; "lead" the lead and the database's text
        bool warning;
    };
    // The caller's write inside the unit; it may survive only when the whole unit commits.
    auto stamp = [this] {
        return sqlca_->execute(
                   "UPDATE ic_t_inout_store_master SET oper_id = '0007' "
                   "WHERE sheet_no = 'PI0001'") == db::kSqlOk;
    };
    // Builds the failure from the connection's last error behind the lead text, as the unit's
    // caller would.
    auto failed = [this] { return services::approvalStepFailure(*sqlca_, "保存失败："); };
    const Case cases[] = {
        {"approved", [&] { return stamp() ? Status::success() : failed(); }, false, "", false},
        {"refused before", [&] { return stamp() ? Status::refusal("已被修改") : failed(); }, false,
         "已被修改", true},
        {"failed before",
         [&] {
             // The stamp's result is ignored here; the UPDATE on a missing table afterwards is the
             // failure that before reports.
             stamp();
             (void)sqlca_->execute("UPDATE no_such_table SET x = 1");
             return failed();
         },
         false, "lead", false},
        {"approval refused", [&] { return stamp() ? Status::success() : failed(); }, true,
         "不能审核此类单据：no_such_header", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no headers, lines or flows. Stock is not reset, because only the
        // sheet's flag, stamp and flows are checked.
        sql("DELETE FROM ic_t_inout_store_master; DELETE FROM ic_t_inout_store_detail;"
            "DELETE FROM ic_t_flow;");
        document("PI0001", "A", "+");
        // approveInOneUnit runs before and then the approval in one unit. A refusal or failure
        // from either leaves neither written.
        const Status done = services::approveInOneUnit(*sqlca_, "保存失败：", c.before, [&] {
            return host_->gfunc.approve(
                "PI0001", c.approveFails ? "no_such_header" : "ic_t_inout_store_master");
        });
        EXPECT_FALSE(sqlca_->inTransaction());
        // A failed statement is reported as the lead followed by the database's text, which names
        // the missing table; refusals pass their own message through unchanged.
        if (c.failure == "lead")
            EXPECT_TRUE(done.message().starts_with("保存失败：") &&
                        done.message().find("no_such_table") != std::string::npos)
                << done.message();
        else
            EXPECT_EQ(done.message(), c.failure);
        // Refusals count as warnings and the database failure as a fault; a success is neither.
        EXPECT_EQ(services::isWarning(done), c.warning);
        const bool kept = c.failure.empty();
        EXPECT_EQ(approveFlag("PI0001", "ic_t_inout_store_master"), kept ? "1" : "0");
        // The stamp from before is kept exactly when the approval is, so the caller's write shares
        // the approval's fate.
        EXPECT_EQ(scalar("SELECT oper_id FROM ic_t_inout_store_master WHERE sheet_no = 'PI0001'")
                          .toString() == "0007",
                  kept);
        EXPECT_EQ(flows("PI0001").empty(), !kept);
    }
}

// A count sheet's approval runs the count module's step in its unit, after
// the header's refusals and before it reads the lines: what the step changes
// is booked, a failed step stops the approval with nothing written. An
// approval given no step (the host's pub_f_approve) books the lines as stored.
TEST_F(ApprovalTest, ACountSheetsApprovalRunsTheCountStepFirst) {
    // Two identical count sheets, each counting 7 of A1 against a book stock of 10 at in_price 2.
    sql("INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no) VALUES "
        "('PD01', '0', '000001'), ('PD02', '0', '000001');"
        "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, stock_qty, in_price) VALUES "
        "('PD01', 'A1', 7, 10, 2), ('PD02', 'A1', 7, 10, 2);");
    std::vector<std::string> ran;
    // The step records each sheet it ran for and zeroes its lines' book stock. The booked
    // difference therefore shows whether the step ran before the lines were read.
    const services::CountSheetStep step = [&](db::Transaction& tx, const std::string& sheet) {
        ran.push_back(sheet);
        // As the batch's rule does: the line counts against nothing left.
        if (tx.execute("UPDATE ic_t_check_detail SET stock_qty = 0 WHERE sheet_no = :s",
                       {{"s", Value(sheet)}}) != db::kSqlOk)
            return tx.status();
        return Status::success();
    };
    auto approve = [&](const std::string& sheet, const char* table) {
        return services::Approval(*sqlca_, clock_.now(), "0001", step).approve(sheet, table);
    };

    // A receipt goes first; it lifts A1 in 000001 from 10 to 14 and shows that a stock document
    // never calls the step.
    document("PI260313000001", "A", "+");
    ASSERT_TRUE(approve("PI260313000001", "ic_t_inout_store_master").ok());
    EXPECT_TRUE(ran.empty()) << "a stock document has no count step";

    ASSERT_TRUE(approve("PD01", "ic_t_check_master").ok());
    EXPECT_EQ(ran, std::vector<std::string>{"PD01"});
    // With the book stock zeroed, the difference is the whole count, 7 - 0 = 7, booked + at 7 x 2
    // = 14.
    EXPECT_EQ(flows("PD01"), std::vector<std::string>{"000001 A1 P + 7 14  "});
    EXPECT_EQ(stockOf("000001", "A1"), "21");  // 10, 4 received, 7 counted on top

    ran.clear();
    // A second approval is refused at the header check, before the step.
    EXPECT_EQ(approve("PD01", "ic_t_check_master").message(),
              services::approval_text::kAlreadyApproved);
    EXPECT_TRUE(ran.empty()) << "a refused approval never reaches the step";

    // A step that refuses stops the approval with the step's own status, and PD02 stays unapproved
    // with no flows.
    const Status stopped =
        services::Approval(*sqlca_, clock_.now(), "0001", [](db::Transaction&, const std::string&) {
            return Status::refusal("批次尚未盘点完毕");
        }).approve("PD02", "ic_t_check_master");
    EXPECT_EQ(stopped, Status::refusal("批次尚未盘点完毕"));
    EXPECT_EQ(approveFlag("PD02", "ic_t_check_master"), "0");
    EXPECT_TRUE(flows("PD02").empty());
    // The host's approval has no step, so PD02's lines are booked as stored: 7 - 10 = -3, amount
    // -3 x 2 = -6, direction -.
    ASSERT_TRUE(host_->gfunc.approve("PD02", "ic_t_check_master").ok());
    EXPECT_TRUE(ran.empty()) << "the host's approval has no count step";
    EXPECT_EQ(flows("PD02"), std::vector<std::string>{"000001 A1 P - -3 -6  "});
    EXPECT_FALSE(sqlca_->inTransaction());
}

TEST_F(ApprovalTest, TransferNetsToZeroOverBothWarehouses) {
    document("IO260313000009", "G", "+", "000002");
    ASSERT_TRUE(host_->gfunc.approve("IO260313000009", "ic_t_inout_store_master").ok());
    // Signed by direction, the transfer's flows cancel: 4 and 1.5 leave 000001 and the same arrive
    // in 000002.
    EXPECT_EQ(scalar("SELECT SUM(CASE db_no WHEN '+' THEN real_qty ELSE -real_qty END) "
                     "FROM ic_t_flow WHERE trans_no = 'G'")
                  .toDecimal(),
              Decimal(0));
    // A1's total across both warehouses stays 10 + 5 = 15 after the move.
    EXPECT_EQ(
        scalar("SELECT SUM(stock_qty) FROM ic_t_branch_stock WHERE item_no = 'A1'").toDecimal(),
        Decimal(15));
}

TEST_F(ApprovalTest, ReceiptsAverageTheCostPrice) {
    document("PI260313000001", "A", "+");
    ASSERT_TRUE(host_->gfunc.approve("PI260313000001", "ic_t_inout_store_master").ok());
    EXPECT_EQ(costOf("000001", "A1"), "2.2857");  // (10 x 2 + 4 x 3) / 14
    EXPECT_EQ(costOf("000001", "A2"), "2");       // a new row takes the receipt price
    // With no stock on hand the receipt price is the cost.
    sql("UPDATE ic_t_branch_stock SET stock_qty = -1 WHERE item_no = 'A1' AND branch_no = "
        "'000001'");
    // A stock of -1 counts as none on hand, so the second receipt of 4 at 3 sets the cost to 3
    // rather than averaging.
    document("PI260313000002", "A", "+");
    const Status second = host_->gfunc.approve("PI260313000002", "ic_t_inout_store_master");
    ASSERT_TRUE(second.ok()) << second.message();
    EXPECT_EQ(costOf("000001", "A1"), "3");
}

TEST_F(ApprovalTest, RefusalsWriteNothing) {
    document("PI260313000001", "A", "+");
    // Direction * is neither + nor -.
    document("OO260313000001", "O", "*");
    // A transfer whose target is its own warehouse, then one with no target at all.
    document("IO260313000001", "G", "+", "000001");
    document("IO260313000002", "G", "+", "");
    // Lines with a quantity, a price or an amount but no item (stored by an
    // earlier version), and a count line with a count but no item.
    document("JO260313000001", "J", "-");
    document("KO260313000001", "K", "-");
    document("RI260313000001", "D", "+");
    // Each of these gets a fifth line with no item but a figure: a quantity (NULL item), a price
    // (blank item) or an amount (empty item). The count sheet gets a second line with a count but
    // no item. The document's own third line, carrying only orgi_price, is not what triggers these
    // refusals.
    sql("INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, "
        "sub_amount) VALUES ('JO260313000001', NULL, 3, NULL, NULL), "
        "('KO260313000001', ' ', 0, 2.5, NULL), ('RI260313000001', '', NULL, NULL, 7.5);"
        "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no) VALUES "
        "('PD260313000009', '0', '000001');"
        "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, stock_qty) VALUES "
        "('PD260313000009', 'A1', 4, 4), ('PD260313000009', NULL, 2, 0);");
    // Taken once, after all the documents are stored; every refusal below must leave it unchanged.
    const std::string before = snapshot();
    struct Case {
        const char* sheet;
        const char* table;
        const char* reasonPart;
    };
    // Each case names a sheet, a table and part of the refusal text. They cover an unknown sheet,
    // an empty number, a table that is no header, and a table name carrying a second statement;
    // ic_t_flow's count in the snapshot shows that statement never ran. The rest are the documents
    // stored above.
    const Case cases[] = {
        {"PI260399999999", "ic_t_inout_store_master", "不存在"},
        {"", "ic_t_inout_store_master", "单据号为空"},
        {"PI260313000001", "ic_t_flow", "不能审核此类单据"},
        {"PI260313000001", "x; DROP TABLE ic_t_flow", "不能审核此类单据"},
        {"OO260313000001", "ic_t_inout_store_master", "出入库标志"},
        {"IO260313000001", "ic_t_inout_store_master", "调入仓库"},
        {"IO260313000002", "ic_t_inout_store_master", "调入仓库"},
        {"JO260313000001", "ic_t_inout_store_master",
         "单据[JO260313000001]第[5]行没有商品，却有数量、单价或金额，不能审核！"},
        {"KO260313000001", "ic_t_inout_store_master", "第[5]行没有商品"},
        {"RI260313000001", "ic_t_inout_store_master", "第[5]行没有商品"},
        {"PD260313000009", "ic_t_check_master", "单据[PD260313000009]第[2]行没有商品"},
    };
    for (const auto& c : cases) {
        host::Status out = host_->gfunc.approve(c.sheet, c.table);
        EXPECT_FALSE(out.ok()) << c.sheet;
        EXPECT_NE(out.message().find(c.reasonPart), std::string::npos)
            << c.sheet << ": " << out.message();
        EXPECT_FALSE(sqlca_->inTransaction());
        EXPECT_EQ(snapshot(), before) << c.sheet;
    }
}

TEST_F(ApprovalTest, SecondApprovalIsRefused) {
    document("RO260313000001", "F", "-");
    ASSERT_TRUE(host_->gfunc.approve("RO260313000001", "ic_t_inout_store_master").ok());
    // The state after the first approval, which the refused second one must leave as it is.
    const std::string after = snapshot();
    host::Status again = host_->gfunc.approve("RO260313000001", "ic_t_inout_store_master");
    EXPECT_FALSE(again.ok());
    EXPECT_EQ(again.message(), "此单据已审核，不可再对其操作!");
    EXPECT_EQ(snapshot(), after);
    // The approved test reads 1 for an approved sheet.
    EXPECT_EQ(host_->gfunc.pub_f_if_sheetapproved("ic_t_inout_store_master", "RO260313000001"),
              "1");
}

TEST_F(ApprovalTest, StockLockRefusesStockDocumentsButNotCountSheets) {
    document("PI260313000001", "A", "+");
    sql("INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no) VALUES "
        "('PD260313000001', '0', '000001');"
        "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, stock_qty, in_price) VALUES "
        "('PD260313000001', 'A1', 9, 10, 2);");
    // pd_stock set to 1 locks stock; put_sysvar reports success as 0.
    ASSERT_EQ(host_->gfunc.pub_f_put_sysvar("pd_stock", "1"), 0);
    const std::string before = snapshot();

    // Under the lock a stock document is refused with the lock text and writes nothing.
    host::Status refused = host_->gfunc.approve("PI260313000001", "ic_t_inout_store_master");
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.message().find("锁定"), std::string::npos) << refused.message();
    EXPECT_EQ(snapshot(), before);

    // A count sheet is still approved under the lock: a count of 9 against 10 books -1, leaving 9.
    EXPECT_TRUE(host_->gfunc.approve("PD260313000001", "ic_t_check_master").ok());
    EXPECT_EQ(stockOf("000001", "A1"), "9");

    // With the lock lifted, the same receipt goes through.
    ASSERT_EQ(host_->gfunc.pub_f_put_sysvar("pd_stock", "0"), 0);
    EXPECT_TRUE(host_->gfunc.approve("PI260313000001", "ic_t_inout_store_master").ok());
}

TEST_F(ApprovalTest, CountSheetWritesSignedDifferences) {
    // Four count lines, one for each case of the difference; their amounts are figured from
    // in_price, not sale_price.
    sql("INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno) VALUES "
        "('PD260313000001', '0', '000001', 'batch 1');"
        "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, stock_qty, in_price, "
        "sale_price) VALUES "
        "('PD260313000001', 'A1', 8, 10, 2, 3),"        // loss of 2
        "('PD260313000001', 'A2', 3, 0, 1.5, 2),"       // gain of 3, no stock row yet
        "('PD260313000001', 'A3', 5, 5, 1, 1),"         // no difference
        "('PD260313000001', 'A4', 0.5, NULL, 4, 5);");  // book stock null counts as 0
    ASSERT_TRUE(host_->gfunc.approve("PD260313000001", "ic_t_check_master").ok());
    // A2's gain of 3 is booked at 3 x 1.5 = 4.5 and A4's 0.5 at 0.5 x 4 = 2. A3 still gets a row
    // of 0 with direction +, although nothing moved.
    EXPECT_EQ(flows("PD260313000001"),
              (std::vector<std::string>{"000001 A1 P - -2 -4  ", "000001 A2 P + 3 4.5  ",
                                        "000001 A3 P + 0 0  ", "000001 A4 P + 0.5 2  "}));
    // Each warehouse row ends at the counted quantity, and rows for A2 and A4 are created.
    EXPECT_EQ(stockOf("000001", "A1"), "8");
    EXPECT_EQ(stockOf("000001", "A2"), "3");
    EXPECT_EQ(stockOf("000001", "A3"), "5");
    EXPECT_EQ(stockOf("000001", "A4"), "0.5");
    EXPECT_EQ(costOf("000001", "A1"), "2");  // a count does not change the cost price
    EXPECT_EQ(approveFlag("PD260313000001", "ic_t_check_master"), "1");
    EXPECT_EQ(host_->gfunc.pub_f_if_sheetapproved("ic_t_check_master", "PD260313000001"), "1");
}

// Whichever statement of the approval fails, nothing of it stays behind.
TEST_F(ApprovalTest, AFailedStatementLeavesNothingWritten) {
    // A transfer, whose two lines are each written to both warehouses.
    document("IO260313000001", "G", "+", "000002");
    const std::string before = snapshot();
    int failures = 0;
    // Statement 1, 2 and so on fails in turn, until n passes the approval's last statement and it
    // succeeds; the bound of 100 only caps the loop.
    for (int n = 1; n < 100; ++n) {
        sqlca_->faults().failNthStatement(n);
        host::Status out = host_->gfunc.approve("IO260313000001", "ic_t_inout_store_master");
        // Cleared before the checks, so that snapshot's own reads do not fail.
        sqlca_->faults().clear();
        if (out.ok()) break;
        ++failures;
        EXPECT_FALSE(sqlca_->inTransaction()) << n;
        EXPECT_EQ(snapshot(), before) << "statement " << n << " failed: " << out.message();
    }
    EXPECT_GE(failures, 10);  // header, lock, lines, mark, four flow rows and their stock
    // The approval that finally succeeded stands: it is flagged and has all four flows.
    EXPECT_EQ(approveFlag("IO260313000001", "ic_t_inout_store_master"), "1");
    EXPECT_EQ(flows("IO260313000001").size(), 4u);
}

TEST_F(ApprovalTest, FailedWriteIsReportedWithTheDatabaseError) {
    document("PI260313000001", "A", "+");
    const std::string before = snapshot();
    // Only writes to ic_t_branch_stock are made to fail, and the injected text must reach the
    // operator's message.
    sqlca_->faults().failWritesTo("ic_t_branch_stock");
    host::Status out = host_->gfunc.approve("PI260313000001", "ic_t_inout_store_master");
    sqlca_->faults().clear();
    EXPECT_FALSE(out.ok());
    EXPECT_NE(out.message().find(db::FaultInjector::kInjectedText), std::string::npos)
        << out.message();
    EXPECT_EQ(snapshot(), before);
}

// Two workstations approving the same document at once: exactly one succeeds.
TEST_F(ApprovalTest, OnlyOneOfTwoWorkstationsApproves) {
    document("KO260313000001", "K", "-");
    // -1 marks a workstation that could not open its connection. Each thread writes only its own
    // slot, and the slots are read only after both joins.
    int results[2] = {-1, -1};
    auto workstation = [&](int w) {
        // Each workstation gets its own connection on the same database, as two machines would.
        auto tx = testing::openDatabase(path_);
        if (!tx) return;
        results[w] =
            services::Approval(*tx, testing::at("2026-03-14 11:00:00"), "000" + std::to_string(w))
                    .approve("KO260313000001", "ic_t_inout_store_master")
                    .ok()
                ? 1
                : 0;
    };
    std::thread a(workstation, 0), b(workstation, 1);
    a.join();
    b.join();
    // Exactly one approves; the other finds the sheet approved or, when both
    // read before either wrote, is refused as busy.
    EXPECT_EQ((results[0] == 1) + (results[1] == 1), 1) << results[0] << " " << results[1];
    // Only one approval's effects remain: 2 flows, and A1 at 10 - 4 = 6.
    EXPECT_EQ(flows("KO260313000001").size(), 2u);
    EXPECT_EQ(stockOf("000001", "A1"), "6");
}

// The host's count-sheet approval, a failure at each statement in turn (the
// COMMIT included): nothing of it stays behind, and the failure is reported.
TEST_F(ApprovalTest, CountSheetApprovalFailedStatementLeavesNothingWritten) {
    sql("INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno) VALUES "
        "('PD260313000001', '0', '000001', 'batch 1');"
        "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, stock_qty, in_price, "
        "sale_price) VALUES ('PD260313000001', 'A1', 8, 10, 2, 3), "
        "('PD260313000001', 'A2', 3, 0, 1.5, 2);");
    const std::string before = snapshot();
    int failures = 0;
    bool commitFailed = false;
    // Unlike the transfer's loop, the end here is found by whether a failure was injected, not by
    // success, so a failed COMMIT is told apart from an approval that got through.
    for (int n = 1; n < 100; ++n) {
        sqlca_->faults().failNthStatement(n);
        host::Status out = host_->gfunc.approve("PD260313000001", "ic_t_check_master");
        // failuresInjected keeps counting across clear(), so it exceeds the failures seen so far
        // only if statement n was reached this time.
        const bool injected = sqlca_->faults().failuresInjected() > failures;
        sqlca_->faults().clear();
        if (!injected) {
            EXPECT_TRUE(out.ok()) << out.message();
            break;
        }
        ++failures;
        // lastFailed is read after clear() and still names the last failed statement; at least one
        // failure must have hit COMMIT.
        commitFailed = commitFailed || sqlca_->faults().lastFailed() == "COMMIT";
        EXPECT_FALSE(out.ok()) << n;
        EXPECT_NE(out.message().find(db::FaultInjector::kInjectedText), std::string::npos)
            << n << ": " << out.message();
        EXPECT_FALSE(sqlca_->inTransaction()) << n;
        EXPECT_EQ(snapshot(), before) << "statement " << n << " failed: " << out.message();
    }
    EXPECT_GE(failures, 6);  // header, lines, mark, two flow rows, their stock, commit
    EXPECT_TRUE(commitFailed);
    EXPECT_EQ(approveFlag("PD260313000001", "ic_t_check_master"), "1");
    EXPECT_EQ(flows("PD260313000001").size(), 2u);
}

// A workstation that holds the write lock past the busy timeout: the approval
// is refused, says the database was busy and can be retried, and writes
// nothing; tried again once the lock is gone, it goes through.
TEST_F(ApprovalTest, BusyDatabaseRefusesTheApprovalForARetry) {
    document("PI260313000001", "A", "+");
    const std::string before = snapshot();
    // A second connection opens a transaction and holds the database while the approval runs.
    auto other = testing::openDatabase(path_);
    ASSERT_TRUE(other);
    ASSERT_EQ(other->begin(), kSqlOk);
    // A 50 ms busy timeout keeps the wait short before the approval gives up.
    db::setBusyTimeout(*sqlca_, 50);
    host::Status out = host_->gfunc.approve("PI260313000001", "ic_t_inout_store_master");
    EXPECT_FALSE(out.ok());
    // The refusal is the busy text, not a database failure, so the operator knows to retry.
    EXPECT_EQ(out.message(), services::approval_text::kDatabaseBusy);
    EXPECT_FALSE(sqlca_->inTransaction());
    // The other workstation lets go before the snapshot is compared and the approval is retried.
    ASSERT_EQ(other->rollback(), kSqlOk);
    EXPECT_EQ(snapshot(), before);
    out = host_->gfunc.approve("PI260313000001", "ic_t_inout_store_master");
    EXPECT_TRUE(out.ok()) << out.message();
}

// A failed read of the approved test refuses: it never passes for "not
// approved".
TEST_F(ApprovalTest, FailedApprovedTestRefuses) {
    document("PI260313000001", "A", "+");
    // An unapproved sheet reads 0.
    EXPECT_EQ(host_->gfunc.pub_f_if_sheetapproved("ic_t_inout_store_master", "PI260313000001"),
              "0");
    sqlca_->faults().failNthStatement(1);
    // A failed read gives -1, distinct from both other answers.
    EXPECT_EQ(host_->gfunc.pub_f_if_sheetapproved("ic_t_inout_store_master", "PI260313000001"),
              "-1");
    sqlca_->faults().clear();
    // A sheet that does not exist reads 0, like an unapproved one.
    EXPECT_EQ(host_->gfunc.pub_f_if_sheetapproved("ic_t_inout_store_master", "missing"), "0");
}

}  // namespace
}  // namespace host::app

namespace host::app {
namespace {

// Inside a window's unit of work the approval joins it: result 1 means its
// writes are done and wait for the window's commit; a refusal commits
// nothing and leaves the unit to the window, whose unit then rolls back.
TEST_F(ApprovalTest, InsideAnOpenUnitTheApprovalJoinsItAndItsOpenerCommits) {
    // Two receipts; the other connection sees only what has been committed.
    document("PI260313000001", "A", "+");
    document("PI260313000002", "A", "+");
    auto other = testing::openDatabase(path_);
    ASSERT_TRUE(other);
    // Reads approve_flag through the other connection; a missing row gives an empty Value's text.
    auto storedFlag = [&](const char* sheet) {
        return other
            ->selectValue("SELECT approve_flag FROM ic_t_inout_store_master WHERE sheet_no = :s",
                          {{"s", Value(sheet)}})
            .value()
            .value_or(host::Value())
            .toString();
    };
    {
        // The window's unit is opened first, so the approval joins it instead of starting and
        // committing its own.
        db::UnitOfWork unit(*sqlca_);
        ASSERT_TRUE(unit.started());
        host::Status out = host_->gfunc.approve("PI260313000001", "ic_t_inout_store_master");
        ASSERT_TRUE(out.ok()) << out.message();
        EXPECT_TRUE(sqlca_->inTransaction());
        EXPECT_EQ(storedFlag("PI260313000001"), "0");  // not committed by the approval
        // Only the window's commit makes the approval visible to the other connection.
        ASSERT_TRUE(unit.commit().ok());
    }
    EXPECT_EQ(storedFlag("PI260313000001"), "1");
    EXPECT_EQ(flows("PI260313000001").size(), 2u);

    // The state with the first receipt approved; the rolled-back unit below must return to it.
    const std::string before = snapshot();
    {
        db::UnitOfWork unit(*sqlca_);
        // The window's own write in the unit, which must be undone along with the approval.
        ASSERT_EQ(sqlca_->execute("UPDATE ic_t_inout_store_master SET oper_id = 'X' "
                                  "WHERE sheet_no = 'PI260313000002'"),
                  kSqlOk);
        const Status second = host_->gfunc.approve("PI260313000002", "ic_t_inout_store_master");
        ASSERT_TRUE(second.ok()) << second.message();
        // Already approved, within the same unit: refused, nothing committed.
        host::Status again = host_->gfunc.approve("PI260313000002", "ic_t_inout_store_master");
        EXPECT_FALSE(again.ok());
        EXPECT_EQ(again.message(), services::approval_text::kAlreadyApproved);
        // The refusal leaves the unit open, and the approval that did succeed inside it is still
        // uncommitted.
        EXPECT_TRUE(sqlca_->inTransaction());
        // The window reads the refusal and does not commit.
    }
    // Leaving the block without a commit rolled the unit back, taking the approval, its flows and
    // the window's oper_id with it.
    EXPECT_FALSE(sqlca_->inTransaction());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(storedFlag("PI260313000002"), "0");
    EXPECT_EQ(scalar("SELECT COALESCE(oper_id, '') FROM ic_t_inout_store_master "
                     "WHERE sheet_no = 'PI260313000002'")
                  .toString(),
              "");
}

// A line amount the database could not keep exactly (computed at the
// approval from price x quantity) refuses the approval, naming the line.
TEST_F(ApprovalTest, AnAmountPastFifteenDigitsRefusesTheApprovalNamingTheLine) {
    // The A2 line's sub_amount is NULL, so its amount is computed at the approval: 99999999 x
    // 99999.9999 = 9999999890000.0001, which has 17 significant digits.
    sql("INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, branch_no, supcust_no, "
        "approve_flag) VALUES ('PI260313000009', 'A', '+', '000001', 'S001', '0');"
        "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, orgi_price, "
        "sub_amount) VALUES ('PI260313000009', 'A1', 1, 1, 1, 1), "
        "('PI260313000009', 'A2', 99999999, 99999.9999, 1, NULL);");
    const std::string before = snapshot();
    host::Status out = host_->gfunc.approve("PI260313000009", "ic_t_inout_store_master");
    EXPECT_FALSE(out.ok());
    // The refusal names the sheet and the line's position, 2, and the checks after it show nothing
    // was written.
    EXPECT_EQ(out.message(),
              "单据[PI260313000009]第2行的金额或数量超过15位数字，数据库不能精确保存，不能审核！");
    EXPECT_FALSE(sqlca_->inTransaction());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(approveFlag("PI260313000009", "ic_t_inout_store_master"), "0");
}

}  // namespace
}  // namespace host::app
