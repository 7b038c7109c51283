// Procedures registered in C++ and called from "EXECUTE name ..." text.
#include <sqlite3.h>

#include "host/db/procedure_call.h"
#include "temp_database.h"

namespace host::db {
namespace {

TEST(ProcedureCallTest, ReadsLiteralsAndRejectsEverythingElse) {
    struct Case {
        const char* text;
        const char* expected;  // name(args as type:text|...) or "error"
    };
    const Case cases[] = {
        {"EXECUTE p_post 'a', 'b', 12", "p_post(string:a|string:b|integer:12)"},
        {"exec P_Post('it''s, ok', NULL, -1.50);", "P_Post(string:it's, ok|null:|decimal:-1.5)"},
        {"  EXECUTE  dbo.p_x  ", "dbo.p_x()"},
        {"EXECUTE p ''", "p(string:)"},
        {"EXECUTE p 'a''', 1e3", "p(string:a'|decimal:1000)"},
        {"EXECUTE p()", "p()"},
        {"EXECUTE p 'unterminated", "error"},
        {"EXECUTE p 'a' 'b'", "error"},
        {"EXECUTE p 'a',", "error"},
        {"EXECUTE p abc", "error"},
        {"EXECUTE p 'a'; DROP TABLE t", "error"},
        {"SELECT 1", "error"},
        {"EXECUTE", "error"},
        {"EXECUTE p('a'", "error"},
        {"EXECUTE p 1.2.3", "error"},
    };
    for (const Case& c : cases) {
        auto call = parseProcedureCall(c.text);
        std::string got = "error";
        if (call) {
            got = call->name + "(";
            for (size_t i = 0; i < call->args.size(); ++i) {
                if (i) got += "|";
                got += std::string(toString(call->args[i].type())) + ":" + call->args[i].toString();
            }
            got += ")";
        } else {
            EXPECT_FALSE(call.message().empty()) << c.text;
        }
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

class ProcedureTest : public testing::TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        setup("CREATE TABLE t_log (who TEXT, note TEXT, n INTEGER)");
        tx_->registerProcedure("P_Log", [](Transaction& tx, const std::vector<Value>& args) {
            if (args.size() != 3) return tx.fail(1, "P_Log takes 3 arguments");
            return tx.execute("INSERT INTO t_log VALUES (:who, :note, :n)",
                              {{"who", args[0]}, {"note", args[1]}, {"n", args[2]}});
        });
    }
};

TEST_F(ProcedureTest, QuotedLiteralsArriveAsValues) {
    EXPECT_TRUE(tx_->hasProcedure("p_log"));
    ASSERT_EQ(
        tx_->executeProcedureText("EXECUTE p_log 'O''Neil, Ltd', '''); DROP TABLE t_log; --', 12"),
        kSqlOk)
        << tx_->sqlerrtext();
    EXPECT_EQ(tx_->sqlnrows(), 1);
    std::vector<Value> row;
    ASSERT_EQ(tx_->selectInto("SELECT who, note, n FROM t_log", {}, row), kSqlOk);
    EXPECT_EQ(row[0], Value("O'Neil, Ltd"));
    EXPECT_EQ(row[1], Value("'); DROP TABLE t_log; --"));
    EXPECT_EQ(row[2], Value(12));
}

TEST_F(ProcedureTest, FailuresReportThroughTheStatus) {
    EXPECT_EQ(tx_->executeProcedureText("EXECUTE p_log 'only one'"), kSqlFailed);
    EXPECT_EQ(tx_->sqlerrtext(), "P_Log takes 3 arguments");
    EXPECT_EQ(tx_->executeProcedureText("EXECUTE p_missing 1"), kSqlFailed);
    EXPECT_EQ(tx_->sqlerrtext(), "unknown procedure p_missing");
    EXPECT_EQ(tx_->executeProcedureText("EXECUTE p_log 'a', 'b"), kSqlFailed);
    EXPECT_EQ(tx_->sqlerrtext().rfind("cannot read procedure call: ", 0), 0u);
    tx_->registerProcedure("p_throw", [](Transaction&, const std::vector<Value>&) -> SqlCode {
        throw std::runtime_error("boom");
    });
    EXPECT_EQ(tx_->callProcedure("p_throw", {}), kSqlFailed);
    EXPECT_EQ(tx_->sqlerrtext(), "procedure p_throw failed: boom");
    // The failed write inside a procedure is undone with the unit.
    tx_->faults().failWritesTo("t_log");
    EXPECT_EQ(tx_->executeProcedureText("EXEC p_log 'a', 'b', 1"), kSqlFailed);
    EXPECT_EQ(tx_->sqldbcode(), FaultInjector::kInjectedCode);
    EXPECT_EQ(tx_->rollback(), kSqlOk);
    EXPECT_EQ(count(*tx_, "t_log"), 0);
}

}  // namespace
}  // namespace host::db
