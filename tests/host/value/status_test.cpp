/*
 * Tests Status, which carries a code, a message and a database error code, and Result<T>, which
 * holds either a value or a non-success Status. Factory functions choose the code: failure,
 * refusal, busy, changedElsewhere and alreadyTold. withContext prefixes the message but never
 * changes the code. Result converts implicitly from a value, from anything its value is built
 * from, or from a failing Status; building it from a successful Status throws std::logic_error.
 */
#include "host/value/status.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {
namespace {

TEST(StatusTest, SuccessAndFailureCarryWhatHappened) {
    struct Case {
        const char* what;
        Status status;
        bool ok;
        StatusCode code;
        const char* message;
        int64_t dbCode;
    };
    const Case cases[] = {
        {"default", Status(), true, StatusCode::Ok, "", 0},
        {"success", Status::success(), true, StatusCode::Ok, "", 0},
        {"failure of the program", Status::failure("仓库[99]不存在！"), false, StatusCode::Failed,
         "仓库[99]不存在！", 0},
        {"failure of the database", Status::failure("disk I/O error", 10), false,
         StatusCode::Failed, "disk I/O error", 10},
        {"failure without a text still fails", Status::failure(""), false, StatusCode::Failed, "",
         0},
        {"refusal", Status::refusal("此单据已审核，不可再对其操作!"), false, StatusCode::Refused,
         "此单据已审核，不可再对其操作!", 0},
        {"another workstation's lock", Status::busy("数据库正忙", 5), false, StatusCode::Busy,
         "数据库正忙", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.status.ok(), c.ok);
        EXPECT_EQ(c.status.code(), c.code);
        // Within this table isRefusal matches Refused alone, but the next test shows that
        // ChangedElsewhere and AlreadyTold count as refusals too.
        EXPECT_EQ(c.status.isRefusal(), c.code == StatusCode::Refused);
        EXPECT_EQ(c.status.isBusy(), c.code == StatusCode::Busy);
        EXPECT_EQ(static_cast<bool>(c.status), c.ok);
        EXPECT_EQ(c.status.message(), c.message);
        // The database code is 0 unless a factory was given one.
        EXPECT_EQ(c.status.dbCode(), c.dbCode);
    }
}

// The refusals a save answers otherwise than an ordinary one: each is a
// refusal (nothing written), told apart by its code alone.
TEST(StatusTest, ChangedElsewhereAndAlreadyToldAreRefusalsOfTheirOwnKind) {
    const Status changed = Status::changedElsewhere("第1行已被其他用户修改");
    EXPECT_FALSE(changed.ok());
    EXPECT_TRUE(changed.isRefusal());
    EXPECT_FALSE(changed.isBusy());
    EXPECT_EQ(changed.code(), StatusCode::ChangedElsewhere);
    EXPECT_EQ(changed.message(), "第1行已被其他用户修改");
    // Context does not turn this refusal into a plain failure.
    EXPECT_EQ(changed.withContext("保存：").code(), StatusCode::ChangedElsewhere);

    const Status told = Status::alreadyTold();
    EXPECT_FALSE(told.ok());
    EXPECT_TRUE(told.isRefusal());
    EXPECT_EQ(told.code(), StatusCode::AlreadyTold);
    EXPECT_EQ(told.message(), "");
    // A Status converts straight into Result<int>, keeping its code.
    const Result<int> carried = told;
    EXPECT_EQ(carried.status().code(), StatusCode::AlreadyTold);

    // The same message under refusal gives a different code, so callers must tell the kinds apart
    // by code alone.
    EXPECT_NE(changed.code(), Status::refusal("第1行已被其他用户修改").code());
}

TEST(StatusTest, ContextGoesInFrontOfAFailureOnly) {
    const Status failed =
        Status::failure("UNIQUE constraint failed", 19).withContext("数据保存失败：");
    // The context is joined with no separator of its own; the trailing colon comes from the
    // caller's text.
    EXPECT_EQ(failed.message(), "数据保存失败：UNIQUE constraint failed");
    EXPECT_EQ(failed.dbCode(), 19);
    EXPECT_EQ(failed.code(), StatusCode::Failed);
    // A refusal stays a refusal, a busy database busy, with context.
    EXPECT_EQ(Status::refusal("已审核").withContext("不能删除：").code(), StatusCode::Refused);
    EXPECT_EQ(Status::busy("数据库正忙", 5).withContext("审核：").code(), StatusCode::Busy);
    // Context added to a success leaves it equal to success.
    EXPECT_EQ(Status::success().withContext("数据保存失败："), Status::success());
}

// Rejects empty text and any non-digit, returning a failure Status. A valid int converts
// implicitly into the Result.
Result<int> parsePositive(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return Status::failure("[" + text + "]不是数字");
    return std::stoi(text);
}

Result<int> doubled(const std::string& text) {
    Result<int> n = parsePositive(text);
    // Passing on n.status() keeps the original message, so "2x" reaches the caller as "[2x]不是数字".
    if (!n) return n.status();  // a failure passes on as it was written
    return *n * 2;
}

TEST(ResultTest, HoldsAValueOrTheFailureThatReplacedIt) {
    const Result<int> good = doubled("21");
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 42);
    EXPECT_TRUE(good.status().ok());
    EXPECT_EQ(good.message(), "");

    const Result<int> bad = doubled("2x");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.message(), "[2x]不是数字");
    EXPECT_EQ(bad.valueOr(-1), -1);
    // value() on a failed Result throws std::logic_error, while valueOr returns the fallback.
    EXPECT_THROW((void)bad.value(), std::logic_error);
}

TEST(ResultTest, TakesEverythingItsValueIsMadeFrom) {
    Result<std::string> text = "PI260314000027";  // a literal makes the string
    EXPECT_EQ(*text, "PI260314000027");
    EXPECT_EQ(text->size(), 14u);

    // An empty optional is a successful value, not a failure.
    Result<std::optional<std::string>> none = std::nullopt;  // found nothing: not a failure
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());

    Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);  // move-only values
    // value() on an rvalue moves the move-only value out.
    std::unique_ptr<int> taken = std::move(owned).value();
    EXPECT_EQ(*taken, 7);

    Result<std::vector<int>> failed = Status::failure("读取失败", 1);
    EXPECT_EQ(failed.status().dbCode(), 1);
    EXPECT_EQ(std::move(failed).valueOr(std::vector<int>{1, 2}).size(), 2u);
}

TEST(ResultTest, ASuccessfulStatusHasNoValueToGive) {
    // A success Status carries no value, so a Result cannot be built from one; this keeps every ok
    // Result holding a value.
    EXPECT_THROW(Result<int>{Status::success()}, std::logic_error);
}

}  // namespace
}  // namespace host
