// Two workstations editing the same thing: two processes on one database
// file, each with its window open on the same stored receipt, count sheet or
// stock targets. Workstation B opens and changes first; workstation A (the
// other process) opens, changes and saves; then B saves over what it read
// before A's save. Whatever the case, B's save either keeps both changes,
// with every header total equal to the sum of its lines, or is refused with a
// Chinese message saying what the other workstation changed, writing nothing:
// never a silent overwrite. The table says which of the two each case is.
// The same holds for 删单 in B's window (a document another workstation
// changed is not deleted; one it deleted is said to be gone), and when the
// database's -shm index (or with it the -wal log) was deleted under B before
// A opened the database.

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
#include "tests/support/test_database.h"
#include "tests/writers/workstation_desks.h"

using host::db::kSqlOk;

namespace writers_test {
namespace {

// How the later save must end.
enum class Outcome { BothKept, LaterRefused };

// What a workstation does after its change: save, 删单, or approve.
enum class Action { Save, Delete, Approve };

struct TwoWorkstationsCase {
    const char* name;
    std::function<std::unique_ptr<Desk>(const std::string& path, bool seeds)> desk;
    std::function<void(Desk&)> changeA;  // the first to save
    std::function<void(Desk&)> changeB;  // read before A saved, saves after
    Outcome outcome;
    Stored keptA;         // A's change, stored whatever the outcome
    Stored keptB;         // B's change, stored when both are kept
    const char* saidToB;  // part of the refusal B is shown
    Action actA = Action::Save;
    Action actB = Action::Save;
    // Done to the database's files while B has the document open, before A
    // opens it.
    std::function<void(const std::string& path, Desk& b)> meanwhile = nullptr;
    // What the refusal must not name: the stamps the saves write themselves.
    const char* notSaidToB = nullptr;
};

// A clean-up of "temporary" files under workstation B: the -shm index
// (and, with `log`, the -wal log, after what it held was moved into the
// database file).
std::function<void(const std::string&, Desk&)> cleanUp(bool log) {
    return [log](const std::string& path, Desk& b) {
        if (log) {
            ASSERT_EQ(b.database().executeScript("PRAGMA wal_checkpoint(TRUNCATE)"), kSqlOk)
                << b.database().sqlerrtext();
            std::filesystem::remove(path + "-wal");
        }
        std::filesystem::remove(path + "-shm");
    };
}

const char* const kReceiptLine1 =
    "SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'I001'";
const char* const kCountLine1 = "SELECT real_qty FROM ic_t_check_detail WHERE item_no = 'I001'";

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
     "单号 PI2603140001 已被其他工作站修改：第1行（商品编码 I001）“数量”由10改为11，“金额”由25改为"
     "27.5",
     Action::Save,
     Action::Save,
     nullptr,
     "单据日期"},
    {"ReceiptOtherLines",
     make<ReceiptDesk>,
     [](Desk& d) { d.type("I001", "in_qty", "11"); },
     [](Desk& d) { d.type("I002", "in_qty", "5"); },
     Outcome::LaterRefused,
     {"SELECT total_amount FROM ic_t_inout_store_master", "47.5"},
     {"SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'I002'", "5"},
     "单号 PI2603140001 已被其他工作站修改：第1行（商品编码 I001）“数量”由10改为11",
     Action::Save,
     Action::Save,
     nullptr,
     "单据日期"},
    {"CountSheetSameLine",
     make<CountDesk>,
     [](Desk& d) { d.type("I001", "real_qty", "9"); },
     [](Desk& d) { d.type("I001", "real_qty", "7"); },
     Outcome::LaterRefused,
     {"SELECT real_qty FROM ic_t_check_detail WHERE item_no = 'I001'", "9"},
     {nullptr, nullptr},
     "单号 PD260314000001 已被其他工作站修改：第1行（商品编码 I001）“实盘数量”由4改为9"},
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
    // B opened the receipt before the index was deleted: A, opening after,
    // makes a new index, and B is no longer kept from writing at once with A.
    {"ReceiptIndexDeleted",
     make<ReceiptDesk>,
     [](Desk& d) { d.type("I001", "in_qty", "11"); },
     [](Desk& d) { d.type("I002", "in_qty", "5"); },
     Outcome::LaterRefused,
     {kReceiptLine1, "11"},
     {"SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'I002'", "5"},
     "的索引文件",
     Action::Save,
     Action::Save,
     cleanUp(false)},
    {"ReceiptIndexAndLogDeleted",
     make<ReceiptDesk>,
     [](Desk& d) { d.type("I001", "in_qty", "11"); },
     [](Desk& d) { d.type("I002", "in_qty", "5"); },
     Outcome::LaterRefused,
     {kReceiptLine1, "11"},
     {"SELECT in_qty FROM ic_t_inout_store_detail WHERE item_no = 'I002'", "5"},
     "的索引文件",
     Action::Save,
     Action::Save,
     cleanUp(true)},
    {"CountSheetIndexDeleted",
     make<CountDesk>,
     [](Desk& d) { d.type("I001", "real_qty", "9"); },
     [](Desk& d) { d.type("I002", "real_qty", "6"); },
     Outcome::LaterRefused,
     {kCountLine1, "9"},
     {"SELECT real_qty FROM ic_t_check_detail WHERE item_no = 'I002'", "6"},
     "的索引文件",
     Action::Save,
     Action::Save,
     cleanUp(false)},
    // 删单 in a window that read the document before another workstation
    // changed it.
    {"ReceiptStaleDelete",
     make<ReceiptDesk>,
     [](Desk& d) { d.type("I001", "in_qty", "11"); },
     nullptr,
     Outcome::LaterRefused,
     {kReceiptLine1, "11"},
     {nullptr, nullptr},
     "单据已被其他工作站修改，没有删除",
     Action::Save,
     Action::Delete},
    {"CountSheetStaleDelete",
     make<CountDesk>,
     [](Desk& d) { d.type("I001", "real_qty", "9"); },
     nullptr,
     Outcome::LaterRefused,
     {kCountLine1, "9"},
     {nullptr, nullptr},
     "单据已被其他工作站修改，没有删除",
     Action::Save,
     Action::Delete},
    // 删单 and the approval in a window that read the document before
    // another workstation changed its header alone (a receipt's memo, a
    // count sheet's batch).
    {"ReceiptMemoThenStaleDelete",
     make<ReceiptDesk>,
     [](Desk& d) { d.typeHeader("other1", "改过的备注"); },
     nullptr,
     Outcome::LaterRefused,
     {"SELECT other1 FROM ic_t_inout_store_master", "改过的备注"},
     {nullptr, nullptr},
     "单据已被其他工作站修改，没有删除",
     Action::Save,
     Action::Delete},
    {"ReceiptMemoThenStaleApproval",
     make<ReceiptDesk>,
     [](Desk& d) { d.typeHeader("other1", "改过的备注"); },
     nullptr,
     Outcome::LaterRefused,
     {"SELECT other1 FROM ic_t_inout_store_master", "改过的备注"},
     {"SELECT approve_flag FROM ic_t_inout_store_master", "1"},
     "单据已被修改或删除，请重新打开单据后再审核！",
     Action::Save,
     Action::Approve},
    {"CountSheetBatchThenStaleDelete",
     make<CountDesk>,
     [](Desk& d) { d.typeHeader("other", "B2"); },
     nullptr,
     Outcome::LaterRefused,
     {"SELECT meno FROM ic_t_check_master", "B2"},
     {nullptr, nullptr},
     "单据已被其他工作站修改，没有删除",
     Action::Save,
     Action::Delete},
    {"CountSheetBatchThenStaleApproval",
     make<CountDesk>,
     [](Desk& d) { d.typeHeader("other", "B2"); },
     nullptr,
     Outcome::LaterRefused,
     {"SELECT meno FROM ic_t_check_master", "B2"},
     {"SELECT approve_flag FROM ic_t_check_master", "1"},
     "单据已被其他用户修改，请重新打开该单据后再审核！",
     Action::Save,
     Action::Approve},
    // The document another workstation deleted: deleted again, or saved.
    {"ReceiptDeletedElsewhereThenDeleted",
     make<ReceiptDesk>,
     nullptr,
     nullptr,
     Outcome::LaterRefused,
     {"SELECT count(*) FROM ic_t_inout_store_master", "0"},
     {nullptr, nullptr},
     "此单据已被其他工作站删除！",
     Action::Delete,
     Action::Delete},
    {"CountSheetDeletedElsewhereThenDeleted",
     make<CountDesk>,
     nullptr,
     nullptr,
     Outcome::LaterRefused,
     {"SELECT count(*) FROM ic_t_check_master", "0"},
     {nullptr, nullptr},
     "此单据已被其他工作站删除！",
     Action::Delete,
     Action::Delete},
    {"ReceiptDeletedElsewhereThenSaved",
     make<ReceiptDesk>,
     nullptr,
     [](Desk& d) { d.type("I001", "in_qty", "12"); },
     Outcome::LaterRefused,
     {"SELECT count(*) FROM ic_t_inout_store_detail", "0"},
     {nullptr, nullptr},
     "单号 PI2603140001 已被其他工作站删除",
     Action::Delete,
     Action::Save},
    {"CountSheetDeletedElsewhereThenSaved",
     make<CountDesk>,
     nullptr,
     [](Desk& d) { d.type("I001", "real_qty", "7"); },
     Outcome::LaterRefused,
     {"SELECT count(*) FROM ic_t_check_detail", "0"},
     {nullptr, nullptr},
     "单号 PD260314000001 已被其他工作站删除",
     Action::Delete,
     Action::Save},
};

std::string stored(host::db::Transaction& tx, const char* query) {
    const Value v = tx.selectValue(query).value().value_or(host::Value());
    if (tx.sqlcode() == host::db::kSqlFailed) return "query failed: " + tx.sqlerrtext();
    return testing_support::plain(v);
}

class TwoWorkstations : public ::testing::TestWithParam<TwoWorkstationsCase> {};

// The action of a workstation: 1 done.
int act(Desk& d, Action action) {
    switch (action) {
        case Action::Save:
            return d.save();
        case Action::Delete:
            return d.deleteDocument();
        case Action::Approve:
            break;
    }
    return d.approve();
}

TEST_P(TwoWorkstations, LaterSaveKeepsBothOrIsRefusedWritingNothing) {
    const TwoWorkstationsCase& c = GetParam();
    JXC_SKIP_WITHOUT_SERVER();
    // On the server the files of the database are the server's own.
    if (testing_support::onServer() && c.meanwhile) GTEST_SKIP() << "the files of one database";
    testing_support::DatabaseFile file("two_workstations");
    // The database: a file, or on the server an empty database of the
    // test's own that workstation B makes the schema in, both workstations
    // reaching it over TCP on 127.0.0.1.
    std::unique_ptr<testing_support::ServerDatabase> server;
    if (testing_support::onServer())
        server = std::make_unique<testing_support::ServerDatabase>(false);
    const std::string path = server ? server->addressOverTcp() : file.path();
    const std::string messageFile = file.path() + ".message";

    // Workstation A, another process on the same file, forked before B
    // opens anything (it shares none of B's database state, as another
    // program would): when told, it opens, changes and saves (or deletes).
    testing_support::RivalProcess a(
        [&](const std::function<void()>& /*ready*/) {
            std::unique_ptr<Desk> desk = c.desk(path, false);
            desk->setUp();
            int rc = 0;
            if (::testing::Test::HasFatalFailure()) rc = 3;
            if (rc == 0) desk->open();
            if (rc == 0 && ::testing::Test::HasFatalFailure()) rc = 4;
            if (rc == 0 && c.changeA) c.changeA(*desk);
            if (rc == 0 && ::testing::Test::HasFatalFailure()) rc = 5;
            if (rc == 0 && act(*desk, c.actA) != 1) rc = 6;
            std::ofstream(messageFile) << desk->lastMessage();
            desk->tearDown();
            return rc;
        },
        testing_support::RivalProcess::Start::OnGo);
    ASSERT_TRUE(a.started());

    // Workstation B makes the database, opens the thing and changes it.
    std::unique_ptr<Desk> b = c.desk(path, true);
    b->setUp();
    if (HasFatalFailure()) return;
    b->store();
    b->open();
    if (HasFatalFailure()) return b->tearDown();
    if (c.changeB) c.changeB(*b);
    if (c.meanwhile && !HasFatalFailure()) c.meanwhile(path, *b);
    if (HasFatalFailure()) return b->tearDown();

    a.go();
    a.waitReady();  // told when A's save has ended
    const int aCode = a.join();
    std::string aMessage;
    std::getline(std::ifstream(messageFile), aMessage, '\0');
    std::filesystem::remove(messageFile);
    ASSERT_EQ(aCode, 0) << "workstation A did not save: " << aMessage;

    // What B sees of the database. B on files that are no longer the
    // database's reads nothing: it would read a moment the other
    // workstations have left, and is told so.
    host::db::Transaction& tx = b->database();
    const std::string afterA = testing_support::databaseDump(tx);
    if (c.meanwhile) {
        EXPECT_NE(afterA.find("读到的会是旧的数据"), std::string::npos) << afterA;
    } else {
        EXPECT_EQ(stored(tx, c.keptA.query), c.keptA.value);
    }

    // B saves (or deletes) what it read before A's save.
    const int done = act(*b, c.actB);
    const std::string message = b->lastMessage();
    EXPECT_FALSE(tx.inTransaction());
    // B on files no longer the database's reads nothing more, the check of
    // its stored figures included (the next workstation checks the file).
    if (!c.meanwhile) {
        EXPECT_EQ(b->inconsistency(), "");
    }
    if (c.outcome == Outcome::BothKept) {
        EXPECT_EQ(done, 1) << message;
    } else {
        EXPECT_NE(done, 1);
        // Nothing of B's save is written, and B is told in Chinese what the
        // other workstation did and, of a save, that it wrote nothing.
        EXPECT_EQ(testing_support::databaseDump(tx), afterA);
        EXPECT_NE(message.find(c.saidToB), std::string::npos) << message;
        if (c.notSaidToB) {
            EXPECT_EQ(message.find(c.notSaidToB), std::string::npos) << message;
        }
        if (c.actB == Action::Save) {
            EXPECT_NE(message.find("没有写入任何数据"), std::string::npos) << message;
            EXPECT_NE(message.find("重新"), std::string::npos) << message;
        }
    }
    // The number B had no longer exists: its window goes on with a new one.
    if (c.actA == Action::Delete && c.actB == Action::Delete) {
        EXPECT_TRUE(b->newDocument());
    }
    b->tearDown();
    b.reset();  // B's connection closes as its operator quits

    // The database as the next workstation opens it: A's change is never
    // overwritten, nor thrown away as B closes.
    auto next = host::db::Transaction::connect(path);
    ASSERT_TRUE(next.ok()) << next.message();
    host::db::Transaction& after = **next;
    EXPECT_EQ(stored(after, c.keptA.query), c.keptA.value);
    if (c.keptB.query) {
        if (c.outcome == Outcome::BothKept) {
            EXPECT_EQ(stored(after, c.keptB.query), c.keptB.value);
        } else {
            EXPECT_NE(stored(after, c.keptB.query), c.keptB.value);
        }
    }
    if (!server) {
        EXPECT_EQ(stored(after, "PRAGMA integrity_check"), "ok");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEditingWindow, TwoWorkstations, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TwoWorkstationsCase>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

}  // namespace
}  // namespace writers_test
