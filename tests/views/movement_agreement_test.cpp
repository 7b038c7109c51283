// The movement table (host/services/stock_movements.h) and everything that
// reads it agree: the document form's kinds and the count sheet write its
// letters and directions, the approval turns each document into its
// movements, every source definition of both settlements reads exactly the
// movements the table gives the pass it feeds (over a database holding a
// movement of every letter in every direction), and every movement rule
// takes only movements its pass reads, from the source its pass reads.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "documents/sheet_kinds.h"
#include "host/services/approval.h"
#include "host/services/sheet_numbers.h"
#include "host/services/stock_movements.h"
#include "settle_core/movement_rules.h"
#include "settlement/pass_sources.h"
#include "stockcheck/check_texts.h"
#include "supplier/sup_sources.h"
#include "tests/views/view_database.h"

namespace {

using host::Value;
using host::services::Ledger;
using host::services::MovementDirection;
using host::services::MovementOrigin;
using host::services::Pass;
using host::services::PassMovements;
using host::services::StockMovement;
using host::services::stockMovements;

// A movement as a row holds it: its letter and its db_no (0: null).
using Move = std::pair<char, char>;
constexpr char kDirections[] = {'+', '-', 0};

std::string shown(const Move& m) {
    return std::string(1, m.first) + (m.second ? std::string(1, m.second) : "(null)");
}
std::string shown(const std::set<Move>& moves) {
    std::string s;
    for (const Move& m : moves) s += shown(m) + " ";
    return s;
}

// Every letter of the table and one it does not know, in every direction.
std::vector<Move> everyMove() {
    std::vector<Move> moves;
    for (const StockMovement& m : stockMovements())
        for (char d : kDirections) moves.emplace_back(m.letter, d);
    for (char d : kDirections) moves.emplace_back('X', d);
    return moves;
}

// The movements a selection of passes of `ledger` reads.
std::set<Move> selected(Ledger ledger, const std::vector<PassMovements>& passes,
                        bool lotsOnly = false) {
    std::set<Move> out;
    for (const Move& move : everyMove()) {
        const StockMovement* m = host::services::movementOfLetter(move.first);
        if (!m || (lotsOnly && !m->supplierLot)) continue;
        for (const PassMovements& want : passes) {
            if (want.direction != 0 && want.direction != move.second) continue;
            const bool taken = want.edition ? ledger == Ledger::Stock && move.second == '+' &&
                                                  m->stockInEdition == want.pass
                                            : m->pass(ledger, move.second) == want.pass;
            if (taken) out.insert(move);
        }
    }
    return out;
}

TEST(MovementTable, LettersAndKindsAreEachOnce) {
    std::set<char> letters;
    std::set<std::string> kinds;
    for (const StockMovement& m : stockMovements()) {
        EXPECT_TRUE(letters.insert(m.letter).second) << m.letter;
        if (!m.kind.empty()) {
            EXPECT_TRUE(kinds.insert(std::string(m.kind)).second) << m.kind;
        }
        EXPECT_EQ(host::services::movementOfLetter(m.letter), &m);
        // A movement no document of the module makes comes from elsewhere.
        EXPECT_EQ(m.kind.empty(), m.origin == MovementOrigin::Elsewhere) << m.letter;
    }
}

// A code as the stock flow holds it names its movement in either case; an
// empty code, one of several characters and a letter outside the table none.
TEST(MovementTable, ACodeNamesItsMovementByItsLetter) {
    for (const StockMovement& m : stockMovements()) {
        const char lower = static_cast<char>(m.letter - 'A' + 'a');
        EXPECT_EQ(host::services::movementOfLetter(host::services::movementLetter(m.letterText())),
                  &m);
        EXPECT_EQ(host::services::movementLetter(std::string(1, lower)), m.letter);
        EXPECT_EQ(host::services::movementLetter(m.letterText() + "+"), 0) << m.letter;
    }
    EXPECT_EQ(host::services::movementLetter(""), 0);
    EXPECT_EQ(host::services::movementOfLetter(host::services::movementLetter("x")), nullptr);
}

// The document form's eight kinds are the table's stock documents, each
// writing the table's letter and direction; the count sheet's kind is the
// table's count sheet.
TEST(MovementTable, DocumentKindsWriteTheTablesLettersAndDirections) {
    size_t stockDocuments = 0;
    for (const StockMovement& m : stockMovements())
        if (m.origin == MovementOrigin::StockDocument) ++stockDocuments;
    EXPECT_EQ(documents::sheetKinds().size(), stockDocuments);
    for (const documents::SheetKind& kind : documents::sheetKinds()) {
        SCOPED_TRACE(std::string(kind.code));
        const StockMovement* m = host::services::movementOfKind(kind.code);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->origin, MovementOrigin::StockDocument);
        EXPECT_EQ(kind.transNo(), std::string(1, m->letter));
        EXPECT_EQ(kind.dbNo(), m->headerDirection());
        EXPECT_EQ(kind.operatorDirection(), m->direction == MovementDirection::Chosen);
    }
    const StockMovement* count = host::services::movementOfKind(stockcheck::check_text::kSheetKind);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->origin, MovementOrigin::CountSheet);
    EXPECT_EQ(documents::purchaseReceiptLetter(),
              std::string(1, host::services::movementOfKind("PI")->letter));
}

// The numbering names each kind as its window does and finds its numbers in
// the header table the window saves it to.
TEST(MovementTable, TheNumberingKnowsEachKindsNameAndTable) {
    using host::services::SheetNumbers;
    for (const documents::SheetKind& kind : documents::sheetKinds()) {
        EXPECT_EQ(SheetNumbers::documentName(kind.code), kind.name) << kind.code;
        EXPECT_EQ(SheetNumbers::headerTable(kind.code), "ic_t_inout_store_master") << kind.code;
    }
    EXPECT_EQ(SheetNumbers::documentName(stockcheck::check_text::kSheetKind),
              stockcheck::check_text::kSheetName);
    EXPECT_EQ(SheetNumbers::headerTable(stockcheck::check_text::kSheetKind), "ic_t_check_master");
}

class MovementDatabase : public ::testing::Test {
  protected:
    void SetUp() override {
        tx_ = views_test::openSchemaDatabase();
        ASSERT_TRUE(tx_);
    }
    views_test::SchemaDatabase tx_;
};

// Each stock document and count sheet, approved, gives the movements of its
// kind: its letter, in its direction (a transfer both, an other movement the
// one the operator chose, a count the sign of its difference).
TEST_F(MovementDatabase, TheApprovalWritesEachKindsMovements) {
    views_test::runScript(*tx_,
                          "INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES "
                          "('0001', '总仓'), ('0002', '一店');");
    int serial = 0;
    auto approve = [&](const std::string& table, const std::string& sheet) {
        host::services::Approval approval(*tx_, views_test::testClock(), "1001");
        const host::Status done = approval.approve(sheet, table);
        EXPECT_TRUE(done) << sheet << ": " << done.message();
        std::set<Move> written;
        auto st = tx_->prepare("SELECT trans_no, db_no FROM ic_t_flow WHERE voucher_no = ?");
        st.bindText(1, sheet);
        while (st.step() == host::db::kSqlOk)
            written.emplace(st.columnText(0)[0], st.columnText(1)[0]);
        st.reset();
        return written;
    };
    for (const StockMovement& m : stockMovements()) {
        SCOPED_TRACE(std::string(1, m.letter));
        if (m.origin == MovementOrigin::CountSheet) {
            // A gain on one line, a loss on another.
            const std::string sheet = std::string(m.kind) + std::to_string(++serial);
            views_test::runScript(
                *tx_,
                "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no) VALUES ('" +
                    sheet +
                    "', '0', '0001');"
                    "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, stock_qty, "
                    "in_price, sale_price) VALUES ('" +
                    sheet + "', '6901', 5, 3, 1, 2), ('" + sheet + "', '6902', 1, 3, 1, 2);");
            EXPECT_EQ(approve("ic_t_check_master", sheet),
                      (std::set<Move>{{m.letter, '+'}, {m.letter, '-'}}));
            continue;
        }
        if (m.origin != MovementOrigin::StockDocument) continue;
        const std::vector<char> chosen = m.direction == MovementDirection::Chosen
                                             ? std::vector<char>{'+', '-'}
                                             : std::vector<char>{0};
        for (char own : chosen) {
            const std::string sheet = std::string(m.kind) + std::to_string(++serial);
            const std::string dbNo = own ? std::string(1, own) : std::string(m.headerDirection());
            views_test::runScript(
                *tx_,
                "INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, branch_no, "
                "d_branch_no, supcust_no, approve_flag) VALUES ('" +
                    sheet + "', '" + std::string(1, m.letter) + "', '" + dbNo +
                    "', '0001', '0002', 'S001', '0');"
                    "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, "
                    "orgi_price, sub_amount) VALUES ('" +
                    sheet + "', '6901', 2, 1, 2, 2);");
            std::set<Move> expected;
            switch (m.direction) {
                case MovementDirection::In:
                    expected = {{m.letter, '+'}};
                    break;
                case MovementDirection::Out:
                    expected = {{m.letter, '-'}};
                    break;
                case MovementDirection::Chosen:
                    expected = {{m.letter, own}};
                    break;
                case MovementDirection::Transfer:
                    expected = {{m.letter, '+'}, {m.letter, '-'}};
                    break;
                case MovementDirection::Counted:
                    break;
            }
            EXPECT_EQ(approve("ic_t_inout_store_master", sheet), expected) << sheet;
        }
    }
}

// The cost price the table's arrival cost gives 0002, which holds 2 pieces at
// 4 (`held`) or no row, after an arrival of 2 at the line price 2 (from 0001
// at 3 for a transfer; an item whose purchase price is 7).
std::string expectedArrivalCost(const StockMovement& m, bool arrives, bool held) {
    using host::services::ArrivalCost;
    if (!arrives) return held ? "4" : "null";
    switch (m.arrivalCost) {
        case ArrivalCost::SenderCost:
            return held ? "3.5" : "3";
        case ArrivalCost::MovingAverage:
        case ArrivalCost::PricedAverage:
            return held ? "3" : "2";
        case ArrivalCost::LinePrice:
            return held ? "4" : "2";
        case ArrivalCost::KnownCost:
            return held ? "4" : "7";
        case ArrivalCost::None:
            break;
    }
    return held ? "4" : "null";
}

// The document (or count sheet) `sheet` of movement `m` bringing 2 pieces
// into 0002 at 2, in direction `own` where the operator chooses it.
std::string arrivalDocument(const StockMovement& m, char own, bool held, const std::string& sheet) {
    std::string sql = "DELETE FROM ic_t_branch_stock WHERE branch_no = '0002';";
    if (held)
        sql +=
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) "
            "VALUES ('0002', '6901', 2, 4);";
    if (m.origin == MovementOrigin::CountSheet)
        return sql + "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no) VALUES ('" +
               sheet +
               "', '0', '0002');"
               "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, stock_qty, "
               "in_price) VALUES ('" +
               sheet + "', '6901', " + (held ? "4, 2" : "2, 0") + ", 2);";
    const bool transfer = m.direction == MovementDirection::Transfer;
    const std::string dbNo = own ? std::string(1, own) : std::string(m.headerDirection());
    return sql +
           "INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, branch_no, "
           "d_branch_no, approve_flag) VALUES ('" +
           sheet + "', '" + m.letterText() + "', '" + dbNo + "', '" + (transfer ? "0001" : "0002") +
           "', '0002', '0');"
           "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, "
           "valid_price) VALUES ('" +
           sheet + "', '6901', 2, 2);";
}

// Each kind's approval moves the cost price of the receiving warehouse by the
// table's arrival cost. Into a warehouse that did not hold the item: at the
// line's price (2), at the sending warehouse's cost (3) for a transfer, at
// the item's purchase price (7) for goods whose price is no cost (a customer
// return); what goes out, and a kind whose arrivals have no cost rule, leaves
// it unknown. Into 2 pieces held at 4: goods that come with a cost average
// with them (a receipt and an other receipt at 2 give 3, a transfer at the
// sender's 3 gives 3.5), a count's gain and a customer return keep 4.
TEST_F(MovementDatabase, TheApprovalCostsEachKindsArrivalsByTheTable) {
    views_test::runScript(*tx_,
                          "INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES "
                          "('0001', '总仓'), ('0002', '一店');"
                          "INSERT INTO bi_t_item_info (item_no, item_name, price) VALUES "
                          "('6901', '饼干', 7);"
                          "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, "
                          "cost_price) VALUES ('0001', '6901', 100, 3);");
    int serial = 0;
    for (const bool held : {false, true}) {
        for (const StockMovement& m : stockMovements()) {
            if (m.origin == MovementOrigin::Elsewhere) continue;
            const std::vector<char> directions = m.direction == MovementDirection::Chosen
                                                     ? std::vector<char>{'+', '-'}
                                                     : std::vector<char>{0};
            for (char own : directions) {
                SCOPED_TRACE(std::string(1, m.letter) + (own ? std::string(1, own) : "") +
                             (held ? " into 2 at 4" : " into none"));
                const std::string sheet = std::string(m.kind) + "C" + std::to_string(++serial);
                views_test::runScript(*tx_, arrivalDocument(m, own, held, sheet));
                host::services::Approval approval(*tx_, views_test::testClock(), "1001");
                const host::Status done = approval.approve(
                    sheet, m.origin == MovementOrigin::CountSheet ? "ic_t_check_master"
                                                                  : "ic_t_inout_store_master");
                ASSERT_TRUE(done) << sheet << ": " << done.message();
                const bool arrives = m.direction != MovementDirection::Out && own != '-';
                const Value cost =
                    tx_->selectValue(
                           "SELECT cost_price FROM ic_t_branch_stock WHERE branch_no = '0002'")
                        .value()
                        .value_or(host::Value());
                EXPECT_EQ(cost.isNull() ? "null" : cost.toDecimal()->normalized().toString(),
                          expectedArrivalCost(m, arrives, held));
            }
        }
    }
}

// A database holding one approved movement of every letter in every
// direction: a stock-flow row and a stock document each, told apart by their
// quantity. Item 6901 is supplier S001's, 6902 supplier S002's; the flow
// names supplier S001 on every row, so a one-supplier scan of S001 takes
// 6902's rows only where the movement is a lot of the supplier the flow
// names.
class SourceDefinitions : public MovementDatabase {
  protected:
    void SetUp() override {
        MovementDatabase::SetUp();
        std::string sql =
            "INSERT INTO bi_t_item_info (item_no, item_name, sup_no) VALUES "
            "('6901', '饼干', 'S001'), ('6902', '毛巾', 'S002');";
        int qty = 0;
        for (const char* item : {"6901", "6902"}) {
            for (const Move& move : everyMove()) {
                ++qty;
                const std::string letter(1, move.first);
                const std::string dbNo =
                    move.second ? "'" + std::string(1, move.second) + "'" : std::string("NULL");
                const std::string sheet = "S" + std::to_string(qty);
                sql +=
                    "INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, item_no, "
                    "supcust_no, oper_date, real_qty, in_price, sale_price, sheet_amount) "
                    "VALUES ('" +
                    sheet + "', '" + letter + "', " + dbNo + ", '0001', '" + item +
                    "', 'S001', '2024-03-10 09:00:00', " + std::to_string(qty) +
                    ", 1, 2, 1);"
                    "INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, "
                    "branch_no, supcust_no, approve_flag, oper_date) VALUES ('" +
                    sheet + "', '" + letter + "', " + dbNo +
                    ", '0001', 'S001', '1', '2024-03-10 09:00:00');"
                    "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, "
                    "valid_price, sub_amount) VALUES ('" +
                    sheet + "', '" + item + "', " + std::to_string(qty) + ", 1, 1);";
                rows_[qty] = {std::string(item), move};
            }
        }
        views_test::runScript(*tx_, sql);
    }

    // The movements of item `item` (both items: "") that the definition
    // `view` reads with `moves` (and `lots`) bound, by the quantity of its
    // rows.
    std::set<Move> read(const std::string& view, const std::string& moves,
                        const std::string& lots = "[]", const std::string& item = "") {
        auto found = views_test::registry().load(view);
        EXPECT_TRUE(found) << found.message();
        if (!found) return {};
        const auto& def = *found;
        int qtyColumn = -1;
        for (const char* name : {"real_qty", "in_qty"})
            if (qtyColumn < 0) qtyColumn = def->columnIndex(name);
        EXPECT_GE(qtyColumn, 0) << view << " has no quantity";
        auto st = tx_->prepare(def->sql);
        EXPECT_TRUE(st.valid()) << view << ": " << tx_->sqlerrtext();
        st.bindAll({{"ad_from", Value("2024-03-01 00:00:00")},
                    {"ad_to", Value("2024-03-31 23:59:59")},
                    {"as_supno", Value("S001")},
                    {"as_items", Value(R"(["6901","6902"])")},
                    {"as_moves", Value(moves)},
                    {"as_lots", Value(lots)}});
        std::set<Move> out;
        host::db::SqlCode rc = host::db::kSqlOk;
        while ((rc = st.step()) == host::db::kSqlOk) {
            const auto it = rows_.find(std::stoi(std::string(st.columnText(qtyColumn))));
            EXPECT_NE(it, rows_.end()) << view;
            if (it != rows_.end() && (item.empty() || it->second.first == item))
                out.insert(it->second.second);
        }
        EXPECT_EQ(rc, host::db::kSqlNotFound) << view << ": " << tx_->sqlerrtext();
        st.reset();
        return out;
    }

    std::map<int, std::pair<std::string, Move>> rows_;  // quantity -> item, movement
};

constexpr uint8_t kForms[] = {settle::kDaily, settle::kPeriod, settle::kPeriodEdition};
constexpr Pass kStockFlowPasses[] = {Pass::Receipts, Pass::Issues, Pass::Transfers, Pass::Checks};

TEST_F(SourceDefinitions, EachSettlementPassReadsTheTablesMovements) {
    for (uint8_t form : kForms) {
        for (Pass pass : kStockFlowPasses) {
            const std::string view(settlement::passSource(pass, form));
            SCOPED_TRACE(view + " form " + std::to_string(form));
            const std::set<Move> expected =
                selected(Ledger::Stock, settlement::passMovements(pass, form));
            EXPECT_FALSE(expected.empty());
            const std::set<Move> got =
                read(view, settlement::passMovementCodes(pass, form), "[]", "6901");
            EXPECT_EQ(got, expected) << "read " << shown(got) << "\nwanted " << shown(expected);
        }
    }
}

TEST_F(SourceDefinitions, EachSupplierSourceReadsTheTablesMovements) {
    std::vector<PassMovements> flowPasses;
    for (supplier::Source s : supplier::kSources)
        if (supplier::readsFlow(s)) flowPasses.push_back({supplier::passOf(s)});
    const std::set<Move> flow = selected(Ledger::Supplier, flowPasses);
    const std::set<Move> lots = selected(Ledger::Supplier, flowPasses, true);
    EXPECT_FALSE(lots.empty());
    EXPECT_EQ(read(supplier::sourceDefinition(supplier::Source::Pi, false), supplier::flowMoves()),
              flow);
    // One supplier: every movement of its items, and of another supplier's
    // items its own lots.
    const std::string one = supplier::sourceDefinition(supplier::Source::Pi, true);
    EXPECT_EQ(read(one, supplier::flowMoves(), supplier::flowMoves(true), "6901"), flow);
    EXPECT_EQ(read(one, supplier::flowMoves(), supplier::flowMoves(true), "6902"), lots);
    for (supplier::Source s : {supplier::Source::In, supplier::Source::Rtn}) {
        const std::string view = supplier::sourceDefinition(s, false);
        SCOPED_TRACE(view);
        EXPECT_EQ(read(view, supplier::sourceMoves(s)),
                  selected(Ledger::Supplier, {{supplier::passOf(s)}}));
    }
    // The reads of the sharing take the movements of the source whose rows
    // they complete.
    const struct {
        const char* view;
        supplier::Source source;
        bool lotsOnly;
    } kShareReads[] = {
        {"st_d_sup_src_share_receipts", supplier::Source::Pi, false},
        {"st_d_sup_src_share_gifts", supplier::Source::In, true},
        {"st_d_sup_src_share_returns", supplier::Source::Rtn, false},
        {"st_d_sup_src_share_pos", supplier::Source::Pos, false},
    };
    for (const auto& share : kShareReads) {
        SCOPED_TRACE(share.view);
        const std::set<Move> expected =
            selected(Ledger::Supplier, {{supplier::passOf(share.source)}}, share.lotsOnly);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(read(share.view, supplier::sourceMoves(share.source, share.lotsOnly)), expected);
    }
}

// No source definition of the settlements names a letter of its own: each
// takes its movements as the bound list.
TEST(SourceDefinitionText, NoSourceNamesALetterOfItsOwn) {
    for (const std::string& name : views_test::registry().names()) {
        if (!name.starts_with("st_d_jxc_settle_") && !name.starts_with("st_d_sup_src_")) continue;
        auto found = views_test::registry().load(name);
        ASSERT_TRUE(found) << found.message();
        const std::string& sql = (*found)->sql;
        SCOPED_TRACE(name);
        if (sql.find("trans_no IN") != std::string::npos) {
            EXPECT_NE(sql.find(":as_moves"), std::string::npos);
        }
        for (const char* literal :
             {"trans_no = '", "trans_no IN ('", "trans_no <> '", "trans_no NOT IN ('"})
            EXPECT_EQ(sql.find(literal), std::string::npos) << literal;
    }
}

// In every form of the stock ledger each movement of the stock flow, in
// either direction, is posted by exactly one pass: the first rule of a pass
// that takes a row it reads applies. So the "+" movements the table gives a
// pass in the "vrlq" edition's period form (the transfers in, to the
// receipts) are posted there and nowhere else.
TEST(MovementRules, EachFormPostsEveryFlowMovementOnce) {
    for (uint8_t form : kForms) {
        std::map<Move, int> posted;
        for (Pass pass : kStockFlowPasses) {
            for (const Move& move :
                 selected(Ledger::Stock, settlement::passMovements(pass, form))) {
                for (const settle::MovementRule& rule : settle::movementRules()) {
                    if (rule.ledger != Ledger::Stock || rule.pass != pass ||
                        !rule.takes(move.first, move.second, form))
                        continue;
                    if (rule.count > 0) ++posted[move];
                    break;
                }
            }
        }
        for (const StockMovement& m : stockMovements())
            for (char d : {'+', '-'}) {
                if (m.pass(Ledger::Stock, d) == Pass::PointOfSale) continue;
                const Move move{m.letter, d};
                EXPECT_EQ(posted[move], 1) << shown(move) << " in form " << int(form);
            }
        const bool edition = form == settle::kPeriodEdition;
        for (const StockMovement& m : stockMovements())
            if (m.stockInEdition != Pass::None) {
                const std::set<Move> read =
                    selected(Ledger::Stock, settlement::passMovements(m.stockInEdition, form));
                EXPECT_EQ(read.count(Move{m.letter, '+'}), edition ? 1U : 0U) << m.letter;
            }
    }
}

// Every rule takes only movements its pass's source reads in the forms the
// rule holds in, and names that source; every pass the table counts a
// movement in has a source in each ledger.
TEST(MovementRules, TakeOnlyWhatTheirPassReads) {
    for (const settle::MovementRule& rule : settle::movementRules()) {
        SCOPED_TRACE(std::string(rule.source) + " " + std::string(rule.letters));
        if (rule.ledger == Ledger::Stock) {
            for (uint8_t form : kForms) {
                if (!(rule.forms & form)) continue;
                EXPECT_EQ(rule.source, settlement::passSource(rule.pass, form)) << int(form);
                const std::set<Move> read =
                    selected(Ledger::Stock, settlement::passMovements(rule.pass, form));
                for (char letter : rule.letters) {
                    bool taken = false;
                    for (const Move& m : read)
                        taken = taken || (m.first == letter &&
                                          (rule.direction == 0 || rule.direction == m.second));
                    EXPECT_TRUE(taken) << letter << " in form " << int(form);
                }
            }
            continue;
        }
        bool placed = false;
        for (supplier::Source s : supplier::kSources) {
            if (supplier::passOf(s) != rule.pass) continue;
            placed = true;
            EXPECT_EQ(rule.source, std::string(supplier::sourceDefinition(s, false)));
        }
        EXPECT_TRUE(placed);
        const std::set<Move> read = selected(Ledger::Supplier, {{rule.pass}});
        for (char letter : rule.letters) {
            bool taken = false;
            for (const Move& m : read) taken = taken || m.first == letter;
            EXPECT_TRUE(taken) << letter;
        }
    }
    std::set<Pass> counted[2];
    for (const StockMovement& m : stockMovements())
        for (char d : {'+', '-'}) {
            counted[0].insert(m.pass(Ledger::Stock, d));
            counted[1].insert(m.pass(Ledger::Supplier, d));
        }
    for (Pass pass : counted[0])
        for (uint8_t form : kForms) EXPECT_NO_THROW((void)settlement::passSource(pass, form));
    for (Pass pass : counted[1]) {
        bool read = false;
        for (supplier::Source s : supplier::kSources) read = read || supplier::passOf(s) == pass;
        EXPECT_TRUE(read) << static_cast<int>(pass);
    }
}

}  // namespace
