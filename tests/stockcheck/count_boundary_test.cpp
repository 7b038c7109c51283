// Which count a saved sheet belongs to (count_boundary.h): where it would go
// and whether the operator is asked (propose), where the save puts it as the
// operator answered (place), refused when the answer no longer fits; the
// backup a beginning count takes of its warehouse (count_backup.h).

#include <string>
#include <vector>

#include "check_fixture.h"
#include "host/db/transaction.h"
#include "stockcheck/check_texts.h"
#include "stockcheck/count_backup.h"
#include "stockcheck/count_boundary.h"

namespace stockcheck::testing {
namespace {

// A stored count and one of its sheets.
struct Count {
    const char* no;
    const char* branch;
    const char* batch;
    const char* began;  // "yyyy-mm-dd"
};
struct Sheet {
    const char* no;
    const char* branch;
    const char* batch;  // nullptr: none
    const char* day;    // its count date, "yyyy-mm-dd"
    bool approved;
    const char* count;  // nullptr: none
};

struct PlaceCase {
    const char* name;
    std::vector<Count> counts;
    std::vector<Sheet> sheets;
    // The sheet saved: PD260316000009 of 2026-03-16 when new; else the
    // stored sheet, with the warehouse and batch the save gives it.
    bool isNew;
    Sheet saved;
    const char* proposed;  // "begin", "join X", "stays X", "ask X" or "ask X since D"
    CountAnswer answer;    // given for the count the question named
    const char* placed;    // the count it ends in, "+X" when it begins X
    const char* after;     // every sheet's count afterwards, then every count record
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

std::string quotedOrNull(const char* text) {
    return text ? "'" + std::string(text) + "'" : std::string("NULL");
}

class CountBoundaryTest : public CheckTest, public ::testing::WithParamInterface<PlaceCase> {
  protected:
    void store(const Sheet& s) {
        sql(std::string("INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno, "
                        "check_date, confirm_date, count_no) VALUES ('") +
            s.no + "', '" + (s.approved ? "1" : "0") + "', '" + s.branch + "', " +
            quotedOrNull(s.batch) + ", '" + s.day + " 08:00:00', " +
            (s.approved ? "'" + std::string(s.day) + " 18:00:00'" : "NULL") + ", " +
            quotedOrNull(s.count) + ")");
    }
    static std::string shown(const CountProposal& p) {
        if (!p.count) return "begin";
        std::string out = (p.stays ? "stays " : p.ask ? "ask " : "join ") + p.count->countNo;
        if (p.waitingSince) out += " since " + p.waitingSince->toString();
        return out;
    }
};

TEST_P(CountBoundaryTest, TheSheetGoesWhereTheOperatorSaidOrIsRefused) {
    const PlaceCase& c = GetParam();
    for (const Count& k : c.counts) {
        sql(std::string("INSERT INTO ic_t_check_count (count_no, branch_no, meno, begin_date) "
                        "VALUES ('") +
            k.no + "', '" + k.branch + "', '" + k.batch + "', '" + k.began + " 08:00:00')");
    }
    for (const Sheet& s : c.sheets) store(s);
    const std::string sheet = c.saved.no;
    const CountSheetKey key{c.isNew ? std::string() : sheet, c.saved.branch,
                            c.saved.batch ? c.saved.batch : "", *host::Date::parse(c.saved.day)};
    const host::Result<CountProposal> proposal = CountBoundary(*sqlca_).propose(key);
    ASSERT_TRUE(proposal.ok()) << proposal.message();
    EXPECT_EQ(shown(*proposal), c.proposed);

    // The save writes the sheet, then places it.
    if (c.isNew) {
        store(c.saved);
    } else {
        sql(std::string("UPDATE ic_t_check_master SET branch_no = '") + c.saved.branch +
            "', meno = " + quotedOrNull(c.saved.batch) + " WHERE sheet_no = '" + sheet + "'");
    }
    CountDecision decision;
    if (c.answer != CountAnswer::NotAsked) decision = {c.answer, proposal->count->countNo};
    host::db::UnitOfWork unit(*sqlca_);
    ASSERT_TRUE(unit.started());
    const host::Result<CountPlace> place =
        CountBoundary(*sqlca_).place(sheet, clock_.now(), decision);
    ASSERT_TRUE(place.ok()) << place.message();
    EXPECT_EQ((place->begins ? "+" : "") + place->count.countNo, c.placed);
    ASSERT_TRUE(unit.commit().ok());
    EXPECT_EQ(rows("SELECT sheet_no, count_no FROM ic_t_check_master ORDER BY sheet_no") +
                  rows("SELECT count_no, branch_no, meno, begin_date FROM ic_t_check_count "
                       "ORDER BY count_no"),
              c.after);
}

// The warehouse and batch of every case: 000001 "月盘"; the sheet saved is
// PD260316000009, counted on 2026-03-16.
const Count kMarch{"PD260214000001", "000001", "月盘", "2026-02-14"};
const Sheet kMarchSheet{"PD260214000001", "000001", "月盘", "2026-02-14", true, "PD260214000001"};
const Sheet kNew{"PD260316000009", "000001", "月盘", "2026-03-16", false, nullptr};

const PlaceCase kPlaces[] = {
    {"AFirstSheetBeginsACount",
     {},
     {},
     true,
     kNew,
     "begin",
     CountAnswer::NotAsked,
     "+PD260316000009",
     "PD260316000009|PD260316000009\nPD260316000009|000001|月盘|2026-03-16 08:00:00\n"},
    {"ACountBegunTheSameDayIsJoinedWithoutAQuestion",
     {{"PD260316000001", "000001", "月盘", "2026-03-16"}},
     {{"PD260316000001", "000001", "月盘", "2026-03-16", true, "PD260316000001"}},
     true,
     kNew,
     "join PD260316000001",
     CountAnswer::NotAsked,
     "PD260316000001",
     "PD260316000001|PD260316000001\nPD260316000009|PD260316000001\n"
     "PD260316000001|000001|月盘|2026-03-16 08:00:00\n"},
    {"LastMonthsCountIsAskedAndJoinedOnYes",
     {kMarch},
     {kMarchSheet},
     true,
     kNew,
     "ask PD260214000001",
     CountAnswer::Join,
     "PD260214000001",
     "PD260214000001|PD260214000001\nPD260316000009|PD260214000001\n"
     "PD260214000001|000001|月盘|2026-02-14 08:00:00\n"},
    {"LastMonthsCountIsAskedAndANewOneBegunOnNo",
     {kMarch},
     {kMarchSheet},
     true,
     kNew,
     "ask PD260214000001",
     CountAnswer::BeginNew,
     "+PD260316000009",
     "PD260214000001|PD260214000001\nPD260316000009|PD260316000009\n"
     "PD260214000001|000001|月盘|2026-02-14 08:00:00\n"
     "PD260316000009|000001|月盘|2026-03-16 08:00:00\n"},
    {"YesterdaysCountIsAskedTheNextMorning",
     {{"PD260315000001", "000001", "月盘", "2026-03-15"}},
     {{"PD260315000001", "000001", "月盘", "2026-03-15", true, "PD260315000001"}},
     true,
     kNew,
     "ask PD260315000001",
     CountAnswer::Join,
     "PD260315000001",
     "PD260315000001|PD260315000001\nPD260316000009|PD260315000001\n"
     "PD260315000001|000001|月盘|2026-03-15 08:00:00\n"},
    // A forgotten sheet of February keeps its count in sight: asked, and a
    // new count leaves it where it was.
    {"AForgottenSheetIsNamedAndLeftInItsCount",
     {kMarch},
     {kMarchSheet, {"PD260214000002", "000001", "月盘", "2026-02-14", false, "PD260214000001"}},
     true,
     kNew,
     "ask PD260214000001 since 2026-02-14",
     CountAnswer::BeginNew,
     "+PD260316000009",
     "PD260214000001|PD260214000001\nPD260214000002|PD260214000001\n"
     "PD260316000009|PD260316000009\n"
     "PD260214000001|000001|月盘|2026-02-14 08:00:00\n"
     "PD260316000009|000001|月盘|2026-03-16 08:00:00\n"},
    // A count of today that holds a sheet dated back to yesterday and still
    // to approve is asked about too.
    {"ACountOfTodayWaitingForASheetOfAnEarlierDayIsAsked",
     {{"PD260316000001", "000001", "月盘", "2026-03-16"}},
     {{"PD260316000001", "000001", "月盘", "2026-03-16", true, "PD260316000001"},
      {"PD260316000002", "000001", "月盘", "2026-03-15", false, "PD260316000001"}},
     true,
     kNew,
     "ask PD260316000001 since 2026-03-15",
     CountAnswer::Join,
     "PD260316000001",
     "PD260316000001|PD260316000001\nPD260316000002|PD260316000001\n"
     "PD260316000009|PD260316000001\nPD260316000001|000001|月盘|2026-03-16 08:00:00\n"},
    {"TheLatestOfTwoCountsOfTheTextIsTheOneMet",
     {kMarch, {"PD260316000002", "000001", "月盘", "2026-03-16"}},
     {kMarchSheet, {"PD260316000002", "000001", "月盘", "2026-03-16", false, "PD260316000002"}},
     true,
     kNew,
     "join PD260316000002",
     CountAnswer::NotAsked,
     "PD260316000002",
     "PD260214000001|PD260214000001\nPD260316000002|PD260316000002\n"
     "PD260316000009|PD260316000002\nPD260214000001|000001|月盘|2026-02-14 08:00:00\n"
     "PD260316000002|000001|月盘|2026-03-16 08:00:00\n"},
    {"AnotherWarehouseOrBatchIsAnotherCount",
     {{"PD260316000001", "000002", "月盘", "2026-03-16"},
      {"PD260316000002", "000001", "A区", "2026-03-16"}},
     {{"PD260316000001", "000002", "月盘", "2026-03-16", false, "PD260316000001"},
      {"PD260316000002", "000001", "A区", "2026-03-16", false, "PD260316000002"}},
     true,
     kNew,
     "begin",
     CountAnswer::NotAsked,
     "+PD260316000009",
     "PD260316000001|PD260316000001\nPD260316000002|PD260316000002\n"
     "PD260316000009|PD260316000009\nPD260316000001|000002|月盘|2026-03-16 08:00:00\n"
     "PD260316000002|000001|A区|2026-03-16 08:00:00\n"
     "PD260316000009|000001|月盘|2026-03-16 08:00:00\n"},
    {"ASheetWithoutABatchStandsAlone",
     {{"PD260316000001", "000001", "", "2026-03-16"}},
     {{"PD260316000001", "000001", "", "2026-03-16", false, "PD260316000001"}},
     true,
     {"PD260316000009", "000001", "", "2026-03-16", false, nullptr},
     "begin",
     CountAnswer::NotAsked,
     "+PD260316000009",
     "PD260316000001|PD260316000001\nPD260316000009|PD260316000009\n"
     "PD260316000001|000001||2026-03-16 08:00:00\n"
     "PD260316000009|000001||2026-03-16 08:00:00\n"},
    {"ASavedSheetStaysInItsCountWhateverItsDay",
     {kMarch},
     {kMarchSheet, {"PD260316000009", "000001", "月盘", "2026-03-16", false, "PD260214000001"}},
     false,
     kNew,
     "stays PD260214000001",
     CountAnswer::NotAsked,
     "PD260214000001",
     "PD260214000001|PD260214000001\nPD260316000009|PD260214000001\n"
     "PD260214000001|000001|月盘|2026-02-14 08:00:00\n"},
    // The sheet that began a count moves to another batch: the count goes
    // on under its next sheet's number, its backup with it.
    {"AFirstSheetMovedAwayLeavesItsCountToTheNextSheet",
     {{"PD260316000009", "000001", "A区", "2026-03-16"}},
     {{"PD260316000009", "000001", "A区", "2026-03-16", false, "PD260316000009"},
      {"PD260316000011", "000001", "A区", "2026-03-16", false, "PD260316000009"}},
     false,
     kNew,
     "begin",
     CountAnswer::NotAsked,
     "+PD260316000009",
     "PD260316000009|PD260316000009\nPD260316000011|PD260316000011\n"
     "PD260316000009|000001|月盘|2026-03-16 08:00:00\n"
     "PD260316000011|000001|A区|2026-03-16 08:00:00\n"},
    {"ACountLeftWithoutSheetsGoes",
     {kMarch, {"PD260316000009", "000001", "A区", "2026-03-16"}},
     {kMarchSheet, {"PD260316000009", "000001", "A区", "2026-03-16", false, "PD260316000009"}},
     false,
     kNew,
     "ask PD260214000001",
     CountAnswer::Join,
     "PD260214000001",
     "PD260214000001|PD260214000001\nPD260316000009|PD260214000001\n"
     "PD260214000001|000001|月盘|2026-02-14 08:00:00\n"},
};

// The count changed between the question and the save (another workstation
// saved a sheet of the batch): the answer no longer fits, nothing is placed.
TEST_F(CheckTest, TheSaveRefusesAnAnswerTheCountNoLongerFits) {
    sql("INSERT INTO ic_t_check_count (count_no, branch_no, meno, begin_date) VALUES "
        "('PD260214000001', '000001', '月盘', '2026-02-14 08:00:00');"
        "INSERT INTO ic_t_check_master (sheet_no, approve_flag, branch_no, meno, check_date, "
        "count_no) VALUES ('PD260214000001', '1', '000001', '月盘', '2026-02-14 08:00:00', "
        "'PD260214000001'), ('PD260316000009', '0', '000001', '月盘', '2026-03-16 08:00:00', "
        "NULL);");
    struct Case {
        const char* name;
        CountDecision decision;
    };
    for (const Case& c :
         {Case{"a question due and not asked", CountDecision{}},
          Case{"asked about another count", CountDecision{CountAnswer::Join, "PD260101000001"}}}) {
        SCOPED_TRACE(c.name);
        host::db::UnitOfWork unit(*sqlca_);
        ASSERT_TRUE(unit.started());
        const host::Result<CountPlace> place =
            CountBoundary(*sqlca_).place("PD260316000009", clock_.now(), c.decision);
        EXPECT_TRUE(place.status().isRefusal());
        EXPECT_EQ(place.message(), check_text::kCountChanged);
    }
    EXPECT_TRUE(scalar("SELECT count_no FROM ic_t_check_master WHERE sheet_no = "
                       "'PD260316000009'")
                    .isNull());
}

INSTANTIATE_TEST_SUITE_P(Counts, CountBoundaryTest, ::testing::ValuesIn(kPlaces),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The backup a beginning count takes: its warehouse's stock of now, quantity
// and cost price, with the last flow row then; the warehouse's earlier
// counts lose theirs (only the latest count is restored), whatever of them is
// still open; other warehouses keep theirs.
TEST_F(CheckTest, ACountThatBeginsBacksUpItsWarehouseAndReplacesItsEarlierBackup) {
    sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
        "('000001', 'I001', 4, 2.5), ('000001', 'I002', 7, NULL), ('000002', 'I002', 1, 3);"
        "INSERT INTO ic_t_flow (sheet_no, branch_no, item_no) VALUES (41, '000002', 'I002');"
        "INSERT INTO ic_t_check_count (count_no, branch_no, meno, begin_date, bak_date, "
        "bak_flow) VALUES ('PD260301000001', '000001', '抽盘', '2026-03-01 08:00:00', "
        "'2026-03-01 08:00:00', 3), ('PD260302000001', '000002', '月盘', "
        "'2026-03-02 08:00:00', '2026-03-02 08:00:00', 4), ('PD260314000002', '000001', '月盘', "
        "'2026-03-14 10:00:00', NULL, NULL);"
        "INSERT INTO ic_t_check_bak (count_no, branch_no, item_no, stock_qty, cost_price) VALUES "
        "('PD260301000001', '000001', 'I001', 100, 2), "
        "('PD260302000001', '000002', 'I002', 9, 1);");
    host::db::UnitOfWork unit(*sqlca_);
    ASSERT_TRUE(unit.started());
    ASSERT_TRUE(CountBackup(*sqlca_).take("PD260314000002", "000001", clock_.now()).ok());
    ASSERT_TRUE(unit.commit().ok());
    EXPECT_EQ(rows("SELECT count_no, branch_no, item_no, stock_qty, cost_price FROM "
                   "ic_t_check_bak ORDER BY count_no, item_no"),
              "PD260302000001|000002|I002|9|1\n"
              "PD260314000002|000001|I001|4|2.5\n"
              "PD260314000002|000001|I002|7|null\n");
    EXPECT_EQ(rows("SELECT count_no, bak_date, bak_flow FROM ic_t_check_count ORDER BY count_no"),
              "PD260301000001|null|null\n"
              "PD260302000001|2026-03-02 08:00:00|4\n"
              "PD260314000002|2026-03-14 10:30:00|41\n");
}

}  // namespace
}  // namespace stockcheck::testing
