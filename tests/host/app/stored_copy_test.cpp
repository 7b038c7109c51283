// The stored-copy compare: a stored document against a window's copy of it,
// every header field the copy holds but the approval's stamps, and lines (in any order, each as
// often as stored, by key where the line carries one), and a read that fails.

#include "host/services/stored_copy.h"

#include "app_fixture.h"
#include "host/db/fault_injector.h"

namespace host::app {
namespace {

using testing::AppTest;

class StoredCopyTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        sql("INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno, check_date) "
            "VALUES ('PD01', '0', '000001', 'B1', '2026-03-01 00:00:00');"
            "INSERT INTO ic_t_check_detail (flow_id, sheet_no, item_no, real_qty) VALUES "
            "(7, 'PD01', 'I001', 3), (8, 'PD01', 'I002', 2.5), (9, 'PD01', 'I001 ', 3);");
    }

    // Header: the fields the copy holds, but the approval's flag; lines by
    // flow_id, item and count.
    static services::StoredCopyShape shape(bool keyed) {
        // Master table, the header columns left out of the compare, detail table, then the line
        // columns added below.
        services::StoredCopyShape s{"ic_t_check_master", {"approve_flag"}, "ic_t_check_detail", {}};
        // The key comes first only in the keyed shape, and a shown line's values line up with
        // lineColumns by position; the unkeyed cases drop each line's first value to fit.
        if (keyed) s.lineColumns.push_back({"flow_id", services::CopyValue::Key});
        s.lineColumns.push_back({"item_no", services::CopyValue::Text});
        // The 2 is the count of places compared: 2.504 and 2.5 both read 2.50.
        s.lineColumns.push_back({"real_qty", services::CopyValue::Number, 2});
        return s;
    }
    // Builds a shown line in the keyed shape's order; an absent id gives a null key, as for a line
    // never stored.
    static std::vector<Value> line(std::optional<int64_t> id, const char* item, const char* qty) {
        return {id ? Value(*id) : Value(), Value(std::string(item)), Value(testing::dec(qty))};
    }
};

TEST_F(StoredCopyTest, TheStoredDocumentIsTheCopyOnlyWhenHeaderAndLinesAgree) {
    // The header fields sit at indexes 0, 1 and 2 (branch, batch, date), which the variants below
    // change by index; the lines are shown in another order than stored.
    const services::ShownCopy same{
        {{"branch_no", Value("000001")},
         {"meno", Value("B1")},
         {"check_date", Value(*DateTime::parse("2026-03-01 00:00:00"))}},
        {line(8, "I002", "2.5"), line(9, "I001", "3"), line(7, "I001", "3")}};
    struct Case {
        const char* name;
        services::ShownCopy shown;
        bool keyed;
        bool matches;
    };
    services::ShownCopy otherBranch = same;
    otherBranch.header[0].value = Value("000002");
    // Another workstation gave the sheet another batch: the header alone.
    services::ShownCopy otherBatch = same;
    otherBatch.header[1].value = Value("B2");
    services::ShownCopy otherDate = same;
    otherDate.header[2].value = Value(*DateTime::parse("2026-03-02 00:00:00"));
    services::ShownCopy noDate = same;
    noDate.header[2].value = Value();
    // With no header fields held, only the lines are compared.
    services::ShownCopy headerNotShown = same;
    headerNotShown.header.clear();
    services::ShownCopy blanks = same;
    blanks.header[0].value = Value(" 000001 ");
    // The approval's flag is its own test, not the copy's.
    services::ShownCopy flagRead = same;
    flagRead.header.push_back({"approve_flag", Value("1")});
    services::ShownCopy recounted = same;
    recounted.lines[0] = line(8, "I002", "2.6");
    services::ShownCopy rounded = same;
    rounded.lines[0] = line(8, "I002", "2.504");  // 2.50 at the compared two places
    services::ShownCopy lineMissing = same;
    lineMissing.lines.pop_back();
    services::ShownCopy lineAdded = same;
    lineAdded.lines.push_back(line(std::nullopt, "I003", "1"));
    services::ShownCopy otherKey = same;
    otherKey.lines[1] = line(10, "I001", "3");
    services::ShownCopy neverStored = same;
    neverStored.lines[1] = line(std::nullopt, "I001", "3");
    // Three lines of I001 where two are stored: each as often as stored.
    services::ShownCopy twiceOne = same;
    twiceOne.lines[0] = line(8, "I001", "3");
    const Case cases[] = {
        {"same, in another order", same, true, true},
        {"same, no keys compared", same, false, true},
        {"another warehouse", otherBranch, true, false},
        {"another batch", otherBatch, true, false},
        {"another count date", otherDate, true, false},
        {"a count date read as none", noDate, true, false},
        {"header not held: not compared", headerNotShown, true, true},
        {"texts compared trimmed", blanks, true, true},
        {"the approval's flag is left out", flagRead, true, true},
        {"a line recounted", recounted, true, false},
        {"numbers at the shape's places", rounded, true, true},
        {"a stored line not shown", lineMissing, true, false},
        {"a line never stored", lineAdded, false, false},
        {"a line of another key", otherKey, true, false},
        {"a line without its key", neverStored, true, false},
        {"a line twice instead of another", twiceOne, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on its own copy, so dropping keys leaves the shared cases as they are.
        services::ShownCopy shown = c.shown;
        if (!c.keyed) {
            for (std::vector<Value>& l : shown.lines) l.erase(l.begin());
        }
        // A fresh StoredCopy per case over the same transaction; the read must succeed before its
        // answer counts.
        const Result<bool> matches =
            services::StoredCopy(*sqlca_, shape(c.keyed)).matches("PD01", shown);
        ASSERT_TRUE(matches.ok()) << matches.message();
        EXPECT_EQ(*matches, c.matches);
    }
}

TEST_F(StoredCopyTest, ADeletedDocumentIsNoLongerTheCopyAndAFailedReadSaysSo) {
    const services::ShownCopy empty{{{"branch_no", Value("000001")}, {"meno", Value("B1")}}, {}};
    // With no stored header for PD99 the reads succeed and answer no match, not a failure.
    const Result<bool> gone = services::StoredCopy(*sqlca_, shape(true)).matches("PD99", empty);
    ASSERT_TRUE(gone.ok());
    EXPECT_FALSE(*gone);

    for (int statement : {1, 2}) {  // the header's read, the lines' read
        SCOPED_TRACE(statement);
        // The injector counts statements from here: 1 fails the header's read, 2 the lines' read.
        // It is cleared before the asserts so no later statement is failed.
        sqlca_->faults().failNthStatement(statement);
        const Result<bool> failed =
            services::StoredCopy(*sqlca_, shape(true)).matches("PD01", empty);
        sqlca_->faults().clear();
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.status().dbCode(), db::FaultInjector::kInjectedCode);
        EXPECT_EQ(sqlca_->sqlerrtext(), db::FaultInjector::kInjectedText);
    }
    // A table name that is not a plain name is refused in the constructor, before any read.
    EXPECT_THROW(services::StoredCopy(
                     *sqlca_, services::StoredCopyShape{"ic_t_check_master; --",
                                                        {"approve_flag"},
                                                        "ic_t_check_detail",
                                                        {{"item_no", services::CopyValue::Text}}}),
                 std::invalid_argument);
    // A header field name of the shown copy is checked when matches runs, and refused by throwing
    // rather than by a failed result.
    const services::ShownCopy badField{{{"meno = meno; --", Value("B1")}}, {}};
    EXPECT_THROW((void)services::StoredCopy(*sqlca_, shape(true)).matches("PD01", badField),
                 std::invalid_argument);
}

}  // namespace
}  // namespace host::app
