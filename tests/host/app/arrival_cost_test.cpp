// The cost price of goods the approval brings into a warehouse: goods that
// come with a cost (a receipt's price, an other receipt's price above 0, a
// transfer sender's cost) average with the stock they join, a count's gain
// takes its cost where the warehouse knows none of stock above 0, a selling
// price (a customer's, a transfer's) is never taken for a cost, a known cost
// is never lost to an arrival without one, and nothing makes a cost of 0
// that no piece came in at.
#include <algorithm>
#include <initializer_list>

#include "app_fixture.h"
#include "host/services/approval.h"
#include "host/services/stock_movements.h"

namespace host::app {
namespace {

using testing::AppTest;

// A document line: item, quantity and price ("NULL" for none).
struct Line {
    // Every field is pasted into the SQL text as it stands. The item goes inside quotes, while qty
    // and price go in bare, so they must be SQL literals such as 5, 4.5 or NULL.
    const char* item;
    const char* qty;
    const char* price;
};

// A count line: item, counted, book stock on the line, purchase price.
struct CountLine {
    // As with Line, the fields are spliced into SQL unquoted except the item. counted fills
    // real_qty, book fills stock_qty and price fills in_price.
    const char* item;
    const char* counted;
    const char* book;
    const char* price;
};

// A stock document as the document form stores it: the kind is the number's
// first two letters; `other` the receiving warehouse of a transfer.
std::string document(const std::string& sheet, const char* branch,
                     std::initializer_list<Line> lines, const char* other = "",
                     const char* dbNo = nullptr) {
    // The movement kind is looked up from the sheet number's two-letter prefix, so naming a sheet
    // "IO1" or "RI1" is what picks the transfer or return logic. The kind also supplies the
    // header's trans_no letter text and default db_no.
    const services::StockMovement* m = services::movementOfKind(sheet.substr(0, 2));
    // An explicit dbNo replaces the kind's header direction; the cases give their OO sheets "+" or
    // "-" this way.
    const std::string db = dbNo ? dbNo : std::string(m->headerDirection());
    // The header is stored unapproved (approve_flag '0') so that approve() can approve it.
    // d_branch_no takes `other`, which is empty except for transfers.
    std::string sql =
        "INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, branch_no, d_branch_no, "
        "supcust_no, approve_flag) VALUES ('" +
        sheet + "', '" + m->letterText() + "', '" + db + "', '" + branch + "', '" + other +
        "', 'S001', '0');";
    // orgi_price is the same constant on every line, so only in_qty and valid_price vary between
    // cases.
    for (const Line& l : lines)
        sql += std::string(
                   "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, "
                   "valid_price, orgi_price) VALUES ('") +
               sheet + "', '" + l.item + "', " + l.qty + ", " + l.price + ", 9);";
    return sql;
}

// Builds the count sheet in the check tables, unapproved. The cases show stock moving by counted
// minus book: a line counted 0 against a book of 2 leaves a new row at -2.
std::string countSheet(const std::string& sheet, const char* branch,
                       std::initializer_list<CountLine> lines) {
    std::string sql =
        "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no) VALUES ('" + sheet +
        "', '0', '" + branch + "');";
    for (const CountLine& l : lines)
        sql += std::string(
                   "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, stock_qty, "
                   "in_price, sale_price) VALUES ('") +
               sheet + "', '" + l.item + "', " + l.counted + ", " + l.book + ", " + l.price +
               ", 9);";
    return sql;
}

// Items and their purchase price: I1 3, I2 none, I3 0, I4 1.17.
class ArrivalCostTest : public AppTest {
  protected:
    // The items' purchase prices include a NULL (I2) and a 0 (I3), so the cases can tell a missing
    // purchase price from a zero one. Both end up as an unknown cost in the expectations.
    void SetUp() override {
        AppTest::SetUp();
        sql("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES "
            "('000001', 'Main'), ('000002', 'Second'), ('000003', 'Third');"
            "INSERT INTO bi_t_item_info (item_no, item_name, price) VALUES "
            "('I1', 'one', 3), ('I2', 'two', NULL), ('I3', 'three', 0), ('I4', 'four', 1.17);");
    }

    // Stores and approves `sql`'s document (or count sheet) `sheet`.
    void approve(const std::string& sheet, const std::string& text) {
        sql(text);
        // Count sheets are recognised only by their PD prefix and live in the check master; every
        // other sheet is in the inout master.
        const bool count = sheet.starts_with("PD");
        // A fresh Approval is built for each sheet with the fixture's clock. ASSERT_TRUE inside
        // this helper ends only the helper, so a failed step is reported and the caller's loop
        // goes on to the next step.
        const Status done =
            services::Approval(*sqlca_, clock_.now(), "0001")
                .approve(sheet, count ? "ic_t_check_master" : "ic_t_inout_store_master");
        ASSERT_TRUE(done.ok()) << sheet << ": " << done.message();
    }

    // Every branch stock row as "branch item qty@cost", in key order.
    std::vector<std::string> stock() {
        std::vector<std::string> out;
        db::Cursor c = sqlca_->declare(
            "SELECT branch_no, item_no, stock_qty, cost_price FROM ic_t_branch_stock "
            "ORDER BY branch_no, item_no");
        EXPECT_EQ(c.open(), db::kSqlOk);
        std::vector<Value> r;
        // A null cost shows as "null", and any other value is normalized so that 4.80 compares as
        // "4.8". A value that does not parse as a decimal shows as a default Decimal.
        auto shown = [](const Value& v) {
            return v.isNull() ? std::string("null")
                              : v.toDecimal().value_or(Decimal()).normalized().toString();
        };
        // Rows come back ordered by branch then item, the same order the expected lists in
        // costCases are written in.
        while (c.fetch(r) == db::kSqlOk)
            out.push_back(r[0].toString() + " " + r[1].toString() + " " + shown(r[2]) + "@" +
                          shown(r[3]));
        c.close();
        return out;
    }
};

struct Step {
    std::string sheet;
    std::string sql;
};

struct CostCase {
    const char* name;
    // Pasted directly after "VALUES" in the stock insert, so it is one or more parenthesised
    // (branch, item, qty, cost) tuples.
    const char* seed;  // branch stock before
    std::vector<Step> steps;
    // Compared as a whole vector, so a missing or extra stock row fails the case just as a wrong
    // quantity or cost does.
    std::vector<std::string> stock;  // every row after
};

// The cases, each from a branch stock of its own.
std::vector<CostCase> costCases() {
    return {
        {"a transfer into a warehouse without the item, then a receipt averages with the "
         "sender's cost",
         "('000001', 'I1', 10, 4.8)",
         {{"IO1", document("IO1", "000001", {{"I1", "5", "2"}}, "000002")},
          {"PI1", document("PI1", "000002", {{"I1", "5", "5"}})}},
         {"000001 I1 5@4.8", "000002 I1 10@4.9"}},
        {"a customer return into a new row takes the item's purchase price, not the customer's; "
         "a receipt then averages with it",
         "('000001', 'I1', 10, 4.8)",
         {{"RI1", document("RI1", "000003", {{"I1", "5", "4.5"}})},
          {"PI1", document("PI1", "000003", {{"I1", "5", "5"}})}},
         {"000001 I1 10@4.8", "000003 I1 10@4"}},
        {"a receipt into stock of unknown cost takes its price",
         "('000001', 'I1', 50, NULL)",
         {{"PI1", document("PI1", "000001", {{"I1", "50", "5"}})}},
         {"000001 I1 100@5"}},
        {"a gift receipt averages at 0 by design",
         "('000001', 'I1', 10, 2)",
         {{"GI1", document("GI1", "000001", {{"I1", "10", "0"}})}},
         {"000001 I1 20@1"}},
        {"a receipt line without a price: a known cost stays, a new row takes the item's price",
         "('000001', 'I1', 10, 2)",
         {{"PI1", document("PI1", "000001", {{"I1", "5", "NULL"}})},
          {"PI2", document("PI2", "000002", {{"I1", "5", "NULL"}, {"I2", "5", "NULL"}})}},
         {"000001 I1 15@2", "000002 I1 5@3", "000002 I2 5@null"}},
        {"a transfer from unknown cost: the item's purchase price (the transfer's price may be "
         "a selling price), else none",
         "('000001', 'I1', 10, NULL), ('000001', 'I2', 10, NULL), ('000001', 'I3', 10, NULL), "
         "('000001', 'I4', 10, NULL)",
         {{"IO1",
           document("IO1", "000001",
                    {{"I1", "2", "2.7"}, {"I2", "2", "0"}, {"I3", "2", "0"}, {"I4", "2", "0"}},
                    "000002")}},
         {"000001 I1 8@null", "000001 I2 8@null", "000001 I3 8@null", "000001 I4 8@null",
          "000002 I1 2@3", "000002 I2 2@null", "000002 I3 2@null", "000002 I4 2@1.17"}},
        {"a transfer out of stock not above 0 still brings the sender's cost",
         "('000001', 'I1', 2, 4.8)",
         {{"IO1", document("IO1", "000001", {{"I1", "5", "1"}}, "000002")},
          {"IO2", document("IO2", "000003", {{"I4", "2", "2.7"}}, "000002")}},
         {"000001 I1 -3@4.8", "000002 I1 5@4.8", "000002 I4 2@1.17", "000003 I4 -2@null"}},
        {"stock going out of a missing row leaves its cost unknown; a return then prices it at "
         "the item's purchase price",
         "('000001', 'I1', 1, 1)",
         {{"JO1", document("JO1", "000002", {{"I1", "3", "1"}})},
          {"KO1", document("KO1", "000002", {{"I2", "1", "1"}})},
          {"RO1", document("RO1", "000002", {{"I3", "1", "1"}})},
          {"OO1", document("OO1", "000002", {{"I4", "1", "1"}}, "", "-")},
          {"RI1", document("RI1", "000002", {{"I1", "5", "4.5"}})}},
         {"000001 I1 1@1", "000002 I1 2@3", "000002 I2 -1@null", "000002 I3 -1@null",
          "000002 I4 -1@null"}},
        {"an other receipt prices stock not above 0 and averages its price with stock above 0",
         "('000001', 'I1', -2, 4), ('000001', 'I4', 0, 9), ('000002', 'I1', 10, 2), "
         "('000003', 'I1', 10, 8)",
         {{"OO1", document("OO1", "000001", {{"I1", "5", "0.64"}, {"I4", "5", "0.05"}}, "", "+")},
          {"OO2", document("OO2", "000002", {{"I1", "5", "9"}}, "", "+")},
          {"OO3", document("OO3", "000003", {{"I1", "10", "5"}}, "", "+")}},
         {"000001 I1 3@0.64", "000001 I4 5@0.05", "000002 I1 15@4.3333", "000003 I1 20@6.5"}},
        {"an other receipt priced 0 or without a price keeps a known cost",
         "('000001', 'I1', 10, 2), ('000001', 'I4', 10, 8)",
         {{"OO1", document("OO1", "000001", {{"I1", "5", "0"}, {"I4", "5", "NULL"}}, "", "+")}},
         {"000001 I1 15@2", "000001 I4 15@8"}},
        {"a transfer into stock held averages the sender's cost with it: the value moves",
         "('000001', 'I1', 15, 5), ('000002', 'I1', 10, 8)",
         {{"IO1", document("IO1", "000001", {{"I1", "10", "9"}}, "000002")}},
         {"000001 I1 5@5", "000002 I1 20@6.5"}},
        {"a transfer into stock of unknown cost brings the sender's cost",
         "('000001', 'I1', 15, 5), ('000002', 'I1', 10, NULL)",
         {{"IO1", document("IO1", "000001", {{"I1", "10", "9"}}, "000002")}},
         {"000001 I1 5@5", "000002 I1 20@5"}},
        {"a customer return without a price takes the item's price",
         "('000001', 'I1', 1, 1)",
         {{"RI1", document("RI1", "000002", {{"I1", "5", "0"}, {"I4", "5", "NULL"}})}},
         {"000001 I1 1@1", "000002 I1 5@3", "000002 I4 5@1.17"}},
        {"a count gain takes the line's price, else the item's; a loss leaves the cost unknown",
         "('000001', 'I4', 0, NULL)",
         {{"PD1", countSheet("PD1", "000001",
                             {{"I1", "4", "0", "1.17"},
                              {"I4", "3", "0", "0"},
                              {"I2", "2", "0", "NULL"},
                              {"I3", "0", "2", "5"}})}},
         {"000001 I1 4@1.17", "000001 I2 2@null", "000001 I3 -2@null", "000001 I4 3@1.17"}},
        {"an arrival without a cost of its own keeps the known cost of empty or negative stock",
         "('000001', 'I3', 0, 4.8), ('000002', 'I3', 5, NULL), ('000001', 'I1', 0, 4.8), "
         "('000001', 'I2', -2, 4.8)",
         {{"IO1", document("IO1", "000002", {{"I3", "2", "0"}}, "000001")},
          {"RI1", document("RI1", "000001", {{"I1", "1", "0"}})},
          {"PI1", document("PI1", "000001", {{"I2", "5", "NULL"}})},
          {"PD1", countSheet("PD1", "000001", {{"I3", "3", "2", "0"}})}},
         {"000001 I1 1@4.8", "000001 I2 3@4.8", "000001 I3 3@4.8", "000002 I3 3@null"}},
        {"a customer's price is no cost: a return into empty or negative stock keeps its cost",
         "('000001', 'I1', 0, 4.8), ('000001', 'I4', -2, 1), ('000001', 'I2', 0, NULL)",
         {{"RI1",
           document("RI1", "000001", {{"I1", "5", "9"}, {"I4", "5", "9"}, {"I2", "1", "9"}})}},
         {"000001 I1 5@4.8", "000001 I2 1@null", "000001 I4 3@1"}},
        {"a transfer averages; a customer return and a count gain keep a known cost of stock "
         "above 0",
         "('000001', 'I1', 10, 4.8), ('000002', 'I1', 10, 2)",
         {{"IO1", document("IO1", "000001", {{"I1", "5", "4.8"}}, "000002")},
          {"RI1", document("RI1", "000002", {{"I1", "5", "4.5"}})},
          {"PD1", countSheet("PD1", "000002", {{"I1", "22", "20", "5"}})}},
         {"000001 I1 5@4.8", "000002 I1 22@2.9333"}},
    };
}

TEST_F(ArrivalCostTest, EachArrivalCostsItsPieces) {
    // All cases run in one test against one database. This is why each iteration rebuilds its
    // starting state.
    for (const CostCase& c : costCases()) {
        // Tags any failure with the case's name, since a single TEST_F covers every case.
        SCOPED_TRACE(c.name);
        // Clears the stock, flow and both document tables before seeding. This lets sheet numbers
        // such as PI1 or IO1 be reused by each case, and keeps rows from earlier cases out of the
        // stock comparison.
        sql("DELETE FROM ic_t_branch_stock; DELETE FROM ic_t_flow;"
            "DELETE FROM ic_t_inout_store_master; DELETE FROM ic_t_inout_store_detail;"
            "DELETE FROM ic_t_check_master; DELETE FROM ic_t_check_detail;"
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES " +
            std::string(c.seed));
        // Steps are approved in order because a later arrival averages with the cost an earlier
        // one left. In the first case, the receipt's 4.9 depends on the transfer having set 4.8
        // first.
        for (const Step& s : c.steps) approve(s.sheet, s.sql);
        EXPECT_EQ(stock(), c.stock);
    }
}

// The flow keeps the line's own price: the sender's cost moves the receiving
// warehouse's cost price, not the transfer's rows.
TEST_F(ArrivalCostTest, TheFlowKeepsTheLinePrice) {
    // The sender holds 10 at 4.8 and the transfer line's price is 2. The two values differ so the
    // assertions can tell which one each table got.
    sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
        "('000001', 'I1', 10, 4.8)");
    approve("IO1", document("IO1", "000001", {{"I1", "5", "2"}}, "000002"));
    // Both flow rows of the transfer, the "+" arrival and the "-" departure, keep the line's price
    // of 2.
    for (const char* db : {"+", "-"}) {
        EXPECT_EQ(scalar("SELECT in_price FROM ic_t_flow WHERE db_no = :db", {{"db", Value(db)}})
                      .toDecimal(),
                  Decimal(2))
            << db;
    }
    // The receiving row's cost follows the sender's 4.8, not the line's 2.
    EXPECT_EQ(costOf("000002", "I1"), "4.8");
}

}  // namespace
}  // namespace host::app
