// Two workstations editing the same thing: two processes on one database
// file, each with its window open on the same stored receipt, count sheet or
// stock targets. Workstation B opens and changes first; workstation A (the
// other process) opens, changes and saves; then B saves over what it read
// before A's save. Whatever the case, B's save either keeps both changes,
// with every header total equal to the sum of its lines, or is refused with a
// Chinese message saying what the other workstation changed, writing nothing:
// never a silent overwrite. The table says which of the two each case is.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "host/db/transaction.h"
#include "tests/support/database_dump.h"
#include "tests/support/rival_process.h"
#include "tests/support/save_race.h"
#include "tests/writers/workstation_desks.h"

namespace writers_test {
namespace {

// How the later save must end.
enum class Outcome { BothKept, LaterRefused };

struct TwoWorkstationsCase {
    const char* name;
    std::function<std::unique_ptr<Desk>(const std::string& path, bool seeds)> desk;
    std::function<void(Desk&)> changeA;  // the first to save
    std::function<void(Desk&)> changeB;  // read before A saved, saves after
    Outcome outcome;
    Stored keptA;         // A's change, stored whatever the outcome
    Stored keptB;         // B's change, stored when both are kept
    const char* saidToB;  // part of the refusal B is shown
};

void PrintTo(const TwoWorkstationsCase& c, std::ostream* os) {
    *os << c.name;
}

template <class D>
std::unique_ptr<Desk> make(const std::string& path, bool seeds) {
    return std::make_unique<D>(path, seeds);
}

const TwoWorkstationsCase kCases[] = {
    {"ReceiptSameLine",
     make<ReceiptDesk>,
     [](Desk& d) { d.type("I001", "in_qty", "11"); },
     [](Desk& d) { d.type("I001", "in_qty", "12"); },
     Outcome::LaterRefused,
     {"SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'I001'", "11"},
     {nullptr, nullptr},
     "单号 PI2603140001 已被其他工作站修改"},
    {"ReceiptOtherLines",
     make<ReceiptDesk>,
     [](Desk& d) { d.type("I001", "in_qty", "11"); },
     [](Desk& d) { d.type("I002", "in_qty", "5"); },
     Outcome::LaterRefused,
     {"SELECT total_amount FROM ic_t_inout_store_master", "47.5"},
     {"SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'I002'", "5"},
     "单号 PI2603140001 已被其他工作站修改"},
    {"CountSheetSameLine",
     make<CountDesk>,
     [](Desk& d) { d.type("I001", "real_qty", "9"); },
     [](Desk& d) { d.type("I001", "real_qty", "7"); },
     Outcome::LaterRefused,
     {"SELECT real_qty FROM ic_t_check_detail WHERE item_no = 'I001'", "9"},
     {nullptr, nullptr},
     "第1行（商品编码 I001）已被其他工作站修改：“实盘数量”由4改为9"},
    {"CountSheetOtherLines",
     make<CountDesk>,
     [](Desk& d) { d.type("I001", "real_qty", "9"); },
     [](Desk& d) { d.type("I002", "real_qty", "6"); },
     Outcome::BothKept,
     {"SELECT real_qty FROM ic_t_check_detail WHERE item_no = 'I001'", "9"},
     {"SELECT real_qty FROM ic_t_check_detail WHERE item_no = 'I002'", "6"},
     nullptr},
    {"StockTargetSameCell",
     make<TargetDesk>,
     [](Desk& d) { d.type("000001/I001", "max_qty", "15"); },
     [](Desk& d) { d.type("000001/I001", "max_qty", "25"); },
     Outcome::LaterRefused,
     {"SELECT max_qty FROM ic_t_branch_stock_target WHERE branch_no = '000001' AND item_no = "
      "'I001'",
      "15"},
     {nullptr, nullptr},
     "（仓库 000001，商品编码 I001）已被其他工作站修改：“最大库存量”由20改为15"},
    // Merged, the two would store a minimum above the maximum.
    {"StockTargetSameLineOtherCell",
     make<TargetDesk>,
     [](Desk& d) { d.type("000001/I001", "max_qty", "15"); },
     [](Desk& d) { d.type("000001/I001", "min_qty", "18"); },
     Outcome::LaterRefused,
     {"SELECT max_qty FROM ic_t_branch_stock_target WHERE branch_no = '000001' AND item_no = "
      "'I001'",
      "15"},
     {nullptr, nullptr},
     "“最大库存量”由20改为15"},
    {"StockTargetDeletedThenEdited",
     make<TargetDesk>,
     [](Desk& d) { d.remove("000001/I001"); },
     [](Desk& d) { d.type("000001/I001", "max_qty", "25"); },
     Outcome::LaterRefused,
     {"SELECT count(*) FROM ic_t_branch_stock_target WHERE branch_no = '000001' AND item_no = "
      "'I001'",
      "0"},
     {nullptr, nullptr},
     "（仓库 000001，商品编码 I001）已被其他工作站删除"},
    {"StockTargetEditedThenDeleted",
     make<TargetDesk>,
     [](Desk& d) { d.type("000001/I001", "max_qty", "25"); },
     [](Desk& d) { d.remove("000001/I001"); },
     Outcome::LaterRefused,
     {"SELECT max_qty FROM ic_t_branch_stock_target WHERE branch_no = '000001' AND item_no = "
      "'I001'",
      "25"},
     {nullptr, nullptr},
     "已被其他工作站修改：“最大库存量”由20改为25"},
    {"StockTargetOtherLines",
     make<TargetDesk>,
     [](Desk& d) { d.type("000001/I001", "max_qty", "15"); },
     [](Desk& d) { d.type("000002/I001", "max_qty", "12"); },
     Outcome::BothKept,
     {"SELECT max_qty FROM ic_t_branch_stock_target WHERE branch_no = '000001' AND item_no = "
      "'I001'",
      "15"},
     {"SELECT max_qty FROM ic_t_branch_stock_target WHERE branch_no = '000002' AND item_no = "
      "'I001'",
      "12"},
     nullptr},
};

std::string stored(host::db::Transaction& tx, const char* query) {
    const Value v = tx.selectValue(query);
    if (tx.sqlcode() == host::db::kSqlFailed) return "query failed: " + tx.sqlerrtext();
    return testing_support::plain(v);
}

class TwoWorkstations : public ::testing::TestWithParam<TwoWorkstationsCase> {};

TEST_P(TwoWorkstations, LaterSaveKeepsBothOrIsRefusedWritingNothing) {
    const TwoWorkstationsCase& c = GetParam();
    testing_support::DatabaseFile file("two_workstations");
    const std::string path = file.path();
    const std::string messageFile = path + ".message";

    // Workstation B makes the database, opens the thing and changes it.
    std::unique_ptr<Desk> b = c.desk(path, true);
    b->setUp();
    if (HasFatalFailure()) return;
    b->store();
    b->open();
    if (HasFatalFailure()) return b->tearDown();
    c.changeB(*b);
    if (HasFatalFailure()) return b->tearDown();

    // Workstation A, another process on the same file, opens, changes and
    // saves.
    testing_support::RivalProcess a([&](const std::function<void()>& /*ready*/) {
        std::unique_ptr<Desk> desk = c.desk(path, false);
        desk->setUp();
        int rc = 0;
        if (::testing::Test::HasFatalFailure()) rc = 3;
        if (rc == 0) desk->open();
        if (rc == 0 && ::testing::Test::HasFatalFailure()) rc = 4;
        if (rc == 0) c.changeA(*desk);
        if (rc == 0 && ::testing::Test::HasFatalFailure()) rc = 5;
        if (rc == 0 && desk->save() != 1) rc = 6;
        std::ofstream(messageFile) << desk->lastMessage();
        desk->tearDown();
        return rc;
    });
    ASSERT_TRUE(a.started());
    a.waitReady();  // told when A's save has ended
    const int aCode = a.join();
    std::string aMessage;
    std::getline(std::ifstream(messageFile), aMessage, '\0');
    std::filesystem::remove(messageFile);
    ASSERT_EQ(aCode, 0) << "workstation A did not save: " << aMessage;

    host::db::Transaction& tx = b->database();
    const std::string afterA = testing_support::databaseDump(tx);
    EXPECT_EQ(stored(tx, c.keptA.query), c.keptA.value);

    // B saves what it read before A's save.
    const int saved = b->save();
    const std::string message = b->lastMessage();
    EXPECT_FALSE(tx.inTransaction());
    EXPECT_EQ(b->inconsistency(), "");
    // A's change is never overwritten.
    EXPECT_EQ(stored(tx, c.keptA.query), c.keptA.value);
    if (c.outcome == Outcome::BothKept) {
        EXPECT_EQ(saved, 1) << message;
        EXPECT_EQ(stored(tx, c.keptB.query), c.keptB.value);
    } else {
        EXPECT_NE(saved, 1);
        // Nothing of B's save is written, and B is told in Chinese what the
        // other workstation changed and that the save wrote nothing.
        EXPECT_EQ(testing_support::databaseDump(tx), afterA);
        EXPECT_NE(message.find(c.saidToB), std::string::npos) << message;
        EXPECT_NE(message.find("本次保存没有写入任何数据"), std::string::npos) << message;
        EXPECT_NE(message.find("重新"), std::string::npos) << message;
        if (c.keptB.query) {
            EXPECT_NE(stored(tx, c.keptB.query), c.keptB.value);
        }
    }
    b->tearDown();
}

INSTANTIATE_TEST_SUITE_P(EveryEditingWindow, TwoWorkstations, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TwoWorkstationsCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

}  // namespace
}  // namespace writers_test
