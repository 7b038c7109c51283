// Every text of the schema setup that an operator can see is Chinese: the
// setup refused or failed at each of its steps (driven by a fault at every
// statement in turn, on a new database and on one of an older version), a
// database a newer program set up, an older table with nothing to carry
// over, and the stored procedure called wrongly. Each text begins with a
// Chinese character; names stand in “”, and the database's own English
// only as a detail in brackets.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/schema/procedures.h"
#include "host/schema/schema.h"
#include "host/schema/schema_texts.h"

namespace {

using host::db::kSqlFailed;
using host::db::kSqlOk;
using host::db::Transaction;
namespace text = schema::schema_text;

// "" when `message` reads as the operator must read it, else why not.
std::string notChinese(const std::string& message) {
    if (message.empty()) return "no text";
    const auto lead = static_cast<unsigned char>(message[0]);
    if (lead < 0xE4 || lead > 0xE9) return "does not begin with a Chinese character";
    // Names in “”, then details in brackets (innermost first) set aside.
    std::string words = std::regex_replace(message, std::regex("“[^”]*”"), "");
    const std::regex detail("（[^（）]*）");
    for (std::string before; before != words;) {
        before = words;
        words = std::regex_replace(words, detail, "");
    }
    const std::regex latinWord("[A-Za-z]{2,}");
    std::smatch m;
    if (std::regex_search(words, m, latinWord)) return "English outside a detail: " + m.str();
    return {};
}

std::unique_ptr<Transaction> memoryDatabase() {
    auto opened = Transaction::connect(":memory:");
    EXPECT_TRUE(opened.ok()) << opened.message();
    return std::move(opened).valueOr(nullptr);
}

// A database of version 1: the summary tables keyed by warehouse first.
constexpr const char* kVersionOne =
    "CREATE TABLE sys_t_schema_version (id integer PRIMARY KEY, version integer);"
    "INSERT INTO sys_t_schema_version VALUES (1, 1);"
    "CREATE TABLE ic_t_jxc_daysum (branch_no char(6) NOT NULL, item_no varchar(13) NOT NULL, "
    "oper_date char(10) NOT NULL, out_qty numeric(16,4) DEFAULT 0, "
    "PRIMARY KEY (branch_no, item_no, oper_date));"
    "INSERT INTO ic_t_jxc_daysum VALUES ('000001', 'I1', '2024-03-02', 1.5);"
    "CREATE TABLE ic_t_check_master (sheet_no char(14) NOT NULL PRIMARY KEY, "
    "approve_flag char(1) DEFAULT '0', oper_date datetime, branch_no char(6), meno varchar(50), "
    "check_date datetime, confirm_date datetime);"
    "INSERT INTO ic_t_check_master VALUES ('PD1', '0', '2024-03-01', '000001', ' B1', NULL, "
    "NULL);";

// The texts of a setup failed at each statement in turn, on a database
// `prepared` makes, until a setup runs through.
std::vector<std::string> textsOfEveryFailedStep(const char* prepared) {
    std::vector<std::string> texts;
    for (int n = 1; n < 5000; ++n) {
        auto tx = memoryDatabase();
        if (!tx) return texts;
        if (prepared) {
            EXPECT_EQ(tx->executeScript(prepared), kSqlOk) << tx->sqlerrtext();
            EXPECT_EQ(tx->commit(), kSqlOk);
        }
        tx->faults().failNthStatement(n);
        const host::db::SqlCode created = schema::create(*tx);
        const bool injected = tx->faults().failuresInjected() > 0;
        tx->faults().clear();
        if (!injected) {
            EXPECT_EQ(created, kSqlOk) << tx->sqlerrtext();
            return texts;
        }
        EXPECT_EQ(created, kSqlFailed) << "statement " << n;
        EXPECT_FALSE(tx->inTransaction());
        texts.push_back(tx->sqlerrtext());
    }
    ADD_FAILURE() << "the setup never ran through";
    return texts;
}

bool anyBegins(const std::vector<std::string>& texts, const std::string& lead) {
    for (const std::string& t : texts)
        if (t.rfind(lead, 0) == 0) return true;
    return false;
}

TEST(SchemaTexts, EveryTextOfTheSetupAnOperatorCanSeeIsChinese) {
    std::vector<std::string> texts = textsOfEveryFailedStep(nullptr);
    const std::vector<std::string> upgrading = textsOfEveryFailedStep(kVersionOne);
    texts.insert(texts.end(), upgrading.begin(), upgrading.end());

    // Another workstation holds the database's write lock: the setup cannot
    // begin.
    {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("jxc_schema_texts_" + std::to_string(::getpid()) + ".db"))
                                     .string();
        std::filesystem::remove(path);
        {
            auto holder = Transaction::connect(path);
            auto waiting = Transaction::connect(path);
            ASSERT_TRUE(holder.ok() && waiting.ok());
            ASSERT_EQ((*holder)->begin(), kSqlOk);
            ASSERT_EQ((*holder)->execute("CREATE TABLE held (x integer)"), kSqlOk);
            host::db::setBusyTimeout(**waiting, 0);
            EXPECT_EQ(schema::create(**waiting), kSqlFailed);
            EXPECT_FALSE((*waiting)->inTransaction());
            texts.push_back((*waiting)->sqlerrtext());
            (*holder)->rollback();
        }
        for (const char* end : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(path + end);
    }
    // Set up by a newer program.
    {
        auto tx = memoryDatabase();
        ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
        ASSERT_EQ(tx->execute("UPDATE sys_t_schema_version SET version = 999"), kSqlOk);
        ASSERT_EQ(tx->commit(), kSqlOk);
        EXPECT_EQ(schema::create(*tx), kSqlFailed);
        EXPECT_EQ(tx->sqlerrtext(), "数据库结构的版本为 999，比本程序（版本 " +
                                        std::to_string(schema::kVersion) +
                                        "）新，请先升级本程序后再使用");
        texts.push_back(tx->sqlerrtext());
    }
    // An older table with no column the new one keeps.
    {
        auto tx = memoryDatabase();
        ASSERT_EQ(tx->executeScript(
                      "CREATE TABLE sys_t_schema_version (id integer PRIMARY KEY, version integer);"
                      "INSERT INTO sys_t_schema_version VALUES (1, 1);"
                      "CREATE TABLE ic_t_jxc_daysum (something_else integer);"),
                  kSqlOk);
        EXPECT_EQ(schema::create(*tx), kSqlFailed);
        EXPECT_NE(tx->sqlerrtext().find(text::nothingToCopy("ic_t_jxc_daysum_before_v2")),
                  std::string::npos)
            << tx->sqlerrtext();
        texts.push_back(tx->sqlerrtext());
    }
    // The daily summary's procedure called wrongly.
    {
        auto tx = memoryDatabase();
        ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
        schema::registerProcedures(*tx);
        for (const char* call : {"EXECUTE ic_pr_jxc_daysum 'x', '2024-03-02'",
                                 "EXECUTE ic_pr_jxc_daysum '2024-03-02'"}) {
            EXPECT_EQ(tx->executeProcedureText(call), kSqlFailed) << call;
            texts.push_back(tx->sqlerrtext());
        }
    }

    for (const std::string& t : texts) {
        EXPECT_EQ(notChinese(t), "") << t;
    }
    // Each step of the setup has its own words.
    for (const std::string& lead :
         {std::string(text::kCannotStart), std::string(text::kCannotReadVersion),
          text::cannotUpgrade(1), std::string("建立数据库结构的脚本“"),
          std::string(text::kCannotRecordVersion), std::string(text::kCannotCommit)}) {
        EXPECT_TRUE(anyBegins(texts, lead)) << lead;
    }
    // The database's own account follows as a detail.
    EXPECT_TRUE(anyBegins(texts, std::string(text::kCannotCommit) + "（" +
                                     host::db::FaultInjector::kInjectedText + "）"));
}

}  // namespace
