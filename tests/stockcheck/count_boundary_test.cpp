// Where one count ends: which count a saved sheet joins or begins
// (count_boundary.h), and the backup a beginning count takes of the
// warehouses without an open count (count_backup.h).

#include <string>
#include <vector>

#include "check_fixture.h"
#include "host/db/transaction.h"
#include "stockcheck/count_backup.h"
#include "stockcheck/count_boundary.h"

namespace stockcheck::testing {
namespace {

// A stored sheet around the one placed.
struct Around {
    const char* sheet;
    const char* branch;
    const char* batch;     // nullptr: none
    const char* count;     // nullptr: stored without one
    const char* approved;  // nullptr: not approved; else when
};

struct PlaceCase {
    const char* name;
    std::vector<Around> around;
    const char* branch;  // of the sheet placed, PD260314000009
    const char* batch;
    const char* count;  // as stored before the save (nullptr: none)
    bool isNew;
    const char* expected;  // the count it ends in ("" none), "+" when it begins one
    const char* others;    // every other sheet's count afterwards, in number order
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

std::string quotedOrNull(const char* text) {
    return text ? "'" + std::string(text) + "'" : std::string("NULL");
}

class CountBoundaryTest : public CheckTest, public ::testing::WithParamInterface<PlaceCase> {
  protected:
    // A header counted on the day its number carries.
    void storeHeader(const std::string& sheet, const char* branch, const char* batch,
                     const char* count, const char* approved) {
        sql("INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno, check_date, "
            "confirm_date, count_no) VALUES ('" +
            sheet + "', '" + (approved ? "1" : "0") + "', '" + branch + "', " +
            quotedOrNull(batch) + ", '20" + sheet.substr(2, 2) + "-" + sheet.substr(4, 2) + "-" +
            sheet.substr(6, 2) + " 08:00:00', " + quotedOrNull(approved) + ", " +
            quotedOrNull(count) + ")");
    }
};

TEST_P(CountBoundaryTest, TheSheetJoinsTheOpenCountOrBeginsOne) {
    const PlaceCase& c = GetParam();
    for (const Around& a : c.around) storeHeader(a.sheet, a.branch, a.batch, a.count, a.approved);
    storeHeader("PD260314000009", c.branch, c.batch, c.count, nullptr);
    host::db::UnitOfWork unit(*sqlca_);
    ASSERT_TRUE(unit.started());
    const host::Result<CountPlace> place =
        CountBoundary(*sqlca_).place("PD260314000009", c.isNew, clock_.today());
    ASSERT_TRUE(place.ok()) << place.message();
    ASSERT_TRUE(unit.commit().ok());
    EXPECT_EQ((place->begins ? "+" : "") + place->countNo, c.expected);
    EXPECT_EQ(plain(scalar("SELECT count_no FROM ic_t_check_master WHERE sheet_no = "
                           "'PD260314000009'")),
              place->countNo.empty() ? "null" : place->countNo);
    EXPECT_EQ(rows("SELECT sheet_no, count_no FROM ic_t_check_master WHERE sheet_no <> "
                   "'PD260314000009' ORDER BY sheet_no"),
              c.others);
}

const PlaceCase kPlaces[] = {
    {"AFirstSheetBeginsACount", {}, "000001", "月盘", nullptr, true, "+PD260314000009", ""},
    {"ASheetJoinsACountWithASheetStillToApprove",
     {{"PD260314000001", "000001", "月盘", "PD260314000001", nullptr}},
     "000001",
     "月盘",
     nullptr,
     true,
     "PD260314000001",
     "PD260314000001|PD260314000001\n"},
    {"ASheetSavedAfterAnApprovalOnTheCountsDayJoinsIt",
     {{"PD260314000001", "000001", "月盘", "PD260314000001", "2026-03-14 09:10:00"}},
     "000001",
     "月盘",
     nullptr,
     true,
     "PD260314000001",
     "PD260314000001|PD260314000001\n"},
    {"LastMonthsCountWithTheSameTextIsOver",
     {{"PD260214000001", "000001", "月盘", "PD260214000001", "2026-02-14 18:00:00"}},
     "000001",
     "月盘",
     nullptr,
     true,
     "+PD260314000009",
     "PD260214000001|PD260214000001\n"},
    {"ACountApprovedYesterdayIsOver",
     {{"PD260313000001", "000001", "月盘", "PD260313000001", "2026-03-13 23:59:59"}},
     "000001",
     "月盘",
     nullptr,
     true,
     "+PD260314000009",
     "PD260313000001|PD260313000001\n"},
    {"ACountOverSeveralDaysStaysOpenWhileASheetWaits",
     {{"PD260312000001", "000001", "月盘", "PD260312000001", "2026-03-12 18:00:00"},
      {"PD260312000002", "000001", "月盘", "PD260312000001", nullptr}},
     "000001",
     "月盘",
     nullptr,
     true,
     "PD260312000001",
     "PD260312000001|PD260312000001\nPD260312000002|PD260312000001\n"},
    {"TheOpenCountOfTheSameTextIsTheLatest",
     {{"PD260214000001", "000001", "月盘", "PD260214000001", "2026-02-14 18:00:00"},
      {"PD260314000002", "000001", "月盘", "PD260314000002", nullptr}},
     "000001",
     "月盘",
     nullptr,
     true,
     "PD260314000002",
     "PD260214000001|PD260214000001\nPD260314000002|PD260314000002\n"},
    {"AnotherWarehouseOrBatchIsAnotherCount",
     {{"PD260314000001", "000002", "月盘", "PD260314000001", nullptr},
      {"PD260314000002", "000001", "A区", "PD260314000002", nullptr}},
     "000001",
     "月盘",
     nullptr,
     true,
     "+PD260314000009",
     "PD260314000001|PD260314000001\nPD260314000002|PD260314000002\n"},
    {"ASheetWithoutABatchStandsAlone",
     {{"PD260314000001", "000001", nullptr, "PD260314000001", nullptr}},
     "000001",
     nullptr,
     nullptr,
     true,
     "+PD260314000009",
     "PD260314000001|PD260314000001\n"},
    {"ASavedSheetStaysInItsCount",
     {{"PD260212000001", "000001", "月盘", "PD260212000001", nullptr}},
     "000001",
     "月盘",
     "PD260212000001",
     false,
     "PD260212000001",
     "PD260212000001|PD260212000001\n"},
    {"ASheetMovedToAnotherBatchJoinsItsOpenCount",
     {{"PD260314000001", "000001", "A区", "PD260314000001", nullptr},
      {"PD260314000002", "000001", "B区", "PD260314000002", nullptr}},
     "000001",
     "B区",
     "PD260314000001",
     false,
     "PD260314000002",
     "PD260314000001|PD260314000001\nPD260314000002|PD260314000002\n"},
    {"AFirstSheetMovedAwayLeavesItsCountToTheNextSheets",
     {{"PD260314000011", "000001", "A区", "PD260314000009", nullptr},
      {"PD260314000012", "000001", "A区", "PD260314000009", nullptr}},
     "000001",
     "B区",
     "PD260314000009",
     false,
     "+PD260314000009",
     "PD260314000011|PD260314000011\nPD260314000012|PD260314000011\n"},
    {"ASheetStoredWithoutACountJoinsTheOthersStoredWithoutOne",
     {{"PD260301000001", "000001", "月盘", nullptr, nullptr}},
     "000001",
     "月盘",
     nullptr,
     true,
     "",
     "PD260301000001|null\n"},
};

INSTANTIATE_TEST_SUITE_P(Counts, CountBoundaryTest, ::testing::ValuesIn(kPlaces),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The backup a beginning count takes: the warehouses without an open count
// get their stock of now, quantity and cost price; a warehouse whose count is
// under way keeps the stock from before it.
TEST_F(CheckTest, ACountThatBeginsBacksUpTheWarehousesWithoutAnOpenCount) {
    sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
        "('000001', 'I001', 4, 2.5), ('000002', 'I001', 7, NULL), ('000003', 'I002', 1, 3);"
        "INSERT INTO ic_t_check_bak (branch_no, item_no, stock_qty, cost_price, bak_date) VALUES "
        "('000001', 'I001', 100, 2, '2026-03-14 08:00:00'), "
        "('000002', 'OLD', 9, 1, '2026-02-01 08:00:00');"
        // 000001 counts (a sheet approved today), 000002's count ended
        // yesterday, 000003's sheet is the one that begins a count.
        "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno, confirm_date, "
        "count_no) VALUES ('PD260314000001', '1', '000001', 'B1', '2026-03-14 09:00:00', "
        "'PD260314000001'), ('PD260313000001', '1', '000002', 'B1', '2026-03-13 18:00:00', "
        "'PD260313000001'), ('PD260314000002', '0', '000003', 'B1', NULL, 'PD260314000002');");
    host::db::UnitOfWork unit(*sqlca_);
    ASSERT_TRUE(unit.started());
    ASSERT_TRUE(CountBackup(*sqlca_).refresh(clock_.now(), "PD260314000002").ok());
    ASSERT_TRUE(unit.commit().ok());
    EXPECT_EQ(rows("SELECT branch_no, item_no, stock_qty, cost_price, bak_date FROM "
                   "ic_t_check_bak ORDER BY branch_no, item_no"),
              "000001|I001|100|2|2026-03-14 08:00:00\n"
              "000002|I001|7|null|2026-03-14 10:30:00\n"
              "000003|I002|1|3|2026-03-14 10:30:00\n");
}

}  // namespace
}  // namespace stockcheck::testing
