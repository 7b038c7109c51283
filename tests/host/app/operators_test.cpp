// The first operator of a new database, the warehouse list and the login check.

#include "host/services/operators.h"
#include "host/services/warehouses.h"

#include <gtest/gtest.h>

#include "host/app/host.h"
#include "host/auth/password.h"
#include "host/db/transaction.h"
#include "host/schema/schema.h"
#include "host/ui/clock.h"
#include "tests/support/test_database.h"

using host::db::kSqlOk;

namespace {

using host::Value;

// A database of the test's own (in memory, or fresh on the server) with the
// schema and nothing else.
class FirstOperatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets a fresh database holding only the schema: no operators, branches or
        // grants.
        JXC_SKIP_WITHOUT_SERVER();
        database_ = std::make_unique<testing_support::TestDatabase>(false);
        tx = database_->connect();
        ASSERT_TRUE(tx);
        ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
    }
    // Members are destroyed in reverse order, so `tx` closes before the database it is connected
    // to is torn down.
    std::unique_ptr<testing_support::TestDatabase> database_;  // before tx: it goes after it
    std::unique_ptr<host::db::Transaction> tx;
    host::ui::FixedClock clock{host::DateTime{host::Date{2026, 1, 31}, {}}};
};

TEST_F(FirstOperatorTest, CreatesTheOperatorWithAHashTheHeadOfficeAndRights) {
    // A fresh schema has no operators, and the result must be readable as `false`.
    EXPECT_FALSE(host::services::hasOperators(*tx).value());
    // A window named twice is granted once.
    const host::Status created = host::services::createFirstOperator(
        *tx, {"0001", "管理员", "s3cret"},
        {"ic_w_check_form", "ic_w_sheet_parent_form", "ic_w_check_form"});
    EXPECT_TRUE(created.ok()) << created.message();
    EXPECT_TRUE(host::services::hasOperators(*tx).value());
    // Reads the stored password back. It must not contain the plain text, yet it must still verify
    // against it.
    const std::string stored =
        tx->selectValue("SELECT oper_pw FROM sa_t_operator_i WHERE oper_id = '0001'")
            .value()
            .value_or(host::Value())
            .toString();
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    EXPECT_TRUE(host::auth::verifyPassword("s3cret", stored));
    // Creating the first operator also creates head office 000001, named 总店, as that operator's
    // branch.
    EXPECT_EQ(host::services::operatorBranch(*tx, "0001"), "000001");
    EXPECT_EQ(host::services::Warehouses(*tx).name("000001").value(),
              std::optional<std::string>("总店"));
    EXPECT_EQ(host::services::Warehouses(*tx).name("999999").value(), std::nullopt);
    auto list = host::services::Warehouses(*tx).all().value();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "总店");
    // Three window names with one repeated give two grant rows with flag '1'.
    EXPECT_EQ(
        tx->selectValue(
              "SELECT count(*) FROM sa_t_oper_grant WHERE oper_id = '0001' AND grant_flag = '1'")
            .value()
            .value_or(host::Value())
            .toString(),
        "2");

    host::app::Host host(*tx, clock);
    EXPECT_FALSE(host.login("0001", "wrong").ok());
    EXPECT_TRUE(host.login("0001", "s3cret").ok());
    // Called with no second argument, a window name in upper case still finds the grant.
    EXPECT_EQ(host.wf_oper_grant("IC_W_CHECK_FORM"), 1);
}

TEST_F(FirstOperatorTest, BadInputWritesNothing) {
    struct Case {
        host::services::FirstOperator op;
        const char* reason;
    };
    // The cases are an empty code, a five-character code, and an empty password. Each error
    // message must contain the given word.
    for (const Case& c : std::vector<Case>{
             {{"", "x", "pw"}, "编号"},
             {{"00001", "x", "pw"}, "编号"},
             {{"0001", "x", ""}, "密码"},
         }) {
        EXPECT_NE(host::services::createFirstOperator(*tx, c.op, {}).message().find(c.reason),
                  std::string::npos)
            << c.op.code;
    }
    // After every refusal nothing is written, neither an operator nor the head office.
    EXPECT_FALSE(host::services::hasOperators(*tx).value());
    EXPECT_TRUE(host::services::Warehouses(*tx).all().value().empty());
    // A second operator of the same code is refused and the first one stays.
    ASSERT_TRUE(host::services::createFirstOperator(*tx, {"0001", "甲", "a"}, {}).ok());
    // The same code a second time is refused, and the first operator's name stays.
    EXPECT_FALSE(host::services::createFirstOperator(*tx, {"0001", "乙", "b"}, {}).ok());
    EXPECT_EQ(tx->selectValue("SELECT oper_name FROM sa_t_operator_i")
                  .value()
                  .value_or(host::Value())
                  .toString(),
              "甲");
}

}  // namespace
