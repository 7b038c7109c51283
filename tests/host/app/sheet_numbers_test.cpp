#include "host/services/sheet_numbers.h"

#include <cctype>
#include <set>
#include <thread>

#include "app_fixture.h"
#include "host/db/busy.h"
#include "host/db/fault_injector.h"

using host::db::kSqlFailed;
using host::db::kSqlOk;

namespace host::app {
namespace {

using testing::AppTest;
using testing::at;

class SheetNumbersTest : public AppTest {};

TEST_F(SheetNumbersTest, FormatKindDaySerial) {
    const std::string first = host_->gfunc.pub_f_get_sheeno("PI");
    EXPECT_EQ(first, "PI260314000001");
    EXPECT_EQ(first.size(), 14u);
    ASSERT_EQ(sqlca_->commit(), kSqlOk);
    EXPECT_EQ(host_->gfunc.pub_f_get_sheeno("PI"), "PI260314000002");
    EXPECT_EQ(host_->gfunc.pub_f_get_sheeno("pd"), "PD260314000001");  // own counter per kind
    ASSERT_EQ(sqlca_->commit(), kSqlOk);
    clock_.set(at("2026-03-15 00:00:01"));
    EXPECT_EQ(host_->gfunc.pub_f_get_sheeno("PI"), "PI260315000001");  // a new day starts at 1
    ASSERT_EQ(sqlca_->commit(), kSqlOk);
}

TEST_F(SheetNumbersTest, BadKindsGetNoNumber) {
    for (const char* kind : {"", "P", "PIX", "P'", "a b"}) {
        EXPECT_EQ(host_->gfunc.pub_f_get_sheeno(kind), "") << kind;
    }
}

TEST_F(SheetNumbersTest, NumberOfARolledBackSaveIsGivenAgain) {
    ASSERT_EQ(host_->gfunc.pub_f_get_sheeno("IO"), "IO260314000001");
    EXPECT_TRUE(sqlca_->inTransaction());
    sqlca_->rollback();
    EXPECT_EQ(host_->gfunc.pub_f_get_sheeno("IO"), "IO260314000001");
    ASSERT_EQ(sqlca_->commit(), kSqlOk);
}

TEST_F(SheetNumbersTest, SerialsOfADayRunOut) {
    sql("INSERT INTO sys_t_sheet_no (sheet_kind, prefix, last_no) VALUES ('KO', '260314', 999998)");
    EXPECT_EQ(host_->gfunc.pub_f_get_sheeno("KO"), "KO260314999999");
    ASSERT_EQ(sqlca_->commit(), kSqlOk);
    EXPECT_EQ(host_->gfunc.pub_f_get_sheeno("KO"), "");
    EXPECT_EQ(sqlca_->sqlcode(), kSqlFailed);
    EXPECT_EQ(sqlca_->sqlerrtext(), "2026-03-14 的领用单号已用完，不能再编号！");
    sqlca_->rollback();
    // The last number stored, its counter lost: used up as well.
    sql("INSERT INTO ic_t_check_master (sheet_no, approve_flag) VALUES ('PD260314999999', '0')");
    const Result<std::string> none = host_->gfunc.drawSheetNumber("PD");
    EXPECT_FALSE(none.ok());
    EXPECT_EQ(none.message(), "2026-03-14 的盘点录入单号已用完，不能再编号！");
    sqlca_->rollback();
}

// Numbers stored without their counter (taken over from other data, or the
// counter row lost): the next number of each kind passes over the highest
// stored in the kind's own header table, and the save that writes it there
// goes through.
TEST_F(SheetNumbersTest, StoredNumbersArePassedOver) {
    struct Case {
        const char* kind;
        const char* table;
        const char* stored;
        const char* next;
        const char* afterLoss;  // once the counter row is lost
    };
    const Case cases[] = {
        {"PI", "ic_t_inout_store_master", "PI260314000007", "PI260314000008", "PI260314000009"},
        {"GI", "ic_t_inout_store_master", "GI260314000080", "GI260314000081", "GI260314000082"},
        {"IO", "ic_t_inout_store_master", "IO260314000002", "IO260314000003", "IO260314000004"},
        {"PD", "ic_t_check_master", "PD260314000041", "PD260314000042", "PD260314000043"},
        {"PO", "co_t_order_main", "PO260314000003", "PO260314000004", "PO260314000005"},
    };
    // Not numbers of the day of PI: another day, a letter among the digits,
    // another length, another kind.
    sql("INSERT INTO ic_t_inout_store_master (sheet_no, approve_flag) VALUES "
        "('PI260315000090', '0'), ('PI26031400009X', '0'), ('PI26031400095', '0'), "
        "('PA260314000099', '0')");
    // A longer one: SQLite keeps it, a server refuses it (the column holds 14).
    if (!testing_support::onServer())
        sql("INSERT INTO ic_t_inout_store_master (sheet_no, approve_flag) VALUES "
            "('PI2603140000950', '0')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        sql(std::string("INSERT INTO ") + c.table + " (sheet_no, approve_flag) VALUES ('" +
            c.stored + "', '0')");
        const std::string next = host_->gfunc.pub_f_get_sheeno(c.kind);
        EXPECT_EQ(next, c.next) << sqlca_->sqlerrtext();
        EXPECT_EQ(sqlca_->execute(std::string("INSERT INTO ") + c.table +
                                      " (sheet_no, approve_flag) VALUES (:no, '0')",
                                  {{"no", Value(next)}}),
                  db::kSqlOk)
            << sqlca_->sqlerrtext();
        ASSERT_EQ(sqlca_->commit(), kSqlOk);
    }
    // The counter rows lost with the documents saved: the next save of each
    // kind takes the next free number.
    sql("DELETE FROM sys_t_sheet_no");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(host_->gfunc.pub_f_get_sheeno(c.kind), c.afterLoss);
        ASSERT_EQ(sqlca_->commit(), kSqlOk);
    }
    // A counter ahead of the stored numbers keeps its lead.
    sql("UPDATE sys_t_sheet_no SET last_no = 50 WHERE sheet_kind = 'PI'");
    EXPECT_EQ(host_->gfunc.pub_f_get_sheeno("PI"), "PI260314000051");
    ASSERT_EQ(sqlca_->commit(), kSqlOk);
}

// The highest stored number of a day is read from the key's index, from its
// top end, never by a scan of the table.
TEST_F(SheetNumbersTest, StoredNumbersAreReadFromTheKeyIndex) {
    if (testing_support::onServer()) GTEST_SKIP() << "reads SQLite's query plan";
    for (const char* kind : {"PI", "PD", "PO"}) {
        const std::string_view table = services::SheetNumbers::headerTable(kind);
        SCOPED_TRACE(std::string(table));
        db::Cursor plan = sqlca_->declare("EXPLAIN QUERY PLAN " +
                                          services::SheetNumbers::highestStoredSql(table));
        ASSERT_EQ(plan.open({{"low", Value("PI260314000000")},
                             {"below", Value("PI260314:")},
                             {"length", Value(int64_t{14})}}),
                  db::kSqlOk)
            << sqlca_->sqlerrtext();
        std::string steps;
        std::vector<Value> r;
        while (plan.fetch(r) == db::kSqlOk) steps += r.back().toString() + "\n";
        plan.close();
        EXPECT_NE(steps.find("SEARCH"), std::string::npos) << steps;
        EXPECT_NE(steps.find("INDEX"), std::string::npos) << steps;
        EXPECT_EQ(steps.find("SCAN"), std::string::npos) << steps;
        EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
    }
    EXPECT_EQ(services::SheetNumbers::headerTable("XX"), "");
}

// Drawing a number under a failure at each statement of its unit of work,
// COMMIT included: no number is given, the status says so, and the counter
// is as it was once the caller rolls back; the next draw gives the number.
TEST_F(SheetNumbersTest, FailureAtEveryStatementGivesNoNumber) {
    sql("INSERT INTO sys_t_sheet_no (sheet_kind, prefix, last_no) VALUES ('PI', '260314', 6)");
    int failures = 0;
    bool commitFailed = false;
    for (int n = 1; n < 10; ++n) {
        SCOPED_TRACE("statement " + std::to_string(n));
        const int before = sqlca_->faults().failuresInjected();
        sqlca_->faults().failNthUnitStatement(n);
        std::string no = host_->gfunc.pub_f_get_sheeno("PI");
        if (!no.empty() && sqlca_->commit() != host::db::kSqlOk) no.clear();
        const bool injected = sqlca_->faults().failuresInjected() > before;
        sqlca_->faults().clear();
        if (!injected) {
            EXPECT_EQ(no, "PI260314000007");
            break;
        }
        ++failures;
        const bool atCommit = sqlca_->faults().lastFailed() == "COMMIT";
        commitFailed = commitFailed || atCommit;
        EXPECT_EQ(no, "");
        EXPECT_EQ(sqlca_->sqlcode(), kSqlFailed);
        // The numbering's own failure says so first, the database's text
        // after it (the commit is the caller's).
        if (!atCommit) {
            EXPECT_EQ(sqlca_->sqlerrtext(),
                      std::string("读取单号失败！\r\n") + db::FaultInjector::kInjectedText);
        }
        sqlca_->rollback();
        EXPECT_FALSE(sqlca_->inTransaction());
        EXPECT_EQ(sqlca_->selectValue("SELECT last_no FROM sys_t_sheet_no WHERE sheet_kind = 'PI'")
                      .value()
                      .value_or(host::Value())
                      .toInteger(),
                  6);
    }
    // The stored numbers' read, the counter's raise, its read, COMMIT.
    EXPECT_EQ(failures, 4);
    EXPECT_TRUE(commitFailed);
}

// Two workstations drawing numbers of one kind at the same time, each in its
// own transaction that it commits: no number is given twice.
TEST_F(SheetNumbersTest, UniqueAcrossTwoConnections) {
    constexpr int kEach = 40;
    std::vector<std::string> drawn[2];
    std::string errors[2];
    auto workstation = [&](int w) {
        auto tx = testing::openDatabase(path_);
        if (!tx) return;
        services::SheetNumbers numbers(*tx);
        const Date day{2026, 3, 14};
        for (int i = 0; i < kEach; ++i) {
            std::string no = numbers.draw("PI", day).valueOr(std::string());
            if (no.empty()) {
                errors[w] = tx->sqlerrtext();
                tx->rollback();
                return;
            }
            // Something else written in the same unit of work before the commit.
            tx->execute(
                "INSERT INTO ic_t_inout_store_master (sheet_no, approve_flag) "
                "VALUES (:no, '0')",
                {{"no", Value(no)}});
            if (tx->sqlcode() != host::db::kSqlOk || tx->commit() != host::db::kSqlOk) {
                errors[w] = tx->sqlerrtext();
                tx->rollback();
                return;
            }
            drawn[w].push_back(no);
        }
    };
    std::thread a(workstation, 0), b(workstation, 1);
    a.join();
    b.join();
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    std::set<std::string> all(drawn[0].begin(), drawn[0].end());
    all.insert(drawn[1].begin(), drawn[1].end());
    EXPECT_EQ(drawn[0].size() + drawn[1].size(), 2u * kEach);
    EXPECT_EQ(all.size(), 2u * kEach);
    EXPECT_EQ(*all.rbegin(), "PI260314000080");
    EXPECT_EQ(count("ic_t_inout_store_master"), 2 * kEach);
}

// Whether the operator's part of `text` (its first line, the values in
// brackets left out) is Chinese: Chinese characters and no Latin letters.
bool readsChinese(const std::string& text) {
    std::string lead = text.substr(0, text.find('\r'));
    for (size_t open; (open = lead.find('[')) != std::string::npos;)
        lead.erase(open, lead.find(']', open) - open + 1);
    bool chinese = false;
    for (unsigned char c : lead) {
        if (std::isalpha(c)) return false;
        chinese = chinese || (c >= 0xE4 && c <= 0xE9);  // the lead byte of U+4E00..U+9FFF
    }
    return chinese;
}

// Each way drawing a number can fail reaches the operator in Chinese: the
// failure drawn and the transaction's error text, which the windows show.
TEST_F(SheetNumbersTest, EveryFailureTextIsChinese) {
    std::vector<std::string> texts;
    Status last;
    auto failedDraw = [&](std::string_view kind) {
        const Result<std::string> drawn = host_->gfunc.drawSheetNumber(kind);
        EXPECT_FALSE(drawn.ok()) << kind;
        last = drawn.status();
        texts.push_back(drawn.message());
        if (sqlca_->sqlcode() == db::kSqlFailed) {
            EXPECT_EQ(sqlca_->sqlerrtext(), drawn.message());
        }
        sqlca_->rollback();
    };
    failedDraw("P'");
    EXPECT_EQ(texts.back(), "单据类型[P']不能编号！");

    sql("INSERT INTO sys_t_sheet_no (sheet_kind, prefix, last_no) VALUES ('PI', '260314', 999999)");
    failedDraw("PI");
    EXPECT_EQ(texts.back(), "2026-03-14 的验收入库单号已用完，不能再编号！");

    sqlca_->faults().failNthUnitStatement(2);  // the counter's raise
    failedDraw("IO");
    sqlca_->faults().clear();
    EXPECT_EQ(texts.back(), std::string("读取单号失败！\r\n") + db::FaultInjector::kInjectedText);

    // Another workstation holds the database past the busy timeout.
    auto other = testing::openDatabase(path_);
    ASSERT_TRUE(other);
    ASSERT_EQ(other->begin(), db::kSqlOk);
    db::setBusyTimeout(*sqlca_, 50);
    failedDraw("RI");
    ASSERT_EQ(other->rollback(), db::kSqlOk);
    EXPECT_EQ(texts.back(), services::sheet_number_text::kDatabaseBusy);
    EXPECT_TRUE(db::isBusyFailure(last));  // the database's code kept

    for (const std::string& text : texts) EXPECT_TRUE(readsChinese(text)) << text;
}

}  // namespace
}  // namespace host::app
